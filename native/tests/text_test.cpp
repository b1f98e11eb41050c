/*
 * Checks the UTF-8 helpers from both sides: decoding with replacement, validation, encoding, and
 * the white-space test. Several ill-formed samples recur in the first two tests, which holds the
 * lossy and the strict reader to the same rules.
 */
#include "common/text/utf8.h"

#include <gtest/gtest.h>

namespace {

// One U+FFFD stands for the longest start of a sequence that could still have become valid. E2 82
// lacks just its last byte and gives one; in ED A0 80 the A0 may not follow ED, so each of the
// three bytes gives its own.
TEST(Utf8Lossy, ReplacesEachIllFormedRunOnce) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC3\x84pfel", U"\u00C4pfel"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xE2\x82", U"\uFFFD"}, // cut short at the end
        {"\xE2\x82"
         "A",
         U"\uFFFD"
         "A"},                                             // cut short before ASCII
        {"\xC0\x80", U"\uFFFD\uFFFD"},                     // overlong lead, lone continuation
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xF0\x9F\x98"
         "x",
         U"\uFFFDx"},
        {"\xFF"
         "1",
         U"\uFFFD"
         "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(support::text::decode_utf8_lossy(c.in), c.out) << c.in;
    }
}

TEST(Utf8Valid, AcceptsOnlyWellFormedText) {
    // EF BF BD is U+FFFD itself and well formed, so a U+FFFD in decoded text does not prove the
    // input bad.
    for (std::string good : {"", "abc", "\xC3\x84pfel", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"}) {
        EXPECT_TRUE(support::text::is_valid_utf8(good)) << good;
    }
    for (std::string bad : {"\xE2\x82", "a\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_FALSE(support::text::is_valid_utf8(bad)) << bad;
    }
}

TEST(Utf8Append, EncodesWhatDecodingReads) {
    // The samples cover encoded lengths from one to four bytes, up to the last code point.
    for (char32_t c : {U'A', U'\u00C4', U'\u20AC', U'\uFFFD', U'\U0001F600', U'\U0010FFFF'}) {
        std::string encoded;
        support::text::append_utf8(encoded, c);
        EXPECT_EQ(support::text::decode_utf8_lossy(encoded), std::u32string(1, c))
            << static_cast<unsigned>(c);
    }
}

TEST(WhiteSpace, FollowsTheUnicodeProperty) {
    for (char32_t c :
         {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u2003', U'\u3000'}) {
        EXPECT_TRUE(support::text::is_white_space(c)) << static_cast<unsigned>(c);
    }
    // U+200B is called a space but lacks the White_Space property.
    for (char32_t c : {U'a', U'0', U'=', U'\u200B', U'\uFFFD', U'\0'}) {
        EXPECT_FALSE(support::text::is_white_space(c)) << static_cast<unsigned>(c);
    }
}

} // namespace

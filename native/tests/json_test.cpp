/*
 * Holds the strict JSON reader and the compact writer to the JSON library's own behaviour. Each
 * listed text goes through parse_strict and Json::parse, which must agree first on whether it is
 * accepted and then on the dump() of the result. Values go through compact_text and must match
 * dump() byte for byte. Further checks cover repeated keys, the position given in an error and the
 * nesting limit.
 */
#include "support/json/strict_reader.h"
#include "support/json/write_compact.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using support::json::Json;
using support::json::parse_strict;

// Many members, so that lookups go past the walk over a small object.
std::string large_object() {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    // The comma after k39 stays, so two repeats can follow it: 42 members in the text, 40 distinct
    // keys. Both repeats have a value of another type than the first, so keeping the wrong one
    // would show.
    return text + "\"k7\":\"again\",\"k3\":[]}";
}

// Our own files take a faster path than the library's reader; whichever path
// a text takes, the value (member order included) is the library's, and a
// text the library refuses is refused.
TEST(StrictReader, ReadsWhatTheLibraryReadsAndRefusesWhatItRefuses) {
    const std::vector<std::string> texts = {
        R"({"mods":[{"a":1,"b":[true,false,null],"c":{},"d":[]},[],""]})",
        " \t\r\n[1, 2 ,3]\n",
        R"("quote \" backslash \\ slash \/ \b \f \n \r \t")",
        R"("\u00e9 \ud83d\ude00")",
        "\"Pfl\xC3\xBCge \xE2\x82\xAC \xF0\x9F\x98\x80 \x7F\"",
        "0",
        "18446744073709551615",
        "18446744073709551616",
        "-0",
        "-5",
        "1.5",
        "1e3",
        "2E-2",
        R"({"a":1,"b":2,"a":{"c":3}})",
        large_object(),
        // refused
        "",
        " ",
        "01",
        "[1,]",
        "[,1]",
        "{\"a\" 1}",
        "{\"a\":1,}",
        "{1:2}",
        "tru",
        "nul",
        "truex",
        "\"open",
        "\"control \x01\"",
        "\"cut \xC3\"",
        "\"bad \xC3\x28\"",
        "\"surrogate \xED\xA0\x80\"",
        "\"overlong \xC0\xAF\"",
        "[1] 2",
        "{\"a\":1}}",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "+1",
        ".5",
        "1.",
        "-",
        "[",
        "{",
    };
    for (const auto& text : texts) {
        auto strict = parse_strict(text);
        bool accepted = true;
        Json library;
        try {
            library = Json::parse(text);
        } catch (const Json::parse_error&) {
            accepted = false;
        }
        // ASSERT leaves the test on a disagreement, so strict->value below is read only when
        // strict holds one.
        ASSERT_EQ(static_cast<bool>(strict), accepted) << text;
        if (accepted) {
            // Comparing text is stricter than comparing values, where the library takes 1 and 1.0
            // as equal.
            EXPECT_EQ(strict->value.dump(), library.dump()) << text;
        }
    }
}

TEST(StrictReader, RemembersRepeatedKeysAndNamesWhereTextIsWrong) {
    for (const auto& text : {std::string(R"({"a":1,"b":2,"a":3})"), large_object()}) {
        auto document = parse_strict(text);
        ASSERT_TRUE(document) << document.error();
        const auto& value = document->value;
        auto repeated = document->repeated_keys(value);
        // k7 exists only in large_object(), which repeats k7 and k3; the short text repeats just
        // a.
        EXPECT_EQ(repeated.size(), value.contains("k7") ? 2u : 1u) << text;
    }
    auto cut = parse_strict("{\"mods\":[\n1,]");
    ASSERT_FALSE(cut);
    EXPECT_NE(cut.error().find("line 2, column 3"), std::string::npos) << cut.error();
    // The brackets balance, so depth is the one reason to refuse this text.
    auto deep = parse_strict(std::string(600, '[') + std::string(600, ']'));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), "values nested deeper than 512 levels");
}

// The files and answers we write are the library's dump() byte for byte.
TEST(CompactWriter, WritesWhatTheLibraryWrites) {
    Json every_kind = Json::parse(R"({"mods":[{"a":1,"b":[true,false,null],"c":{},"d":[]},[],""],)"
                                  R"("numbers":[0,-1,1.5,-0.0,1e300,0.1,1e-7,100.0]})");
    every_kind["extremes"] = {std::numeric_limits<std::int64_t>::min(),
                              std::numeric_limits<std::uint64_t>::max()};
    std::string controls;
    for (int c = 0; c < 0x20; ++c) {
        controls += static_cast<char>(c);
    }
    // The control characters, NUL among them, serve as key and as value, because both have to be
    // escaped.
    every_kind[controls] = controls + "\"\\/\x7F";
    every_kind["unicode"] = "Pfl\xC3\xBCge \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(support::json::compact_text(every_kind), every_kind.dump());

    // text that is not UTF-8 is refused as dump() refuses it, or mended alike
    Json broken = {{"ok", "fine"}, {"bad \xC3\x28", {"cut \xE2\x82"}}};
    // Both the key and the text inside the value are broken: one has a lead byte followed by an
    // ordinary character, the other stops within a character.
    EXPECT_THROW(support::json::compact_text(broken), Json::type_error);
    auto replace = Json::error_handler_t::replace;
    EXPECT_EQ(support::json::compact_text(broken, replace), broken.dump(-1, ' ', false, replace));

    // write_compact appends, so what the string held before must still be there.
    std::string out = "kept ";
    support::json::write_compact(Json::array({1, "two"}), out);
    EXPECT_EQ(out, "kept [1,\"two\"]");
}

} // namespace

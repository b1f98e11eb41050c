/*
 * Reads and writes UTF-8, with `utf8_step` as the one place that decides what is well formed. The
 * lossy decoder and the validity check both loop over it, moving on by the length it returns,
 * which is at least 1 even for bad input, so they always finish.
 */
#include "common/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace support::text {

Utf8Step utf8_step(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return {1, true, lead};
    }
    std::size_t need;
    char32_t value;
    unsigned char low = 0x80;  // allowed range of the second byte, which rules out
    unsigned char high = 0xBF; // overlong forms, surrogates and values above U+10FFFF
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false, U'\uFFFD'};
    }
    std::size_t length = 1;
    // `length` counts the bytes accepted so far. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    for (; length < need; ++length) {
        if (i + length >= s.size()) {
            return {length, false, U'\uFFFD'};
        }
        const unsigned char next = byte(i + length);
        const bool in_range = length == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        if (!in_range) {
            // The byte that did not fit is not counted, so the next step starts on it: E2 82 41
            // gives one bad run of 2, then "A".
            return {length, false, U'\uFFFD'};
        }
        value = (value << 6) | (next & 0x3F);
    }
    return {need, true, value};
}

std::u32string decode_utf8_lossy(std::string_view s) {
    std::u32string out;
    // A step yields one code point from at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = utf8_step(s, i);
        out += step.code_point;
        i += step.length;
    }
    return out;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // runs of ASCII, most of any text we check, go eight bytes at a time
        std::uint64_t eight;
        if (s.size() - i >= sizeof eight) {
            std::memcpy(&eight, s.data() + i, sizeof eight);
            // Tests the top bit of all eight bytes at once. If one is set, a single sequence is
            // checked below and the fast path is tried again after it.
            if ((eight & 0x8080808080808080u) == 0) {
                i += sizeof eight;
                continue;
            }
        }
        const Utf8Step step = utf8_step(s, i);
        if (!step.valid) {
            return false;
        }
        i += step.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t c) {
    // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace support::text

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 reading shared by log quoting and the decoding of other programs' output.
namespace support::text {

// Utf8Step
//
// What starts at one position of a byte string: a well-formed sequence of
// `length` bytes, or (when `valid` is false) an ill-formed run of `length`
// bytes, the longest prefix of a sequence that could not be completed.
struct Utf8Step {
    std::size_t length;
    bool valid;
    char32_t code_point; // U+FFFD when not valid
};

// utf8_step
//
// Reads the sequence at `i` (which must be inside `s`).
Utf8Step utf8_step(std::string_view s, std::size_t i);

// decode_utf8_lossy
//
// The code points of `s`, each ill-formed run replaced by one U+FFFD.
std::u32string decode_utf8_lossy(std::string_view s);

// is_valid_utf8
//
// Whether the whole of `s` is well-formed UTF-8.
bool is_valid_utf8(std::string_view s);

// append_utf8
//
// Appends the UTF-8 form of a code point (a scalar value: at most U+10FFFF,
// no surrogate).
void append_utf8(std::string& out, char32_t c);

// is_white_space
//
// Whether the code point has the Unicode White_Space property.
bool is_white_space(char32_t c);

} // namespace support::text

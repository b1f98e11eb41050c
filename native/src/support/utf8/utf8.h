#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// UTF-8 text: decoding one code point at a time and checking a whole text.
namespace support::utf8 {

// decode_next
//
// The code point that starts at `at`, advancing `at` past it; nothing (and
// `at` unchanged) when the bytes there are no valid UTF-8 sequence: overlong
// forms, surrogates and values past U+10FFFF included.
std::optional<char32_t> decode_next(std::string_view text, std::size_t& at);

// is_valid
//
// True when the whole text is valid UTF-8.
bool is_valid(std::string_view text);

// is_white_space
//
// True for the characters of the Unicode White_Space property.
bool is_white_space(char32_t c);

} // namespace support::utf8

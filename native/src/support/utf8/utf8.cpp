/*
 * Decodes UTF-8 strictly, one code point per call; is_valid simply repeats decode_next until the
 * text is used up or a sequence is refused.
 */
#include "support/utf8/utf8.h"

namespace support::utf8 {

std::optional<char32_t> decode_next(std::string_view text, std::size_t& at) {
    if (at >= text.size()) {
        return std::nullopt;
    }
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        return static_cast<char32_t>(text[at++]);
    }
    std::size_t length;
    char32_t c;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Cannot wrap, because `at` is below the size here. It also keeps the reads in the loop inside
    // the text.
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        c = (c << 6) | (byte(at + k) & 0x3F);
    }
    // `smallest` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return c;
}

bool is_valid(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!decode_next(text, at)) {
            return false;
        }
    }
    return true;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace support::utf8

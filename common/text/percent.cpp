/*
 * Decodes in one left-to-right pass and does not rescan its output, so "%2541" gives "%41".
 */
#include "common/text/percent.h"

namespace support::text {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<std::string> percent_decode(std::string_view text, BadEscape bad) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape cut off by the end, such as "%4", counts as malformed.
        int high = i + 2 < text.size() ? hex_value(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            if (bad == BadEscape::Fail) {
                return std::nullopt;
            }
            // Keeps only the "%"; the next characters are read afresh, so "%%41" becomes "%A".
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        // The loop's own step passes the third character.
        i += 2;
    }
    return out;
}

} // namespace support::text

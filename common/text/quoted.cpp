/*
 * Walks the text one `utf8_step` at a time: ill-formed bytes become hex escapes, multi-byte
 * sequences are copied unchanged, and single ASCII bytes go through the escape table.
 */
#include "common/text/quoted.h"

#include "common/text/utf8.h"

#include <cstdio>

namespace support::text {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    char buf[16];
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        const auto step = utf8_step(s, i);
        if (!step.valid) {
            // Escapes one byte even if the ill-formed run is longer; the rest is read again, so E2
            // 82 at the end gives \xE2\x82.
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            ++i;
            continue;
        }
        if (step.length > 1) {
            out.append(s.substr(i, step.length));
            i += step.length;
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

} // namespace support::text

/*
 * Replaces the references in a piece of XML text in one left-to-right pass, copying the stretches
 * between them unchanged. Numeric references go through character_reference, which receives the
 * body with its "#" but without "&" and ";".
 */
#include "support/xml/references.h"

#include "common/text/utf8.h"

#include <charconv>

namespace support::xml {
namespace {

Result<char32_t> character_reference(std::string_view body) {
    int base = 10;
    std::string_view digits = body.substr(1);
    if (!digits.empty() && digits.front() == 'x') {
        base = 16;
        digits.remove_prefix(1);
    }
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // from_chars stops at the first character that is no digit of the base, so `end` must be the
    // end of the digits: "#12a" stops at "a" and fails. A number too large for 32 bits is reported
    // through `ec`.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return fail("invalid character reference &" + std::string(body) + ";");
    }
    return static_cast<char32_t>(value);
}

} // namespace

Result<std::string> resolve_references(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t at = 0;
    while (true) {
        auto amp = raw.find('&', at);
        // Without a further "&" the count is huge and substr cuts it to the rest of the text.
        out.append(raw.substr(at, amp - at));
        if (amp == std::string_view::npos) {
            return out;
        }
        auto semicolon = raw.find(';', amp);
        if (semicolon == std::string_view::npos) {
            return fail("reference without a closing ';': " + std::string(raw.substr(amp, 16)));
        }
        auto body = raw.substr(amp + 1, semicolon - amp - 1);
        if (body == "lt") {
            out += '<';
        } else if (body == "gt") {
            out += '>';
        } else if (body == "amp") {
            out += '&';
        } else if (body == "apos") {
            out += '\'';
        } else if (body == "quot") {
            out += '"';
        } else if (!body.empty() && body.front() == '#') {
            auto c = character_reference(body);
            if (!c) {
                return Error{c.error()};
            }
            text::append_utf8(out, *c);
        } else {
            return fail("unknown entity &" + std::string(body) + ";");
        }
        // Replaced text is not read again: "&amp;lt;" gives "&lt;", not "<".
        at = semicolon + 1;
    }
}

} // namespace support::xml

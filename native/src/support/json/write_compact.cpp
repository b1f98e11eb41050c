#include "support/json/write_compact.h"

#include "common/text/utf8.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace support::json {
namespace {

template <typename Integer> void write_integer(Integer number, std::string& out) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

void write_string(const std::string& text, std::string& out, Json::error_handler_t not_utf8) {
    if (!support::text::is_valid_utf8(text)) {
        // the library's to refuse or to mend
        out += Json(text).dump(-1, ' ', false, not_utf8);
        return;
    }
    out += '"';
    std::size_t plain = 0; // start of the run not yet written
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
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
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
        }
    }
    out.append(text, plain, text.size() - plain);
    out += '"';
}

} // namespace

void write_compact(const Json& value, std::string& out, Json::error_handler_t not_utf8) {
    switch (value.type()) {
    case Json::value_t::null:
        out += "null";
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer:
        write_integer(value.get<std::int64_t>(), out);
        return;
    case Json::value_t::number_unsigned:
        write_integer(value.get<std::uint64_t>(), out);
        return;
    case Json::value_t::string:
        write_string(value.get_ref<const std::string&>(), out, not_utf8);
        return;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value.get_ref<const Json::array_t&>()) {
            if (!first) {
                out += ',';
            }
            first = false;
            write_compact(element, out, not_utf8);
        }
        out += ']';
        return;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first) {
                out += ',';
            }
            first = false;
            write_string(key, out, not_utf8);
            out += ':';
            write_compact(member, out, not_utf8);
        }
        out += '}';
        return;
    }
    default:
        // floating point numbers, binary values: rare, and the library's
        // shortest round-trip form of a double is its own
        out += value.dump(-1, ' ', false, not_utf8);
        return;
    }
}

std::string compact_text(const Json& value, Json::error_handler_t not_utf8) {
    std::string out;
    write_compact(value, out, not_utf8);
    return out;
}

} // namespace support::json

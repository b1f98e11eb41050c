/*
 * Turns a JSON value into compact text by walking it recursively and appending each piece to one
 * caller-owned string, so nested values need no text of their own. Integers and strings, member
 * names included, are formatted here. Floating point numbers, binary values and strings that are
 * not valid UTF-8 go to the library's dump, which keeps the output the same as its own.
 */
#include "support/json/write_compact.h"

#include "common/text/utf8.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

namespace support::json {
namespace {

template <typename Integer> void write_integer(Integer number, std::string& out) {
    // The longest results, 18446744073709551615 and -9223372036854775808, take 20 characters.
    // to_chars adds no terminator, so the end pointer sets the length.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// The escapes JSON has a short form for; the other control characters are
// written as \u00xx.
constexpr std::pair<char, std::string_view> short_escapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
    {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"},
};

// Copies unescaped runs whole and breaks them only at a character that needs an escape. For a"b
// the quote at index 1 flushes a, then \" is added, plain becomes 2, and the last append writes b.
void write_string(const std::string& text, std::string& out, Json::error_handler_t not_utf8) {
    const std::size_t start = out.size();
    out += '"';
    std::size_t plain = 0; // start of the run not yet written
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            auto step = support::text::utf8_step(text, i);
            // The text is cut back to before the opening quote because dump writes the whole
            // string again, quotes included. With the strict handler dump throws, and what earlier
            // values appended stays in out.
            if (!step.valid) {
                // the library's to refuse or to mend
                out.resize(start);
                out += Json(text).dump(-1, ' ', false, not_utf8);
                return;
            }
            i += step.length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text, plain, i - plain);
        plain = ++i;
        bool written = false;
        for (const auto& [character, escape] : short_escapes) {
            if (c == static_cast<unsigned char>(character)) {
                out += escape;
                written = true;
                break;
            }
        }
        if (!written) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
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
        // Members come out in the object's own iteration order, with no sorting here.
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

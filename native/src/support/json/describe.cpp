/*
 * Builds the wording of type errors: describe names the value that was found, and invalid_type or
 * invalid_value puts that text beside what was expected.
 */
#include "support/json/describe.h"

#include "common/text/quoted.h"
#include "common/values/values.h"

#include <charconv>

namespace support::json {
namespace {

std::string float_text(double value) {
    // Fixed notation writes out every digit: the largest double has 309 before the point, and the
    // smallest has over 320 after it.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, ec == std::errc() ? end : buf);
    // The shortest form of 5.0 is "5"; the added ".0" keeps it from reading like an integer.
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

std::string describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Unsigned numbers have a case of their own because those above the int64_t maximum would come
    // out negative through the signed one.
    case Json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
        return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string:
        return "string " + support::text::quoted(value.get_ref<const std::string&>());
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "unknown";
    }
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

} // namespace support::json

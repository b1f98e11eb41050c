#include "support/json/describe.h"

namespace support::json {

std::string describe(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
        return "null";
    case nlohmann::ordered_json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case nlohmann::ordered_json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case nlohmann::ordered_json::value_t::string:
        return "string " + value.dump();
    case nlohmann::ordered_json::value_t::array:
    case nlohmann::ordered_json::value_t::binary:
        return "sequence";
    default:
        return "map";
    }
}

std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

} // namespace support::json

#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace support::json {

// describe
//
// A value in the words of type errors: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const nlohmann::ordered_json& value);

// invalid_type
//
// "invalid type: " + describe(value) + ", expected " + expected.
std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected);

} // namespace support::json

#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The words of type errors, shared by the argument reader and the record reader.
namespace support::json {

// describe
//
// A value as a type error names what was found: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe(const nlohmann::ordered_json& value);

// invalid_type / invalid_value
//
// "invalid type: " (or "invalid value: ") + `found` + ", expected " + `expected`.
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);

} // namespace support::json

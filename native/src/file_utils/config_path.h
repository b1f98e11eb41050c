#pragma once

#include <string_view>

// Where the settings commands find config.json: at the root of the Config folder.
namespace file_utils {

inline constexpr std::string_view config_file_name = "config.json";
inline constexpr std::string_view config_path_error = "Error creating config path: ";

} // namespace file_utils

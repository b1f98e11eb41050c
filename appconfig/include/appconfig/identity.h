#pragma once

#include <string_view>

// Identity and package information of the app, compiled in.
namespace appconfig {

inline constexpr std::string_view product_name = "Croplink 25";
inline constexpr std::string_view identifier = "de.croplink-25.app";
inline constexpr std::string_view package_name = "croplink-25";
inline constexpr std::string_view package_version = "0.5.5";
inline constexpr std::string_view description =
    "Croplink 25 - Sync your savegames and mods with your friends";

} // namespace appconfig

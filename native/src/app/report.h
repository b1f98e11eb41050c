#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The failure convention of command bodies, in one place.
namespace app {

// Module log targets.
inline constexpr std::string_view target_lib = "croplink_25_lib";
inline constexpr std::string_view target_file_utils = "croplink_25_lib::file_utils";
inline constexpr std::string_view target_mods = "croplink_25_lib::mods";
inline constexpr std::string_view target_savegame = "croplink_25_lib::savegame";

// report
//
// Reports a failure the command survives as one text, `description` + `error`.
// A description ending in "does not exist: " reports a missing path and goes to
// the log only; every other one ("Error ...", "Failed to ...") is sent to crash
// reporting as a message of level error first, then logged at error.
void report(std::string_view target, std::string_view description, std::string_view error);

// quoted
//
// A path as it is written into a log text: in double quotes, with backslashes,
// double quotes and control characters escaped as in a string literal.
std::string quoted(const std::filesystem::path& path);
std::string quoted(std::string_view text);

} // namespace app

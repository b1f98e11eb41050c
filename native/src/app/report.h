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
// Reports a failure the command survives ("Error ...", "Failed to ...") as one
// text, `description` + `error`: sent to crash reporting as a message of level
// error first, then logged at error.
void report(std::string_view target, std::string_view description, std::string_view error);

// report_missing
//
// Reports a path the command needed and did not find, as `description` + the
// quoted path ("... does not exist: \"...\""). It goes to the log only: a
// missing folder is the user's situation, not a fault of the app.
void report_missing(std::string_view target, std::string_view description,
                    const std::filesystem::path& path);

// quoted
//
// A path as it is written into a log text: in double quotes, with backslashes,
// double quotes and control characters escaped as in a string literal.
std::string quoted(const std::filesystem::path& path);
std::string quoted(std::string_view text);

} // namespace app

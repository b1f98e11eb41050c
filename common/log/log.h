#pragma once

#include "common/result/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The log: records at info and above go to standard output and to one file,
// each line "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message" in UTC.
namespace support::log {

enum class Level { Error, Warn, Info, Debug, Trace };

// Settings
//
// Where the log goes. `folder` is created when missing; at start a file larger
// than `max_start_size` bytes is deleted and a new one begun. There is no size
// check while the program runs.
struct Settings {
    std::filesystem::path folder;
    std::string file_name;
    std::uintmax_t max_start_size = 50'000;
    bool to_stdout = true;
};

// init
//
// Opens the log file for appending after applying the start-size rule. Until it
// is called (or when it fails) records go to standard output only.
Result<void> init(const Settings& settings);

// shutdown
//
// Closes the log file; later records go to standard output only.
void shutdown();

// write
//
// Writes one record. Records below info are dropped.
void write(Level level, std::string_view target, std::string_view message);

inline void info(std::string_view target, std::string_view message) {
    write(Level::Info, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
    write(Level::Warn, target, message);
}
inline void error(std::string_view target, std::string_view message) {
    write(Level::Error, target, message);
}

// print
//
// A diagnostic line for standard output only (window events, scan counts).
void print(std::string_view line);

// format_line
//
// One log line without its newline, stamped with `when` in UTC.
std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when);

std::string_view level_name(Level level);

} // namespace support::log

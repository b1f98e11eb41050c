#pragma once

#include <filesystem>

namespace support::files {

// name_key
//
// The path as the file system tells names apart: unchanged on Linux; on
// Windows, where "Farms.xml" and "farms.xml" are one file, in upper case. Two
// relative paths name the same file when their keys are equal.
std::filesystem::path name_key(const std::filesystem::path& path);

} // namespace support::files

#pragma once

#include <filesystem>
#include <string>

namespace support::files {

// path_text
//
// The path as UTF-8 text: the native bytes on Linux, converted from UTF-16 on
// Windows, where the narrow form would use the ANSI code page.
std::string path_text(const std::filesystem::path& path);

} // namespace support::files

#pragma once

#include <filesystem>
#include <string_view>

namespace support::text {

// utf8_path
//
// The path named by UTF-8 text. Every path built from text goes through here:
// a path made from a plain std::string reads its bytes in the ANSI code page
// on Windows, so "Spielstände" would name another file.
std::filesystem::path utf8_path(std::string_view text);

} // namespace support::text

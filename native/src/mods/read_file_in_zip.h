#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mods {

// read_file_in_zip
//
// The UTF-8 text of the first entry named exactly `entry_name` in the
// archive; an empty text when there is none; nothing when the archive or the
// entry cannot be read. A file that is no ZIP archive, or a damaged one, gives
// nothing without a report; other failures are reported.
std::optional<std::string> read_file_in_zip(const std::filesystem::path& archive,
                                            std::string_view entry_name);

} // namespace mods

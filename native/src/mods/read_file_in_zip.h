#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mods {

// max_text_entry_bytes
//
// The most of an entry read as text: a modDesc.xml is a few KiB, and a mod
// from someone else could claim gigabytes for it.
inline constexpr std::uint64_t max_text_entry_bytes = 4u << 20;

// read_file_in_zip
//
// The UTF-8 text of the first entry named exactly `entry_name` in the
// archive; an empty text when there is none; nothing when the archive or the
// entry cannot be read. A file that is no ZIP archive, or a damaged one, gives
// nothing without a report; other failures are reported, naming the archive:
// entries that cannot be opened once for the archive, an entry larger than
// max_text_entry_bytes or not UTF-8 as a failure to read it.
std::optional<std::string> read_file_in_zip(const std::filesystem::path& archive,
                                            std::string_view entry_name);

} // namespace mods

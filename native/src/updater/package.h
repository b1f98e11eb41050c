#pragma once

#include "common/result/result.h"

#include <filesystem>
#include <string_view>

// The release package: a ZIP archive with one Zstandard entry, the executable,
// named `package_entry` (it carries the embedded front end, so nothing else is
// needed), Unix mode 0755.
namespace updater {

inline constexpr std::string_view package_entry = "croplink-25";

// write_package
//
// Packs `executable` into the package `out` (replaced if it exists).
support::Result<void> write_package(const std::filesystem::path& executable,
                                    const std::filesystem::path& out);

// unpack_executable
//
// Writes the executable of the package `package` into the open file `fd`;
// fails when the archive is damaged or holds no such entry.
support::Result<void> unpack_executable(const std::filesystem::path& package, int fd);

} // namespace updater

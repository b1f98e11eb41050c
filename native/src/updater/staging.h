#pragma once

#include "common/result/result.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

// Files the updater writes beside the installed program: downloaded packages
// and the unpacked new program, each under a hidden name of its kind.
namespace updater {

// StagingFile
//
// A new, empty file, open for writing.
struct StagingFile {
    int fd = -1;
    std::filesystem::path path;
};

// create_staging_file
//
// Creates ".<program name>.<kind>-XXXXXX" in the folder of `program`. Fails
// with a text that names the folder when it is not writable.
support::Result<StagingFile> create_staging_file(const std::filesystem::path& program,
                                                 std::string_view kind);

// remove_staging_files
//
// Removes what earlier runs left beside `program` (a package downloaded but
// not installed, a new program whose install was cut off).
void remove_staging_files(const std::filesystem::path& program);

// write_all
//
// Writes all `size` bytes to `fd`; answers 0 or the errno of the failure.
int write_all(int fd, const void* data, std::size_t size);

} // namespace updater

#pragma once

#include "common/result/result.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace savegame_structs {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// FileHandle
//
// An open file that is closed when the handle goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// open_for_reading
//
// Opens `path` for reading in binary mode; on failure, the system's reason.
support::Result<FileHandle> open_for_reading(const std::filesystem::path& path);

} // namespace savegame_structs

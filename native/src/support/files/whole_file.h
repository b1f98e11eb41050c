#pragma once

#include "common/result/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace support::files {

// read_text
//
// The whole file as UTF-8 text; fails on an I/O error or bytes that are not
// valid UTF-8.
Result<std::string> read_text(const std::filesystem::path& path);

// write_atomically
//
// Replaces the file with exactly `bytes`: they go to a temporary file in the
// same folder, are flushed to the disk and the file is renamed over the old
// one, so a crash or a full disk leaves either the old content or the new one,
// never a truncated file. On failure the temporary file is removed.
Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace support::files

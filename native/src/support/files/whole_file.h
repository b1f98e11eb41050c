#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace support::files {

// read_text
//
// The whole file as UTF-8 text; fails on an I/O error or bytes that are not
// valid UTF-8.
Result<std::string> read_text(const std::filesystem::path& path);

// max_read_attempts
//
// How often read_unchanged reads a file that changes under it before it gives up.
inline constexpr int max_read_attempts = 4;

// read_unchanged
//
// The whole file's bytes, read while its size and modification time stayed
// the same: a file the game rewrites while we read it is read again, up to
// max_read_attempts times, then the read fails rather than answer a torn copy.
Result<std::vector<std::uint8_t>> read_unchanged(const std::filesystem::path& path);

// write_atomically
//
// Replaces the file with exactly `bytes`: they go to a temporary file in the
// same folder, are flushed to the disk and the file is renamed over the old
// one, so a crash or a full disk leaves either the old content or the new one,
// never a truncated file. On failure the temporary file is removed.
Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes);

// temporary_sibling
//
// A fresh name for a temporary file beside `path`: its name followed by
// ".tmp-" and random digits. remove_stale_temporaries finds them by that form.
std::filesystem::path temporary_sibling(const std::filesystem::path& path);

// remove_stale_temporaries
//
// Removes the temporary siblings of `path` that an earlier run left behind
// when it was killed before its rename.
void remove_stale_temporaries(const std::filesystem::path& path);

} // namespace support::files

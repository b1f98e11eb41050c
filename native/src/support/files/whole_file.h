#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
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

// As read_unchanged, into `bytes`, whose memory is reused: a thread reading
// many files keeps one buffer.
Result<void> read_unchanged(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// FileInPieces
//
// A file too large to hold, read piece by piece with the checks of
// read_unchanged: its last read fails when the file changed since it was
// opened (its size, its modification time, or bytes past the size it had), and
// changed() then tells that reading it again may succeed. Movable, not
// copyable.
class FileInPieces {
  public:
    static Result<FileInPieces> open(const std::filesystem::path& path);

    FileInPieces(FileInPieces&& other) noexcept;
    FileInPieces& operator=(FileInPieces&& other) noexcept;
    ~FileInPieces();

    // size
    //
    // The size the file had when it was opened: what the reads hand over.
    std::uintmax_t size() const { return size_; }

    // read
    //
    // Fills `buffer` with the next bytes, 0 after the last.
    Result<std::size_t> read(std::span<std::uint8_t> buffer);

    bool changed() const { return changed_; }

  private:
    FileInPieces(std::filesystem::path path, std::FILE* file, std::uintmax_t size,
                 std::filesystem::file_time_type modified);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
    std::uintmax_t left_ = 0;
    std::filesystem::file_time_type modified_;
    bool changed_ = false;
};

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

// temporary_sibling_base
//
// The file name whose temporary sibling `name` is, when it has that form.
std::optional<std::string> temporary_sibling_base(std::string_view name);

// remove_stale_temporaries
//
// Removes the temporary siblings of `path` that an earlier run left behind
// when it was killed before its rename.
void remove_stale_temporaries(const std::filesystem::path& path);

} // namespace support::files

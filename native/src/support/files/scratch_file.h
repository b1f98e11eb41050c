#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace support::files {

// ScratchFile
//
// A file of this process's own on the file system of a given folder, for
// bytes too large to hold in memory. It has no name there (Linux), or one
// that the system removes with the last handle (Windows), so it is gone
// whichever way the process ends, a kill included. Bytes are appended, then
// read at any offset, from several threads at once. Movable, not copyable.
class ScratchFile {
  public:
    // create_in
    //
    // A new, empty scratch file on the file system of `folder`, which must exist.
    static Result<ScratchFile> create_in(const std::filesystem::path& folder);

    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&&) = delete;
    ~ScratchFile();

    // append
    //
    // Writes `bytes` after the last ones written.
    Result<void> append(std::span<const std::uint8_t> bytes);

    // read_at
    //
    // Fills `into` with the bytes at `offset`; gives how many were read, fewer
    // only at the end of the file.
    Result<std::size_t> read_at(std::uint64_t offset, std::span<std::uint8_t> into) const;

    // size
    //
    // How many bytes were appended.
    std::uint64_t size() const { return size_; }

  private:
#ifdef _WIN32
    using Handle = void*;
#else
    using Handle = int;
#endif
    explicit ScratchFile(Handle handle) : handle_(handle) {}

    Handle handle_;
    std::uint64_t size_ = 0;
};

} // namespace support::files

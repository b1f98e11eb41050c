#pragma once

#include "support/zip/zip.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace support::zip {

// Source
//
// Random access to the archive's bytes. A view is valid until the next call.
class Source {
  public:
    // The largest view asked for at once; the source of open_file buffers this much.
    static constexpr std::size_t buffer_size = 8192;

    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;

    // view
    //
    // `length` (at most buffer_size) bytes at `offset`; fails when they lie
    // beyond the end or cannot be read.
    virtual Result<std::span<const std::uint8_t>> view(std::uint64_t offset,
                                                       std::size_t length) = 0;

    // reopen
    //
    // A second source of the same bytes with a position of its own.
    virtual Result<std::unique_ptr<Source>> reopen() const = 0;
};

std::unique_ptr<Source> memory_source(std::span<const std::uint8_t> bytes);
Result<std::unique_ptr<Source>> file_source(const std::filesystem::path& path);
std::unique_ptr<Source> read_at_source(std::uint64_t size, std::shared_ptr<const ReadAt> read_at);

// read_range
//
// Copies `length` bytes at `offset` out of the source.
Result<std::vector<std::uint8_t>> read_range(Source& source, std::uint64_t offset,
                                             std::uint64_t length);

} // namespace support::zip

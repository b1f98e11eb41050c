#pragma once

#include "support/zip/zip.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace support::zip {

// ReadAhead
//
// Pulls the pieces of a streamed entry on a thread of its own and computes
// their CRC-32 there, a few pieces ahead of the caller, who compresses and
// writes the ones before: reading, checking and compressing overlap. With no
// thread to spare, the caller pulls. Not copyable; stops its thread when
// destroyed.
class ReadAhead {
  public:
    ReadAhead(const Pull& pull, std::size_t piece_size);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();

    // next
    //
    // The next piece, empty after the last, or the error of the pull; valid
    // until the next call.
    Result<std::span<const std::uint8_t>> next();

    // crc32
    //
    // The CRC-32 of every piece handed over, once next() answered the end.
    std::uint32_t crc32() const { return crc_; }

  private:
    static constexpr std::size_t ahead = 4;

    // Pulls into `buffer` and adds it to the CRC-32.
    Result<std::size_t> pull_into(std::vector<std::uint8_t>& buffer);
    void run();

    const Pull& pull_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<std::size_t> sizes_;
    std::uint32_t crc_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t pulled_ = 0; // pieces pulled so far
    std::size_t taken_ = 0;  // pieces the caller is done with
    bool holding_ = false;   // the caller holds piece taken_
    bool stopping_ = false;
    std::optional<Error> error_; // the pull's error, which ends the pieces
    std::thread thread_;
};

} // namespace support::zip

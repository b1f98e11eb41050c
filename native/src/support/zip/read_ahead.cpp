/*
 * Passes pieces from a background thread to the caller through a ring of buffers. run fills slot
 * pulled_ % ahead and then counts it; next lends out slot taken_ % ahead and gives it back on the
 * following call. mutex_ guards the counters, sizes and error, while the buffers are filled and
 * read outside it, since the counters decide which side owns a slot.
 */
#include "support/zip/read_ahead.h"

#include "support/zip/errors.h"

#include <new>
#include <system_error>
#include <zlib.h>

namespace support::zip {

ReadAhead::ReadAhead(const Pull& pull, std::size_t piece_size)
    : pull_(pull), buffers_(ahead, std::vector<std::uint8_t>(piece_size)), sizes_(ahead, 0),
      crc_(static_cast<std::uint32_t>(::crc32(0, nullptr, 0))) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // The caller pulls.
    }
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

Result<std::size_t> ReadAhead::pull_into(std::vector<std::uint8_t>& buffer) {
    // An exception that leaves a thread's function ends the process, so running out of memory is
    // turned into an error.
    try {
        auto got = pull_(buffer);
        if (got) {
            crc_ = static_cast<std::uint32_t>(crc32_z(crc_, buffer.data(), *got));
        }
        return got;
    } catch (const std::bad_alloc&) {
        return io_error("not enough memory to read ahead");
    }
}

void ReadAhead::run() {
    for (;;) {
        std::size_t slot;
        {
            std::unique_lock lock(mutex_);
            // The piece the caller holds does not count as taken yet, so its slot is not refilled:
            // with taken_ 2 and pulled_ 6 the thread waits, because slot 6 % 4 = 2 is lent out.
            changed_.wait(lock, [this] { return stopping_ || pulled_ - taken_ < ahead; });
            if (stopping_) {
                return;
            }
            slot = pulled_ % ahead;
        }
        auto got = pull_into(buffers_[slot]);
        {
            std::lock_guard lock(mutex_);
            if (!got) {
                error_ = got.error();
            } else {
                sizes_[slot] = *got;
                ++pulled_;
            }
        }
        changed_.notify_all();
        if (!got || *got == 0) {
            return;
        }
    }
}

Result<std::span<const std::uint8_t>> ReadAhead::next() {
    if (!thread_.joinable()) {
        auto got = pull_into(buffers_[0]);
        if (!got) {
            return got.error();
        }
        return std::span<const std::uint8_t>(buffers_[0].data(), *got);
    }
    std::unique_lock lock(mutex_);
    if (holding_) {
        ++taken_;
        holding_ = false;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return pulled_ > taken_ || error_.has_value(); });
    // Pieces pulled before an error are handed out first.
    if (pulled_ > taken_) {
        holding_ = true;
        std::size_t slot = taken_ % ahead;
        return std::span<const std::uint8_t>(buffers_[slot].data(), sizes_[slot]);
    }
    return *error_;
}

} // namespace support::zip

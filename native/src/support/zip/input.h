#pragma once

#include "support/zip/errors.h"
#include "support/zip/source.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace support::zip {

// Input
//
// The compressed bytes of one entry, handed out in pieces of at most
// Source::buffer_size. A piece stays valid until the next call.
class Input {
  public:
    Input(Source& source, std::uint64_t offset, std::uint64_t length)
        : source_(source), offset_(offset), remaining_(length) {}

    // next
    //
    // The next piece, empty once every byte was handed out.
    Result<std::span<const std::uint8_t>> next() {
        auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, Source::buffer_size));
        if (length == 0) {
            return std::span<const std::uint8_t>();
        }
        auto piece = source_.view(offset_, length);
        if (piece) {
            offset_ += length;
            remaining_ -= length;
        }
        return piece;
    }

    // take
    //
    // Exactly `length` (at most Source::buffer_size) bytes, copied out.
    Result<std::vector<std::uint8_t>> take(std::size_t length) {
        if (length > remaining_) {
            return invalid("entry data ends early");
        }
        auto piece = source_.view(offset_, length);
        if (!piece) {
            return piece.error();
        }
        offset_ += length;
        remaining_ -= length;
        return std::vector<std::uint8_t>(piece->begin(), piece->end());
    }

    bool done() const { return remaining_ == 0; }

  private:
    Source& source_;
    std::uint64_t offset_;
    std::uint64_t remaining_;
};

} // namespace support::zip

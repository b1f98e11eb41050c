#pragma once

#include "common/values/values.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

// arriving
//
// `bytes` as a request body hands them over: in pieces of at most `piece`
// bytes. At `stop_at` the stream stops: failing with `failure`, or, when that
// is empty, ending as if every byte had arrived.
inline support::ByteStream arriving(support::Bytes bytes, std::size_t piece,
                                    std::size_t stop_at = SIZE_MAX, std::string failure = {}) {
    auto at = std::make_shared<std::size_t>(0);
    return [bytes = std::move(bytes), piece, stop_at, failure,
            at](std::span<std::uint8_t> into) -> support::Result<std::size_t> {
        std::size_t end = std::min(bytes.size(), stop_at);
        if (*at >= end && end < bytes.size() && !failure.empty()) {
            return support::fail(failure);
        }
        std::size_t n = std::min({into.size(), piece, end - *at});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*at), n, into.begin());
        *at += n;
        return n;
    };
}

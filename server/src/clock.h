#pragma once

#include <chrono>
#include <cstdint>

namespace sync_server {

// now_ms
//
// The wall clock as Unix milliseconds: upload times and playing status use it.
inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace sync_server

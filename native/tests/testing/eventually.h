#pragma once

#include <chrono>
#include <thread>

// eventually
//
// Polls `condition` until it holds or 20 seconds have passed; a guard against
// hanging, not a measure of speed.
template <typename Condition> bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

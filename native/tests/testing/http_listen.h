#pragma once

#include <chrono>
#include <httplib.h>
#include <thread>

// listen_in_background
//
// Runs server.listen_after_bind() on a thread of its own and returns once the
// server runs: a stop() that comes before would be lost, and joining the
// thread would then wait forever. Gives up waiting after ten seconds.
inline std::thread listen_in_background(httplib::Server& server) {
    std::thread thread([&server] { server.listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return thread;
}

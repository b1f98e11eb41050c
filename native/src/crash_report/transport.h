#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace crash_report {

// Transport
//
// Posts envelopes to the service from a thread of its own, one at a time, in
// the order they were queued. Failed uploads are dropped: crash reporting must
// never hold the app up.
class Transport {
  public:
    Transport(std::string url, std::string auth_header);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // send
    //
    // Queues one serialised envelope; returns at once.
    void send(std::string envelope);

    // flush
    //
    // Waits until everything queued so far is posted, at most `timeout`.
    // True when the queue drained in time.
    bool flush(std::chrono::milliseconds timeout);

    // shutdown
    //
    // Drains for at most `timeout`, then drops what is left (an upload in
    // flight is cut off) and stops the thread.
    void shutdown(std::chrono::milliseconds timeout);

  private:
    void run();
    void post(const std::string& envelope);

    std::string url_;
    std::string auth_header_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::atomic<bool> cut_off_{false};
    std::thread thread_;
};

} // namespace crash_report

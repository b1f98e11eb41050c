#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace sync_server {

// WorkerPool
//
// httplib's task queue with a thread for every connection up to `max_threads`:
// a connection held open by an idle or slow client costs one thread, not the
// turn of every other client. Threads are started as connections need them and
// kept; connections beyond the limit wait their turn. `on_shutdown` runs
// before the threads are joined, to wake those waiting on a client.
class WorkerPool : public httplib::TaskQueue {
  public:
    WorkerPool(size_t max_threads, std::function<void()> on_shutdown);
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

  private:
    void work();

    size_t max_threads_;
    std::function<void()> on_shutdown_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace sync_server

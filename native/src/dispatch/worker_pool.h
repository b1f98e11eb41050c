#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dispatch {

// WorkerPool
//
// The small pool that runs asynchronous commands. Tasks run in the order they
// were posted; a blocking task holds its worker until it returns. Workers are
// started as tasks need them, up to `threads`. A task that
// throws ends alone and is reported as a fatal error of that task. The
// destructor lets queued tasks finish.
class WorkerPool {
  public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> task);

    // default_size
    //
    // One worker per core, at least four, so a long watch never starves the rest.
    static std::size_t default_size();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::size_t size_;
    std::size_t idle_ = 0; // workers waiting for a task
    std::vector<std::thread> threads_;
};

} // namespace dispatch

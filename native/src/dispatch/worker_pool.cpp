#include "dispatch/worker_pool.h"

#include "crash_report/capture.h"

#include <algorithm>

namespace dispatch {

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        threads_.emplace_back([this] { run(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) {
        t.join();
    }
}

std::size_t WorkerPool::default_size() {
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

void WorkerPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // A task that fails unexpectedly ends alone: it is reported and the
        // worker goes on with the next one.
        try {
            task();
        } catch (...) {
            crash_report::capture_exception(std::current_exception(), "task");
        }
    }
}

} // namespace dispatch

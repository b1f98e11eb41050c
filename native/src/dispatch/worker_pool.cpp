#include "dispatch/worker_pool.h"

#include "crash_report/capture.h"

#include <algorithm>

namespace dispatch {

WorkerPool::WorkerPool(std::size_t threads) : size_(std::max<std::size_t>(threads, 1)) {}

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
        // Workers start when tasks wait for them, so a process that runs only
        // synchronous commands starts none; once stopping, none start.
        if (!stopping_ && queue_.size() > idle_ && threads_.size() < size_) {
            threads_.emplace_back([this] { run(); });
        }
    }
    wake_.notify_one();
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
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

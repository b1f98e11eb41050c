/*
 * Runs queued jobs on threads started on demand. Producers and workers meet over the queue and the
 * idle count under one mutex, and shutdown takes the threads out of the pool and joins them.
 */
#include "worker_pool.h"

namespace sync_server {

WorkerPool::WorkerPool(size_t max_threads, std::function<void()> on_shutdown)
    : max_threads_(std::max<size_t>(1, max_threads)), on_shutdown_(std::move(on_shutdown)) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // With one idle thread and two queued jobs a second thread is started; a waiting one is woken
    // when enough are idle.
    if (idle_ < jobs_.size() && threads_.size() < max_threads_) {
        threads_.emplace_back([this] { work(); });
    } else {
        wake_.notify_one();
    }
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
        // Joined later without the lock, which the workers need to finish.
        threads.swap(threads_);
    }
    if (on_shutdown_) {
        on_shutdown_();
    }
    wake_.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

// Runs jobs until shutdown; jobs still queued then are run too, so that each
// accepted connection is closed.
void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // An empty queue after the wait means the pool is stopping.
        if (jobs_.empty()) {
            return;
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace sync_server

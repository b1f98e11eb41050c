/*
 * Uploads queued envelopes with libcurl on one worker thread. send() appends to the queue, run()
 * takes one envelope at a time and post() uploads it with the mutex released, so senders do not
 * wait for the network. The mutex guards queue_, busy_ and stopping_, and changed_ signals both
 * new work to the worker and progress to flush(). cut_off_ is atomic because the curl callback
 * reads it without the mutex.
 */
#include "crash_report/transport.h"

#include <curl/curl.h>

namespace crash_report {
namespace {

// libcurl treats a smaller return value as a write error, so the full size is claimed.
size_t discard_body(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Lets an upload in flight end early once the transport is stopping.
int abort_when_stopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

} // namespace

Transport::Transport(std::string url, std::string auth_header)
    : url_(std::move(url)), auth_header_(std::move(auth_header)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    thread_ = std::thread([this] { run(); });
}

Transport::~Transport() {
    shutdown(std::chrono::milliseconds(0));
}

void Transport::send(std::string envelope) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(std::move(envelope));
    }
    changed_.notify_all();
}

bool Transport::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // An envelope being posted has already left the queue, so busy_ must be checked too. True
    // means the work is finished, not that the uploads succeeded.
    return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void Transport::shutdown(std::chrono::milliseconds timeout) {
    // After the first shutdown the thread is joined, so the destructor's call returns here.
    if (!thread_.joinable()) {
        return;
    }
    flush(timeout);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    // stopping_ ends the worker's loop, but a running transfer ends early through this flag;
    // without it join() could wait for the upload's own timeout.
    cut_off_ = true;
    changed_.notify_all();
    thread_.join();
}

void Transport::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            return;
        }
        std::string envelope = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so flush() cannot see an empty queue and an idle
        // worker in between.
        busy_ = true;
        lock.unlock();
        post(envelope);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void Transport::post(const std::string& envelope) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return;
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-sentry-envelope");
    headers = curl_slist_append(headers, ("X-Sentry-Auth: " + auth_header_).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so envelope must outlive the transfer. The
    // explicit size lets the body contain NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // The progress callback runs only when this is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abort_when_stopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cut_off_);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace crash_report

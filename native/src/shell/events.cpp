/*
 * Collects events in a mutex-guarded JSON array and hands them to the windows in one script, using
 * a queued main-thread task.
 */
#include "shell/events.h"

namespace shell {

std::string EventHub::dispatch_script(const nlohmann::ordered_json& batch) {
    // The page installs the receiver when its bridge loads; events that come
    // before that have no listener anyway.
    return "window.__CROPLINK_EVENTS__ && window.__CROPLINK_EVENTS__.dispatch(" +
           batch.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + ");";
}

void EventHub::emit(std::string_view name, const nlohmann::ordered_json& payload) {
    bool queue_flush = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({{"event", std::string(name)}, {"payload", payload}});
        // Only the emit that finds no flush queued posts one; later events join that batch.
        queue_flush = !flush_queued_;
        flush_queued_ = true;
    }
    if (queue_flush) {
        application_.run_on_main([this] { flush(); });
    }
}

void EventHub::flush() {
    nlohmann::ordered_json batch = nlohmann::ordered_json::array();
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets scripts run without it, and an emit from then on queues a
        // new flush.
        std::swap(batch, pending_);
        flush_queued_ = false;
    }
    if (batch.empty()) {
        return;
    }
    const std::string script = dispatch_script(batch);
    for (Window* window : application_.windows()) {
        window->evaluate_script(script);
    }
}

} // namespace shell

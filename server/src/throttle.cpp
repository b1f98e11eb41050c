/*
 * Keeps two kinds of in-memory limits per key: a growing delay after failures, and a number of
 * events in a sliding window. Callers first ask with wait or allows, which count nothing, and
 * report with failed or record what happened. The time is passed in by the caller. Public methods
 * take the mutex, and the private helpers rely on it being held.
 */
#include "throttle.h"

#include <algorithm>

namespace sync_server {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

std::chrono::milliseconds FailureThrottle::wait(const std::string& key, SteadyTime now) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end() || found->second.blocked_until <= now) {
        return milliseconds(0);
    }
    return duration_cast<milliseconds>(found->second.blocked_until - now);
}

void FailureThrottle::failed(const std::string& key, SteadyTime now) {
    std::lock_guard lock(mutex_);
    // Runs before the entry is looked up, since erasing could leave the reference dangling.
    forget_old(now);
    Entry& entry = entries_[key];
    // Sweeps are rare, so an outdated entry may still be here and has to start again from zero.
    if (entry.failures > 0 && now - entry.last_failure >= policy_.forget_after) {
        entry = Entry{};
    }
    entry.failures += 1;
    entry.last_failure = now;
    int over = entry.failures - policy_.free_failures;
    if (over <= 0) {
        return;
    }
    // Doubling from the first delay; the shift stays small enough not to overflow.
    auto delay = policy_.first_delay * (1ll << std::min(over - 1, 30));
    // With a first delay of 2 s and a maximum of 60 s, the waits are 2, 4, 8, 16, 32 and then 60
    // s.
    entry.blocked_until = now + std::min<std::chrono::seconds>(delay, policy_.max_delay);
}

// Sweeps forgotten keys once the table has grown, so that attempts from ever
// new addresses or names do not pile up.
void FailureThrottle::forget_old(SteadyTime now) {
    sweep_when_grown(entries_, next_sweep_, [&](const auto& item) {
        return now - item.second.last_failure >= policy_.forget_after &&
               item.second.blocked_until <= now;
    });
}

// Times are in order, oldest first, so it can stop at the first one still inside the window.
void WindowLimit::drop_old(std::deque<SteadyTime>& times, SteadyTime now) const {
    while (!times.empty() && now - times.front() >= window_) {
        times.pop_front();
    }
}

bool WindowLimit::allows(const std::string& key, SteadyTime now) {
    std::lock_guard lock(mutex_);
    auto found = events_.find(key);
    if (found == events_.end()) {
        return count_ > 0;
    }
    drop_old(found->second, now);
    return found->second.size() < count_;
}

void WindowLimit::record(const std::string& key, SteadyTime now) {
    std::lock_guard lock(mutex_);
    // If the newest event has left the window, so have all older ones.
    sweep_when_grown(events_, next_sweep_, [&](const auto& item) {
        return item.second.empty() || now - item.second.back() >= window_;
    });
    auto& times = events_[key];
    drop_old(times, now);
    times.push_back(now);
}

} // namespace sync_server

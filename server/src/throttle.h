#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sync_server {

using SteadyTime = std::chrono::steady_clock::time_point;

// sweep_when_grown
//
// Erases the entries `stale` picks once `table` has grown to `next_sweep`,
// then lets it grow to twice what is left (at least 1024) before the next
// sweep, so that tables keyed by ever new clients stay bounded at a cost
// spread over the calls.
template <typename Table, typename Stale>
void sweep_when_grown(Table& table, std::size_t& next_sweep, Stale stale) {
    if (table.size() < next_sweep) {
        return;
    }
    std::erase_if(table, stale);
    next_sweep = std::max<std::size_t>(1024, table.size() * 2);
}

// FailureThrottle
//
// Holds back a key (a team, a client address) after failed attempts, so that
// invite codes cannot be guessed quickly: the first `free_failures` pass, each
// later one makes the key wait `first_delay`, twice as long as the wait
// before, up to `max_delay`. A key is forgotten `forget_after` its last
// failure. Safe to call from several threads.
class FailureThrottle {
  public:
    struct Policy {
        int free_failures;
        std::chrono::seconds first_delay;
        std::chrono::seconds max_delay;
        std::chrono::seconds forget_after;
    };

    explicit FailureThrottle(Policy policy) : policy_(policy) {}

    // wait
    //
    // How long `key` must still wait before its next attempt is checked; zero
    // when it may go now.
    std::chrono::milliseconds wait(const std::string& key, SteadyTime now);

    // failed
    //
    // Counts a failed attempt of `key`.
    void failed(const std::string& key, SteadyTime now);

  private:
    struct Entry {
        int failures = 0;
        SteadyTime last_failure;
        SteadyTime blocked_until;
    };

    void forget_old(SteadyTime now);

    Policy policy_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    size_t next_sweep_ = 1024;
};

// WindowLimit
//
// At most `count` events per key within any `window`, such as team creations
// per client address and hour. Safe to call from several threads.
class WindowLimit {
  public:
    WindowLimit(size_t count, std::chrono::seconds window) : count_(count), window_(window) {}

    // allows
    //
    // True when `key` may have one more event now.
    bool allows(const std::string& key, SteadyTime now);

    // record
    //
    // Counts an event of `key`.
    void record(const std::string& key, SteadyTime now);

  private:
    void drop_old(std::deque<SteadyTime>& times, SteadyTime now) const;

    size_t count_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<SteadyTime>> events_;
    size_t next_sweep_ = 1024;
};

} // namespace sync_server

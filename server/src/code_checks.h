#pragma once

#include "catalog.h"
#include "throttle.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace sync_server {

// CodeVerdict
//
// The outcome of one invite-code check.
enum class CodeVerdict { Match, Wrong, HeldBack };

// CodeCheck
//
// A verdict, and for HeldBack how long the caller must wait.
struct CodeCheck {
    CodeVerdict verdict;
    std::chrono::seconds retry_after{0};
};

// CodeChecks
//
// The invite-code check of every team request, held back after failed checks
// per client address and per team. An address that gave a team's right code
// within the last day is not held back by that team's failures, so guessing
// from elsewhere does not lock the members out. A missing team costs the same
// hashing as a wrong code, so the answer does not tell which it was.
// Safe to call from several threads.
class CodeChecks {
  public:
    // `free_failures_per_address`: wrong codes from one address before it is held back.
    explicit CodeChecks(int free_failures_per_address);

    // check
    //
    // The verdict on `code` for `team` from `client`; a failure of the index
    // is an error.
    support::Result<CodeCheck> check(Catalog& catalog, const std::string& team,
                                     const std::string& code, const std::string& client);

  private:
    bool proven(const std::string& team, const std::string& client, SteadyTime now);
    void prove(const std::string& team, const std::string& client, SteadyTime now);

    FailureThrottle per_address_;
    FailureThrottle per_team_;
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, SteadyTime> proven_;
    size_t next_sweep_ = 1024;
};

} // namespace sync_server

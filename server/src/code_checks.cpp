#include "code_checks.h"

#include "invite_code.h"

namespace sync_server {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// After the free failures each one doubles the wait, from 1 s to 15 minutes;
// a key is forgotten an hour after its last failure. A team allows more free
// failures than an address, as its members and any guessers share it.
constexpr seconds kFirstDelay{1};
constexpr seconds kMaxDelay{900};
constexpr hours kForgetAfter{1};
constexpr int kFreeFailuresPerTeam = 20;
constexpr hours kProvenFor{24};

} // namespace

CodeChecks::CodeChecks(int free_failures_per_address)
    : per_address_({free_failures_per_address, kFirstDelay, kMaxDelay, kForgetAfter}),
      per_team_({kFreeFailuresPerTeam, kFirstDelay, kMaxDelay, kForgetAfter}) {}

bool CodeChecks::proven(const std::string& team, const std::string& client, SteadyTime now) {
    std::lock_guard lock(mutex_);
    auto found = proven_.find({team, client});
    return found != proven_.end() && now - found->second < kProvenFor;
}

void CodeChecks::prove(const std::string& team, const std::string& client, SteadyTime now) {
    std::lock_guard lock(mutex_);
    sweep_when_grown(proven_, next_sweep_,
                     [&](const auto& item) { return now - item.second >= kProvenFor; });
    proven_[{team, client}] = now;
}

support::Result<CodeCheck> CodeChecks::check(Catalog& catalog, const std::string& team,
                                             const std::string& code, const std::string& client) {
    auto now = std::chrono::steady_clock::now();
    auto wait = per_address_.wait(client, now);
    if (!proven(team, client, now)) {
        wait = std::max(wait, per_team_.wait(team, now));
    }
    if (wait.count() > 0) {
        return CodeCheck{CodeVerdict::HeldBack, std::chrono::ceil<seconds>(wait)};
    }
    auto hash = catalog.code_hash(team);
    if (!hash) {
        return support::fail(hash.error());
    }
    if (team_code_matches(code, *hash)) {
        prove(team, client, now);
        return CodeCheck{CodeVerdict::Match};
    }
    per_address_.failed(client, now);
    per_team_.failed(team, now);
    return CodeCheck{CodeVerdict::Wrong};
}

} // namespace sync_server

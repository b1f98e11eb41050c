#pragma once

#include "common/result/result.h"

#include <optional>
#include <string>

namespace sync_server {

// init_invite_codes
//
// Prepares libsodium and the stand-in hash of `team_code_matches`; call once
// before the other functions.
support::Result<void> init_invite_codes();

// generate_invite_code
//
// A fresh random code of 12 characters from an alphabet of 31 without
// look-alikes: 59 bits, far beyond what throttled guessing reaches.
std::string generate_invite_code();

// hash_invite_code
//
// The code as a salted Argon2id hash string (salt and cost inside), fit to store.
support::Result<std::string> hash_invite_code(const std::string& code);

// invite_code_matches
//
// True when `code` is the one `stored_hash` was made from. The comparison
// inside libsodium takes the same time whatever the code.
bool invite_code_matches(const std::string& code, const std::string& stored_hash);

// team_code_matches
//
// `invite_code_matches` against a team's stored hash, or false when there is
// no team, after checking against a stand-in hash so that both take as long.
bool team_code_matches(const std::string& code, const std::optional<std::string>& stored_hash);

} // namespace sync_server

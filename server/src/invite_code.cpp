#include "invite_code.h"

#include <sodium.h>

namespace sync_server {
namespace {

// Every team request checks the code, so the cost is kept low enough for that;
// the salt still makes each stored hash unique.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 8u << 20;

constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";

// Made at start from a random code, with the same cost as every stored hash.
std::string stand_in_hash;

} // namespace

support::Result<void> init_invite_codes() {
    if (sodium_init() < 0) {
        return support::fail("libsodium could not be initialised");
    }
    auto hash = hash_invite_code(generate_invite_code());
    if (!hash) {
        return support::fail(hash.error());
    }
    stand_in_hash = *hash;
    return {};
}

std::string generate_invite_code() {
    std::string code;
    for (int i = 0; i < 12; ++i) {
        code += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    }
    return code;
}

support::Result<std::string> hash_invite_code(const std::string& code) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, code.data(), code.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return support::fail("out of memory while hashing an invite code");
    }
    return std::string(out);
}

bool invite_code_matches(const std::string& code, const std::string& stored_hash) {
    return crypto_pwhash_str_verify(stored_hash.c_str(), code.data(), code.size()) == 0;
}

bool team_code_matches(const std::string& code, const std::optional<std::string>& stored_hash) {
    bool matches = invite_code_matches(code, stored_hash.value_or(stand_in_hash));
    return matches && stored_hash.has_value();
}

} // namespace sync_server

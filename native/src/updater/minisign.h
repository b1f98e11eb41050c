#pragma once

#include "common/result/result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// minisign public keys and signatures (Ed25519), checked with libsodium.
namespace updater::minisign {

using KeyId = std::array<std::uint8_t, 8>;

// PublicKey
//
// The key id and the Ed25519 public key of a minisign key.
struct PublicKey {
    KeyId id{};
    std::array<std::uint8_t, 32> key{};
};

// Signature
//
// One signature file: the algorithm ("ED" signs the BLAKE2b-512 hash of the
// file, the legacy "Ed" the file itself), the id of the key that made it, the
// signature, the trusted comment and the signature over signature and comment.
struct Signature {
    bool prehashed = true;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

// public_key_from_setting
//
// The key from the base64 text of a two-line minisign public key file (how
// the build setting holds it).
support::Result<PublicKey> public_key_from_setting(std::string_view base64_of_file);

// parse_signature
//
// The four lines of a minisign signature file: untrusted comment, signature,
// trusted comment, global signature.
support::Result<Signature> parse_signature(std::string_view text);

// verify_file
//
// Checks that `key` signed the content of `path` and the trusted comment.
// Fails with a text saying which check failed.
support::Result<void> verify_file(const std::filesystem::path& path, const PublicKey& key,
                                  const Signature& signature);

// key_id_text
//
// The key id as minisign prints it (upper-case hex, most significant byte first).
std::string key_id_text(const KeyId& id);

} // namespace updater::minisign

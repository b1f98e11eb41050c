/*
 * Parses minisign public keys and signature files and checks a package against them with
 * libsodium. Parsing judges only the form; verify_file does the cryptography. It compares key ids,
 * verifies the package's signature, either over a BLAKE2b hash or over the whole content, and last
 * verifies the second signature, which binds the trusted comment to the first. Success needs all
 * three.
 */
#include "updater/minisign.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace updater::minisign {
namespace {

// The final space is part of both prefixes, so a comment line without it is refused and the
// comment's text starts right after it.
constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
    // sodium_init answers 0 on the first start, 1 when it already ran and -1 on failure, so only a
    // negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Decoded bytes are fewer than the characters, so a buffer of the text's size is enough until it
// is cut to `length`. No characters are ignored: a space or line break in the text makes it
// invalid.
support::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return support::fail("not valid base64");
    }
    bytes.resize(length);
    return bytes;
}

// The lines of `text` without their "\n" or "\r\n"; a final line break is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

// Reads errno, so it must be called before anything else can change it.
std::string os_error(std::string_view what, const std::filesystem::path& path) {
    return "cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// BLAKE2b-512 of the file, read in pieces.
support::Result<std::array<std::uint8_t, 64>> hash_file(int fd, const std::filesystem::path& path) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 64);
    // One 64 KiB buffer serves the whole file, so memory use does not grow with the package.
    std::vector<std::uint8_t> buffer(1 << 16);
    while (true) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before any byte arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return support::fail(os_error("read", path));
        }
        if (n == 0) {
            break;
        }
        crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(n));
    }
    std::array<std::uint8_t, 64> hash;
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

// The legacy form signs the whole content; it is mapped, not read into memory.
bool verify_whole(int fd, std::size_t size, const Signature& signature, const PublicKey& key) {
    // mmap refuses a length of zero, so an empty file is checked as an empty message without a
    // mapping.
    if (size == 0) {
        return crypto_sign_verify_detached(signature.signature.data(), nullptr, 0,
                                           key.key.data()) == 0;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // A failed mapping counts as an invalid signature, so the package is refused.
    if (mapped == MAP_FAILED) {
        return false;
    }
    bool valid = crypto_sign_verify_detached(signature.signature.data(),
                                             static_cast<const unsigned char*>(mapped), size,
                                             key.key.data()) == 0;
    munmap(mapped, size);
    return valid;
}

} // namespace

std::string key_id_text(const KeyId& id) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Stored little-endian; minisign prints it as a 64-bit number.
    for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
        text += digits[*byte >> 4];
        text += digits[*byte & 15];
    }
    return text;
}

// The setting is base64 of the entire key file, and the file's second line is base64 again, hence
// two decodings.
support::Result<PublicKey> public_key_from_setting(std::string_view base64_of_file) {
    auto invalid = [](std::string_view why) {
        return support::fail("invalid updater public key: " + std::string(why));
    };
    auto file = decode_base64(base64_of_file);
    if (!file) {
        return invalid("the setting is " + file.error());
    }
    std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
    auto lines = lines_of(text);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) {
        return invalid("expected the two lines of a minisign public key file");
    }
    auto key = decode_base64(lines[1]);
    // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the Ed25519 key, which
    // gives the offsets 0, 2 and 10 used below.
    if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd') {
        return invalid("the key line is not an Ed25519 minisign key");
    }
    PublicKey result;
    std::memcpy(result.id.data(), key->data() + 2, 8);
    std::memcpy(result.key.data(), key->data() + 10, 32);
    return result;
}

support::Result<Signature> parse_signature(std::string_view text) {
    auto invalid = [](std::string_view why) {
        return support::fail("invalid update signature: " + std::string(why));
    };
    auto lines = lines_of(text);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) ||
        !lines[2].starts_with(trusted_prefix)) {
        return invalid("expected the four lines of a minisign signature file");
    }
    auto signature = decode_base64(lines[1]);
    // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
    if (!signature || signature->size() != 74 || (*signature)[0] != 'E') {
        return invalid("the signature line is not a minisign signature");
    }
    Signature result;
    // The second letter tells what was signed: `D` the BLAKE2b-512 hash of the file, `d` the
    // file's content itself. verify_file takes its path from this flag.
    if ((*signature)[1] == 'D') {
        result.prehashed = true;
    } else if ((*signature)[1] == 'd') {
        result.prehashed = false;
    } else {
        return invalid("unknown signature algorithm");
    }
    std::memcpy(result.key_id.data(), signature->data() + 2, 8);
    std::memcpy(result.signature.data(), signature->data() + 10, 64);
    // Kept byte for byte after the prefix, because the global signature covers exactly this text.
    result.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64) {
        return invalid("the trusted comment's signature line is damaged");
    }
    std::memcpy(result.global_signature.data(), global->data(), 64);
    return result;
}

support::Result<void> verify_file(const std::filesystem::path& path, const PublicKey& key,
                                  const Signature& signature) {
    if (!sodium_ready()) {
        return support::fail("cannot verify the update: libsodium did not start");
    }
    // The id is only a label and proves nothing; comparing it first gives a clearer message than a
    // failed signature would.
    if (signature.key_id != key.id) {
        return support::fail("the update package is signed by another key (key id " +
                             key_id_text(signature.key_id) + ", expected " + key_id_text(key.id) +
                             ")");
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return support::fail(os_error("open", path));
    }
    bool valid = false;
    if (signature.prehashed) {
        auto hash = hash_file(fd, path);
        if (!hash) {
            close(fd);
            return support::fail(hash.error());
        }
        valid = crypto_sign_verify_detached(signature.signature.data(), hash->data(), hash->size(),
                                            key.key.data()) == 0;
    } else {
        struct stat info;
        if (fstat(fd, &info) != 0) {
            close(fd);
            return support::fail(os_error("read", path));
        }
        valid = verify_whole(fd, static_cast<std::size_t>(info.st_size), signature, key);
    }
    close(fd);
    if (!valid) {
        return support::fail("the update package does not match its signature");
    }
    // The global signature covers the 64 signature bytes followed directly by the trusted comment,
    // so a comment of 20 bytes makes a message of 84. Taking a valid comment from another
    // signature file therefore fails here. The untrusted comment is covered by neither signature.
    std::vector<std::uint8_t> signed_comment(signature.signature.begin(),
                                             signature.signature.end());
    signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                          signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(),
                                    signed_comment.size(), key.key.data()) != 0) {
        return support::fail("the update signature's trusted comment is not signed by the key");
    }
    return {};
}

} // namespace updater::minisign

#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sync_server {

// Options
//
// What the command line asks of the server. Sizes are in bytes.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::filesystem::path data;
    std::filesystem::path cert;
    std::filesystem::path key;
    bool insecure = false;
    std::vector<std::string> allowed_origins;
    std::uint64_t max_savegame_size = 1ull << 30;
    std::uint64_t max_mod_size = 8ull << 30;
    std::uint64_t max_team_storage = 32ull << 30;
    std::uint64_t team_creations_per_hour = 10;
    std::uint64_t code_failures_per_address = 5;
    std::vector<std::string> trusted_proxies;
    std::uint64_t max_connections = 256;
    std::uint64_t max_connections_per_address = 16;
    std::uint64_t header_timeout_seconds = 10;
};

// usage
//
// The help text printed for --help and after a bad command line.
std::string usage();

// parse_options
//
// Reads `--listen HOST:PORT`, `--data DIR`, `--cert FILE`, `--key FILE`,
// `--insecure`, `--allow-origin ORIGIN` and `--trusted-proxy ADDRESS` (both
// repeatable), and the limits (see `usage`), each a positive number. Fails with a readable text on
// an unknown or incomplete argument, and when the server would listen beyond loopback without TLS
// and without `--insecure`.
support::Result<Options> parse_options(const std::vector<std::string>& args);

// is_loopback_host
//
// True for "localhost", 127.0.0.0/8 and ::1.
bool is_loopback_host(const std::string& host);

} // namespace sync_server

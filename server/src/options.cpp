/*
 * Turns the command line into an Options value, or into one readable error. parse_options walks
 * the arguments once, handing addresses to parse_listen and numeric limits to count_of and
 * parse_count, each of which works on the same Options object. Checks that concern several flags
 * together, such as the one that keeps plain HTTP on loopback, run after the walk, so the order of
 * the flags does not matter to them.
 */
#include "options.h"

#include <arpa/inet.h>
#include <charconv>

namespace sync_server {
namespace {

using support::fail;
using support::Result;

// The app's embedded pages are served from this origin.
constexpr const char* kAppOrigin = "croplink://localhost";

// The whole text must be digits. "1G" stops from_chars before the end, "-5" and "+5" do not parse
// as unsigned, and a number beyond 64 bits sets ec. Zero parses but is refused too, so a limit
// cannot be switched off by passing 0.
Result<std::uint64_t> parse_count(const std::string& text, const std::string& flag) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) {
        return fail(flag + " needs a positive number, got \"" + text + "\"");
    }
    return value;
}

// The flags that take a positive number, and where each goes.
std::uint64_t* count_of(const std::string& flag, Options& options) {
    // Each flag is paired with a pointer to its member, so a new numeric flag needs a row here and
    // a line in usage, but no new branch in parse_options. The pointer returned leads into the
    // caller's options and is good only as long as that object lives.
    const std::pair<const char*, std::uint64_t Options::*> flags[] = {
        {"--max-savegame-size", &Options::max_savegame_size},
        {"--max-mod-size", &Options::max_mod_size},
        {"--max-team-storage", &Options::max_team_storage},
        {"--team-creations-per-hour", &Options::team_creations_per_hour},
        {"--code-failures-per-address", &Options::code_failures_per_address},
        {"--max-connections", &Options::max_connections},
        {"--max-connections-per-address", &Options::max_connections_per_address},
        {"--header-timeout", &Options::header_timeout_seconds},
    };
    for (const auto& [name, member] : flags) {
        if (flag == name) {
            return &(options.*member);
        }
    }
    // parse_options reads null as "not a numeric flag" and reports the argument as unknown.
    return nullptr;
}

// "HOST:PORT" or "[V6]:PORT"; port 0 picks a free one.
Result<void> parse_listen(const std::string& text, Options& options) {
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:8787"
    // splits into "[::1]" and "8787". A text such as ":8787", with no host, is refused.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return fail("--listen needs HOST:PORT, got \"" + text + "\"");
    }
    std::string host = text.substr(0, colon);
    // The brackets come off here because inet_pton, which is_loopback_host uses later, does not
    // accept them.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::string port_text = text.substr(colon + 1);
    // The port is parsed as a signed int, so "-1" reads as a number and is then caught by the
    // range check, as 70000 is. An empty port makes from_chars fail.
    int port = -1;
    auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc() || end != port_text.data() + port_text.size() || port < 0 ||
        port > 65535) {
        return fail("--listen needs a port from 0 to 65535, got \"" + port_text + "\"");
    }
    options.host = host;
    options.port = port;
    return {};
}

} // namespace

// The defaults in this text are written by hand, apart from the origin, and have to be changed
// together with the initializers in Options: "1 GiB" stands for 1ull << 30 there.
std::string usage() {
    return "usage: croplink-sync-server --data DIR [--listen HOST:PORT] [--cert FILE --key FILE]\n"
           "                            [--insecure] [--allow-origin ORIGIN]...\n"
           "                            [--max-savegame-size BYTES] [--max-mod-size BYTES]\n"
           "                            [--max-team-storage BYTES] [--team-creations-per-hour N]\n"
           "                            [--code-failures-per-address N]\n"
           "                            [--trusted-proxy ADDRESS]... [--max-connections N]\n"
           "                            [--max-connections-per-address N] [--header-timeout S]\n"
           "  --listen HOST:PORT   address to listen on (default 127.0.0.1:8787; port 0 picks "
           "one)\n"
           "  --data DIR           folder for the index and the archives (created when missing)\n"
           "  --cert, --key        PEM certificate and private key: serve HTTPS\n"
           "  --insecure           allow plain HTTP beyond loopback\n"
           "  --allow-origin       a browser origin allowed to call the server (default " +
           std::string(kAppOrigin) +
           ")\n"
           "  --max-savegame-size  largest savegame archive accepted (default 1 GiB)\n"
           "  --max-mod-size       largest mod archive accepted (default 8 GiB)\n"
           "  --max-team-storage   most bytes of archives a team may keep (default 32 GiB)\n"
           "  --team-creations-per-hour  teams one client address may create an hour "
           "(default 10)\n"
           "  --code-failures-per-address  wrong invite codes from one address before each "
           "further one doubles its wait (default 5)\n"
           "  --trusted-proxy ADDRESS    a proxy in front (nginx) whose X-Real-IP header names "
           "the client\n"
           "  --max-connections    connections served at once (default 256)\n"
           "  --max-connections-per-address  of those from one address, other than a trusted "
           "proxy (default 16)\n"
           "  --header-timeout SECONDS  time a request's headers may take to arrive "
           "(default 10)\n";
}

bool is_loopback_host(const std::string& host) {
    if (host == "localhost") {
        return true;
    }
    in_addr v4{};
    // inet_pton reads numeric addresses only and looks nothing up, so a host name other than
    // "localhost" counts as not loopback, whatever it resolves to.
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<Options> parse_options(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // This flag takes no value, so it is handled before the check below and may stand last on
        // the line.
        if (flag == "--insecure") {
            options.insecure = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            return fail(flag.rfind("--", 0) == 0 ? flag + " needs a value"
                                                 : "unknown argument \"" + flag + "\"");
        }
        // Steps over the value, so it is not read as a flag in the next round. A flag given twice
        // keeps its last value, except for the two that append to a list.
        const std::string& value = args[++i];
        if (flag == "--listen") {
            if (auto parsed = parse_listen(value, options); !parsed) {
                return fail(parsed.error());
            }
        } else if (flag == "--data") {
            options.data = value;
        } else if (flag == "--cert") {
            options.cert = value;
        } else if (flag == "--key") {
            options.key = value;
        } else if (flag == "--allow-origin") {
            options.allowed_origins.push_back(value);
        } else if (flag == "--trusted-proxy") {
            options.trusted_proxies.push_back(value);
        } else if (auto* count = count_of(flag, options)) {
            auto parsed = parse_count(value, flag);
            if (!parsed) {
                return fail(parsed.error());
            }
            *count = *parsed;
        } else {
            return fail("unknown argument \"" + flag + "\"");
        }
    }
    if (options.data.empty()) {
        return fail("--data DIR is required");
    }
    // One of the pair without the other is an error. From here on, testing cert alone tells
    // whether TLS is set up.
    if (options.cert.empty() != options.key.empty()) {
        return fail("--cert and --key go together");
    }
    if (options.cert.empty() && !options.insecure && !is_loopback_host(options.host)) {
        return fail("refusing plain HTTP on " + options.host +
                    ": give --cert and --key, or --insecure");
    }
    for (const auto& proxy : options.trusted_proxies) {
        // An in6_addr has room for 16 bytes, enough for the 4 that the IPv4 attempt writes as
        // well. Only the return value matters; the parsed address is dropped and the text is kept.
        in6_addr any{};
        if (inet_pton(AF_INET, proxy.c_str(), &any) != 1 &&
            inet_pton(AF_INET6, proxy.c_str(), &any) != 1) {
            return fail("--trusted-proxy needs an IP address, got \"" + proxy + "\"");
        }
    }
    // The app's origin is a fallback, not an addition: once --allow-origin is given, the app's
    // origin has to be listed as well if it is still wanted.
    if (options.allowed_origins.empty()) {
        options.allowed_origins.push_back(kAppOrigin);
    }
    return options;
}

} // namespace sync_server

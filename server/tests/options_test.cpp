/*
 * Runs parse_options on argument lists without starting a server. One test pins the defaults, one
 * goes through a table of lists to accept or refuse, and one sets limits and origins and reads
 * them back. The lists hold no program name, and the result is tested as a bool before its fields
 * are read.
 */
#include "options.h"

#include <gtest/gtest.h>

namespace {

using sync_server::parse_options;

TEST(Options, DefaultsMatchTheLocalRunCommand) {
    auto options = parse_options({"--listen", "127.0.0.1:8787", "--data", "/tmp/d"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->host, "127.0.0.1");
    EXPECT_EQ(options->port, 8787);
    EXPECT_EQ(options->data, "/tmp/d");
    EXPECT_EQ(options->allowed_origins, std::vector<std::string>{"croplink://localhost"});
    // 8ull << 30 is 8 * 2^30 = 8589934592 bytes, which needs more than 32 bits; the ull suffix
    // keeps the shift itself from overflowing an int.
    EXPECT_EQ(options->max_mod_size, 8ull << 30) << "mod archives may pass 1 GiB";
    EXPECT_GE(options->max_team_storage, options->max_mod_size) << "a team can keep a large mod";
    EXPECT_GT(options->max_connections, options->max_connections_per_address)
        << "one address cannot take every connection";
}

struct OptionCase {
    std::vector<std::string> args;
    bool accepted;
};

TEST(Options, RefusesWhatCannotBeServedSafely) {
    const OptionCase cases[] = {
        {{"--data", "d"}, true},
        {{"--listen", "localhost:0", "--data", "d"}, true},
        {{"--listen", "[::1]:9000", "--data", "d"}, true},
        {{"--listen", "127.8.9.10:9000", "--data", "d"}, true},
        {{"--listen", "0.0.0.0:8787", "--data", "d"}, false},
        {{"--listen", "192.168.1.4:8787", "--data", "d"}, false},
        {{"--listen", "[::]:8787", "--data", "d"}, false},
        {{"--listen", "0.0.0.0:8787", "--data", "d", "--insecure"}, true},
        {{"--listen", "0.0.0.0:8787", "--data", "d", "--cert", "c.pem", "--key", "k.pem"}, true},
        {{"--data", "d", "--cert", "c.pem"}, false},
        {{"--listen", "127.0.0.1", "--data", "d"}, false},
        {{"--listen", "127.0.0.1:70000", "--data", "d"}, false},
        {{"--listen", "127.0.0.1:80x", "--data", "d"}, false},
        {{"--listen", "127.0.0.1:8787"}, false},
        {{"--data"}, false},
        {{"--data", "d", "--max-mod-size", "0"}, false},
        {{"--data", "d", "--max-savegame-size", "12k"}, false},
        {{"--data", "d", "--verbose"}, false},
        {{"--data", "d", "extra"}, false},
        {{"--data", "d", "--trusted-proxy", "127.0.0.1", "--trusted-proxy", "::1"}, true},
        {{"--data", "d", "--trusted-proxy", "nginx.local"}, false},
        {{"--data", "d", "--max-team-storage", "0"}, false},
        {{"--data", "d", "--header-timeout", "-1"}, false},
        {{"--data", "d", "--max-connections-per-address"}, false},
    };
    for (const auto& c : cases) {
        auto options = parse_options(c.args);
        std::string line;
        // The rows have no label, so the joined arguments name the failing one.
        for (const auto& a : c.args) {
            line += a + " ";
        }
        EXPECT_EQ(options.ok(), c.accepted) << line << (options ? "" : options.error());
    }
}

TEST(Options, SizesAndOriginsAreTaken) {
    auto options = parse_options({"--data",
                                  "d",
                                  "--max-savegame-size",
                                  "1000",
                                  "--max-mod-size",
                                  "3000000000",
                                  "--allow-origin",
                                  "a://x",
                                  "--allow-origin",
                                  "http://b",
                                  "--max-team-storage",
                                  "5000",
                                  "--team-creations-per-hour",
                                  "2",
                                  "--code-failures-per-address",
                                  "7",
                                  "--max-connections",
                                  "9",
                                  "--max-connections-per-address",
                                  "3",
                                  "--header-timeout",
                                  "4"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->max_savegame_size, 1000u);
    EXPECT_EQ(options->max_mod_size, 3000000000u);
    // A repeated flag collects its values in the order given, and the default origin is gone once
    // one is given. The inner parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(options->allowed_origins, (std::vector<std::string>{"a://x", "http://b"}));
    // The six given values differ from one another, so a flag stored in another flag's field shows
    // up as a mismatch.
    const std::pair<std::uint64_t, std::uint64_t> limits[] = {
        {options->max_team_storage, 5000},         {options->team_creations_per_hour, 2},
        {options->code_failures_per_address, 7},   {options->max_connections, 9},
        {options->max_connections_per_address, 3}, {options->header_timeout_seconds, 4},
    };
    for (const auto& [taken, given] : limits) {
        EXPECT_EQ(taken, given);
    }
}

} // namespace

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
    EXPECT_EQ(options->max_mod_size, 8ull << 30) << "mod archives may pass 1 GiB";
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
    };
    for (const auto& c : cases) {
        auto options = parse_options(c.args);
        std::string line;
        for (const auto& a : c.args) {
            line += a + " ";
        }
        EXPECT_EQ(options.ok(), c.accepted) << line << (options ? "" : options.error());
    }
}

TEST(Options, SizesAndOriginsAreTaken) {
    auto options =
        parse_options({"--data", "d", "--max-savegame-size", "1000", "--max-mod-size", "3000000000",
                       "--allow-origin", "a://x", "--allow-origin", "http://b"});
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->max_savegame_size, 1000u);
    EXPECT_EQ(options->max_mod_size, 3000000000u);
    EXPECT_EQ(options->allowed_origins, (std::vector<std::string>{"a://x", "http://b"}));
}

} // namespace

/*
 * Feeds raw request targets to split_target and names to is_valid_team_name, with no server
 * involved. A good target becomes a list of decoded segments, and a bad one gives an error instead
 * of a cleaned-up path.
 */
#include "request_path.h"

#include <gtest/gtest.h>

namespace {

using sync_server::split_target;

TEST(RequestPath, SplitsAndDecodesOnce) {
    // Decoding happens once: %252e%252e becomes the literal text %2e%2e and not two dots. A plus
    // sign stays a plus, and the query is dropped.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"/", {}},
        {"/?x=1", {}},
        {"/_mods", {"_mods"}},
        {"/Farmers/savegames/savegame1.zip", {"Farmers", "savegames", "savegame1.zip"}},
        {"/My%20Team/savegames/savegame1.zip?t=1", {"My Team", "savegames", "savegame1.zip"}},
        {"/_mods/FS25%5FA.zip", {"_mods", "FS25_A.zip"}},
        {"/_mods/%252e%252e", {"_mods", "%2e%2e"}},
        {"/_mods/a+b.zip", {"_mods", "a+b.zip"}},
        {"/_mods/%C3%A4.zip", {"_mods", "\xC3\xA4.zip"}},
    };
    for (const auto& [target, segments] : cases) {
        auto split = split_target(target);
        ASSERT_TRUE(split) << target << ": " << split.error();
        EXPECT_EQ(*split, segments) << target;
    }
}

TEST(RequestPath, RefusesEscapesAndMalformedTargets) {
    // Dots, slashes, backslashes and control characters are refused in their escaped form too, so
    // the check must also cover the decoded text.
    for (const char* target :
         {"",      "x/y",    "*",      "/..",     "/a/../b", "/%2e%2e", "/%2E%2E/x",
          "/.",    "/a%2Fb", "/a%2fb", "/%2Fetc", "/a%5Cb",  "/a\\b",   "//a",
          "/a//b", "/a/",    "/%00",   "/a%0Ab",  "/%zz",    "/%4",     "/%"}) {
        EXPECT_FALSE(split_target(target)) << target;
    }
    // A segment may have 255 characters but not 256; the leading slash does not count.
    EXPECT_FALSE(split_target("/" + std::string(256, 'a')));
    EXPECT_TRUE(split_target("/" + std::string(255, 'a')));
}

TEST(RequestPath, TeamNamesTravelInHeadersAndPaths) {
    for (const char* name : {"Farmers", "My Team", "abc", "Team-1_(x)"}) {
        EXPECT_TRUE(sync_server::is_valid_team_name(name)) << name;
    }
    for (const char* name :
         {"a/b", " Farm", "Farm ", "50%", "a?b", "a#b", "\xC3\xA4rger", "tab\there", ".."}) {
        EXPECT_FALSE(sync_server::is_valid_team_name(name)) << name;
    }
    EXPECT_FALSE(sync_server::is_valid_team_name(std::string(65, 'a')));
}

} // namespace

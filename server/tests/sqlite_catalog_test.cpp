#include "sqlite_catalog.h"
#include "testing/server_process.h"

#include <gtest/gtest.h>

namespace {

using sync_server::SqliteCatalog;

constexpr std::int64_t kHour = 60 * 60 * 1000;
constexpr std::int64_t kTtl = 12 * kHour;

TEST(SqliteCatalog, PlayingEntriesExpireTwelveHoursAfterTheLastSet) {
    TempDir dir;
    auto catalog = SqliteCatalog::open(dir.path() / "index.sqlite3");
    ASSERT_TRUE(catalog) << catalog.error();
    auto& c = **catalog;
    const std::int64_t t0 = 1'800'000'000'000;
    ASSERT_TRUE(c.set_playing("Farmers", "Anna", true, t0));
    ASSERT_TRUE(c.set_playing("Farmers", "Bert", true, t0 + 6 * kHour));

    const std::pair<std::int64_t, std::vector<std::string>> cases[] = {
        {t0, {"Anna", "Bert"}},
        {t0 + kTtl - 1, {"Anna", "Bert"}},
        {t0 + kTtl, {"Bert"}},
        {t0 + 6 * kHour + kTtl, {}},
    };
    for (const auto& [now, names] : cases) {
        auto playing = c.playing("Farmers", now, kTtl);
        ASSERT_TRUE(playing) << playing.error();
        EXPECT_EQ(*playing, names) << "at t0+" << (now - t0) / kHour << "h";
    }

    ASSERT_TRUE(c.set_playing("Farmers", "Anna", true, t0 + 11 * kHour));
    EXPECT_EQ(*c.playing("Farmers", t0 + 20 * kHour, kTtl), std::vector<std::string>{"Anna"})
        << "a renewal restarts the twelve hours";
    EXPECT_TRUE(c.playing("Others", t0, kTtl)->empty());
}

} // namespace

/*
 * Exercises the catalog directly on a database in a fresh folder: who is playing, and how much a
 * team may store. Times and quotas are passed in as arguments, so hours of expiry and a full quota
 * are tested without waiting or writing archives.
 */
#include "sqlite_catalog.h"
#include "testing/server_process.h"

#include <gtest/gtest.h>

namespace {

using sync_server::SqliteCatalog;

// Times are in milliseconds: one hour is 3600000.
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

    // An entry counts while its age is below the limit. Anna, set at t0, is still there one
    // millisecond before twelve hours and gone at exactly twelve; Bert, set six hours later, goes
    // at eighteen.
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

    // At twenty hours Anna's renewed entry is nine hours old, while Bert's is fourteen and stays
    // out.
    ASSERT_TRUE(c.set_playing("Farmers", "Anna", true, t0 + 11 * kHour));
    EXPECT_EQ(*c.playing("Farmers", t0 + 20 * kHour, kTtl), std::vector<std::string>{"Anna"})
        << "a renewal restarts the twelve hours";
    EXPECT_TRUE(c.playing("Others", t0, kTtl)->empty());
}

struct QuotaPut {
    const char* label;
    sync_server::ObjectKind kind;
    const char* key;
    std::uint64_t size;
    bool stored;
    // The team's total after the put; a refused put must leave it as it was.
    std::uint64_t stored_after;
};

TEST(SqliteCatalog, PutsStayWithinTheTeamsQuota) {
    using sync_server::ObjectKind;
    TempDir dir;
    auto catalog = SqliteCatalog::open(dir.path() / "index.sqlite3");
    ASSERT_TRUE(catalog) << catalog.error();
    auto& c = **catalog;
    // With a quota of 1000: 600 + 400 fills it, so one more byte is refused. Replacing 600 with
    // 500 gives 900, then 101 would make 1001 and is refused, and 100 fits exactly.
    const QuotaPut puts[] = {
        {"first", ObjectKind::Savegame, "T/savegames/savegame1.zip", 600, true, 600},
        {"a mod beside it", ObjectKind::Mod, "_mods/A.zip", 400, true, 1000},
        {"nothing left", ObjectKind::Mod, "_mods/B.zip", 1, false, 1000},
        {"replacing frees the old size", ObjectKind::Savegame, "T/savegames/savegame1.zip", 500,
         true, 900},
        {"the same key of the other kind is another object", ObjectKind::Mod,
         "T/savegames/savegame1.zip", 101, false, 900},
        {"exactly full", ObjectKind::Mod, "_mods/B.zip", 100, true, 1000},
    };
    int blob = 0;
    for (const auto& p : puts) {
        sync_server::StoredObject object{p.key, "blob" + std::to_string(blob++), p.size, 0, "{}"};
        auto put = c.put_object("T", p.kind, object, 1000);
        ASSERT_TRUE(put) << put.error();
        // Going over the quota is a flag in a successful result, not an error.
        EXPECT_EQ(!put->over_quota, p.stored) << p.label;
        // No object has the key "none", so nothing is left out and the sum covers both kinds,
        // though a kind is passed.
        auto total = c.stored_bytes("T", ObjectKind::Mod, "none");
        ASSERT_TRUE(total);
        EXPECT_EQ(*total, p.stored_after) << p.label;
    }
    EXPECT_EQ(*c.stored_bytes("T", ObjectKind::Mod, "_mods/A.zip"), 600u)
        << "the object an upload would replace is left out";
    EXPECT_EQ(*c.stored_bytes("Other", ObjectKind::Mod, "none"), 0u);
    auto kept = c.find_object("T", ObjectKind::Savegame, "T/savegames/savegame1.zip");
    // The outer test is for a failed lookup, the inner one for an object that was not found.
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ((*kept)->size, 500u);
}

} // namespace

// What survives: restarts, a crash in the middle of an upload, and uploads racing for one key.
#include "testing/team_client.h"

#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Counts the entries directly in the folder, without descending. The iterator throws if the folder
// does not exist, so the server must have made it first.
size_t file_count(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Gives a null value when there is no answer or the status is not 200. The false argument makes
// broken JSON a discarded value instead of an exception.
json list(httplib::Client& cli, const char* path, const Team& team) {
    auto res = cli.Get(path, team.headers());
    return res && res->status == 200 ? json::parse(res->body, nullptr, false) : json();
}

// The marker in place of a body keeps a failed download apart from an archive that is really
// empty.
std::string download(httplib::Client& cli, const std::string& path, const Team& team) {
    auto res = cli.Get(path.c_str(), team.headers());
    return res && res->status == 200 ? res->body : std::string("<failed>");
}

class Durability : public LiveServer {
  protected:
    // The base class is constructed before this member, so its client is ready when the team is
    // created here.
    Team team = create_team(cli, "Farmers");
};

TEST_F(Durability, DataSurvivesARestart) {
    std::string savegame = pattern_bytes(100000, 1);
    std::string mod = pattern_bytes(50000, 2);
    ASSERT_EQ(cli.Put("/Farmers/savegames/savegame1.zip", team.headers(),
                      archive_items(savegame, "savegameInfo", R"({"id":"savegame1"})"))
                  ->status,
              200);
    ASSERT_EQ(cli.Put("/FS25_Example.zip", team.headers(),
                      archive_items(mod, "modInfo", R"({"modName":"FS25_Example"})"))
                  ->status,
              200);
    ASSERT_EQ(cli.Post("/_playerStatus", team.headers(), R"({"playing":true,"name":"Anna"})",
                       "application/json")
                  ->status,
              200);
    // Taken before the restart, so that the later list is compared with the server's own answer
    // and not with a copy written out here.
    json savegames = list(cli, "/", team);
    // No index entry names this file. The temporary stream closes at the end of the statement, so
    // the bytes are on disk before the restart.
    std::ofstream(data.path() / "objects" / "0123456789abcdef0123456789abcdef") << "stray";

    server.restart();
    auto again = server.client();
    auto joined = post_team_form(again, {{"teamId", "Farmers"}, {"inviteCode", team.code}});
    EXPECT_EQ(joined["status"], "success");
    EXPECT_EQ(list(again, "/", team), savegames);
    EXPECT_EQ(list(again, "/_mods", team).size(), 1u);
    EXPECT_EQ(list(again, "/_playerStatus", team), json({"Anna"}));
    // Compared inside EXPECT_TRUE, so a mismatch does not print 100000 bytes of archive.
    EXPECT_TRUE(download(again, "/Farmers/savegames/savegame1.zip", team) == savegame);
    // The mod was uploaded to the root path but is read back under /_mods.
    EXPECT_TRUE(download(again, "/_mods/FS25_Example.zip", team) == mod);
    // The savegame and the mod make two; the stray file would be the third.
    EXPECT_EQ(file_count(data.path() / "objects"), 2u) << "bytes no object names are swept";
}

// Sends a multipart upload by hand so the server can be killed part way.
TEST_F(Durability, ACrashDuringAnUploadLeavesThePreviousArchive) {
    const std::string key = "/Farmers/savegames/savegame1.zip";
    std::string first = pattern_bytes(10000, 1);
    ASSERT_EQ(
        cli.Put(key.c_str(), team.headers(), archive_items(first, "savegameInfo", "{}"))->status,
        200);

    const std::string boundary = "----croplinkboundary";
    const std::string head = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; "
                             "filename=\"blob\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    // The announced length is 64 MiB, so the server still expects most of the body when it is
    // killed.
    const size_t total = 64u << 20;
    const std::string chunk = pattern_bytes(64 << 10, 9);
    bool killed = false;
    auto res = cli.Put(
        key.c_str(), team.headers(), total,
        [&](size_t offset, size_t, httplib::DataSink& sink) {
            // The first call sends the part's header; the later ones send 64 KiB of content each.
            if (offset == 0) {
                return sink.write(head.data(), head.size());
            }
            // After the header and 256 chunks the offset is just past 16 MiB, and the next call
            // gets here. The flag keeps a second kill from happening.
            if (offset > (16u << 20) && !killed) {
                // Wait until the server has part of the archive on disk, then crash it.
                for (int i = 0; i < 1000 && file_count(data.path() / "tmp") == 0; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                EXPECT_EQ(file_count(data.path() / "tmp"), 1u);
                // SIGKILL cannot be caught, so the server gets no chance to tidy up its temporary
                // file.
                server.stop(SIGKILL);
                killed = true;
            }
            return sink.write(chunk.data(), chunk.size());
        },
        "multipart/form-data; boundary=" + boundary);
    ASSERT_TRUE(killed);
    EXPECT_FALSE(res && res->status == 200);

    server.restart();
    auto again = server.client();
    json savegames = list(again, "/", team);
    ASSERT_EQ(savegames.size(), 1u);
    EXPECT_EQ(savegames[0]["size"], first.size());
    EXPECT_TRUE(download(again, key, team) == first);
    // The half-written upload was in this folder before the kill, so an empty folder shows that
    // the restart removed it.
    EXPECT_EQ(file_count(data.path() / "tmp"), 0u);
    EXPECT_EQ(file_count(data.path() / "objects"), 1u);
}

TEST_F(Durability, RacingUploadsToOneKeyLeaveOneWholeArchive) {
    const std::string key = "/Farmers/savegames/savegame1.zip";
    std::vector<std::string> candidates;
    for (unsigned i = 0; i < 4; ++i) {
        // The lengths differ by 1000 bytes, from 2097152 up to 2100152, so the listed size alone
        // tells which upload won.
        candidates.push_back(pattern_bytes((2u << 20) + i * 1000, 10 + i));
    }
    // From the second round on, the uploads also race to replace an archive that is already
    // stored.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> uploads;
        std::vector<int> statuses(candidates.size(), -1);
        for (size_t i = 0; i < candidates.size(); ++i) {
            // The index is captured by value because the loop goes on changing it while the thread
            // runs. Each thread writes its own slot in statuses, so no lock is needed.
            uploads.emplace_back([&, i] {
                // A client per thread gives each upload its own connection; requests through a
                // shared one would wait for each other.
                auto cli = server.client();
                auto res = cli.Put(
                    key.c_str(), team.headers(),
                    archive_items(candidates[i], "savegameInfo", json({{"upload", i}}).dump()));
                statuses[i] = res ? res->status : -1;
            });
        }
        for (auto& t : uploads) {
            t.join();
        }
        // Losing the race is no error: all four uploads must be answered with 200.
        EXPECT_EQ(statuses, std::vector<int>(candidates.size(), 200));
        json savegames = list(cli, "/", team);
        ASSERT_EQ(savegames.size(), 1u);
        // Each upload put its own index into its info, so the listed info names the candidate
        // whose size and bytes must match.
        size_t winner = savegames[0]["savegameInfo"]["upload"].get<size_t>();
        ASSERT_LT(winner, candidates.size());
        EXPECT_EQ(savegames[0]["size"], candidates[winner].size());
        EXPECT_TRUE(download(cli, key, team) == candidates[winner])
            << "the stored bytes belong to the upload the index names";
        // The archives of the losers and of the round before must be gone by now.
        EXPECT_EQ(file_count(data.path() / "objects"), 1u);
    }
}

} // namespace

// The protocol over real HTTP on loopback against the real server executable.
#include "testing/team_client.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

using nlohmann::json;

// Adds a checked JSON read to LiveServer; the tests below reach the server through the inherited
// cli and look into its folder through data.
class Protocol : public LiveServer {
  protected:
    // Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value, so the caller runs on. With no response it gets a JSON null, whose size is 0; callers
    // therefore assert the list's size before they index it.
    json get_json(const std::string& path, const Team& team) {
        auto res = cli.Get(path.c_str(), team.headers());
        EXPECT_TRUE(res) << path;
        if (!res) {
            return nullptr;
        }
        EXPECT_EQ(res->status, 200) << path << " " << res->body;
        // The false turns exceptions off: a body that is not JSON yields a discarded value instead
        // of ending the test with a throw.
        return json::parse(res->body, nullptr, false);
    }
};

// Shown as it stands by the join form, which has no text of its own for it.
constexpr const char* kNonAsciiName =
    "Team names may use only ASCII characters: letters A to Z without accents, digits, "
    "blanks and punctuation";

struct TeamFormCase {
    const char* label;
    // A field left out and a field sent empty are different requests, and the table has rows for
    // both.
    std::vector<std::pair<std::string, std::string>> fields;
    const char* status;
    // Null means that the reply must have no reason field at all, not an empty one.
    const char* reason;
};

TEST_F(Protocol, TeamFormAnswersEachReason) {
    Team farmers = create_team(cli, "Farmers");
    ASSERT_EQ(farmers.code.size(), 12u);
    // This team stays on the server, and the join rows below rely on its name and code as they do
    // on those of Farmers.
    auto chosen =
        post_team_form(cli, {{"teamId", "Chosen"}, {"inviteCode", "secret"}, {"isCreate", "true"}});
    ASSERT_EQ(chosen["status"], "success");
    EXPECT_FALSE(chosen.contains("inviteCode")) << "a chosen code is not sent back";

    // A wrong code, another team's code and an unknown team share one reason, so the reply to a
    // join does not tell which part was wrong. On creation, a name that is taken and one with a
    // slash, a percent sign or a blank at its end share a reason too; only the non-ASCII name gets
    // a full sentence.
    const TeamFormCase cases[] = {
        {"name taken",
         {{"teamId", "Farmers"}, {"inviteCode", ""}, {"isCreate", "true"}},
         "error",
         "teamid_not_available"},
        {"short name",
         {{"teamId", "ab"}, {"inviteCode", ""}, {"isCreate", "true"}},
         "error",
         "teamId_or_inviteCode_too_short"},
        {"short code",
         {{"teamId", "Abcd"}, {"inviteCode", "xy"}, {"isCreate", "true"}},
         "error",
         "teamId_or_inviteCode_too_short"},
        {"no name", {{"inviteCode", ""}, {"isCreate", "true"}}, "error", "no_team_id"},
        {"empty name",
         {{"teamId", ""}, {"inviteCode", ""}, {"isCreate", "true"}},
         "error",
         "no_team_id"},
        {"slash in name",
         {{"teamId", "a/b/c"}, {"isCreate", "true"}},
         "error",
         "teamid_not_available"},
        {"blank at end",
         {{"teamId", "Farm "}, {"isCreate", "true"}},
         "error",
         "teamid_not_available"},
        {"percent in name",
         {{"teamId", "ab%41"}, {"isCreate", "true"}},
         "error",
         "teamid_not_available"},
        {"letters beyond ASCII",
         {{"teamId", "Bauernhöfe"}, {"isCreate", "true"}},
         "error",
         kNonAsciiName},
        {"join", {{"teamId", "Farmers"}, {"inviteCode", farmers.code}}, "success", nullptr},
        {"join chosen code", {{"teamId", "Chosen"}, {"inviteCode", "secret"}}, "success", nullptr},
        {"join wrong code",
         {{"teamId", "Farmers"}, {"inviteCode", farmers.code + "x"}},
         "error",
         "teamid_not_available_or_wrong_password"},
        {"join other team's code",
         {{"teamId", "Chosen"}, {"inviteCode", farmers.code}},
         "error",
         "teamid_not_available_or_wrong_password"},
        {"join unknown team",
         {{"teamId", "Nobody"}, {"inviteCode", "secret"}},
         "error",
         "teamid_not_available_or_wrong_password"},
        {"join without code",
         {{"teamId", "Farmers"}, {"inviteCode", ""}},
         "error",
         "no_teamId_or_inviteCode"},
        {"isCreate other than true joins",
         {{"teamId", "Farmers"}, {"inviteCode", farmers.code}, {"isCreate", "false"}},
         "success",
         nullptr},
    };
    for (const auto& c : cases) {
        auto reply = post_team_form(cli, c.fields);
        // value() turns a missing field into an empty string, and it returns a std::string, so the
        // comparison with the C string goes by content and not by pointer.
        EXPECT_EQ(reply.value("status", ""), c.status) << c.label << ": " << reply.dump();
        if (c.reason) {
            EXPECT_EQ(reply.value("reason", ""), c.reason) << c.label;
        } else {
            EXPECT_FALSE(reply.contains("reason")) << c.label;
        }
    }
}

TEST_F(Protocol, SavegameUploadListDownloadAndReplace) {
    Team team = create_team(cli, "Farmers");
    // The same text serves as the request path after a slash, as the path in the upload's reply
    // and as the key in the list.
    const std::string key = "Farmers/savegames/savegame1.zip";
    std::string first = pattern_bytes(300000, 1);
    auto put = cli.Put(("/" + key).c_str(), team.headers(),
                       archive_items(first, "savegameInfo", R"({"id":"savegame1","mods":2})"));
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    // The whole object is compared, so an extra field in the reply fails as well as a missing one.
    EXPECT_EQ(json::parse(put->body), json({{"status", "success"}, {"path", key}}));

    json list = get_json("/", team);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["key"], key);
    EXPECT_EQ(list[0]["size"], first.size());
    // The time must be in UTC with a closing Z and may have a fraction: 2025-01-02T03:04:05Z and
    // 2025-01-02T03:04:05.678Z match, while an offset such as +00:00 does not.
    EXPECT_TRUE(std::regex_match(list[0]["uploaded"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z)")))
        << list[0]["uploaded"];
    // The info was sent as text in a form field but must come back as a nested JSON object, not as
    // a quoted string.
    EXPECT_EQ(list[0]["savegameInfo"], json({{"id", "savegame1"}, {"mods", 2}}));

    auto got = cli.Get(("/" + key).c_str(), team.headers());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    // Comparing inside EXPECT_TRUE keeps 300000 raw bytes out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(got->body == first) << "downloaded bytes differ";

    // The new archive differs from the first in length, 1000 bytes against 300000, and in its
    // info, so a list entry that mixes old and new data is noticed.
    std::string second = pattern_bytes(1000, 2);
    put = cli.Put(("/" + key).c_str(), team.headers(),
                  archive_items(second, "savegameInfo", R"({"id":"savegame3","mods":0})"));
    ASSERT_TRUE(put);
    list = get_json("/", team);
    ASSERT_EQ(list.size(), 1u) << "the same key is replaced, not added";
    EXPECT_EQ(list[0]["size"], second.size());
    EXPECT_EQ(list[0]["savegameInfo"]["id"], "savegame3");
    got = cli.Get(("/" + key).c_str(), team.headers());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->body == second);
    // Counts the entries of the objects folder while the server still runs: two would mean that
    // the first archive's bytes outlived the replacement.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path() / "objects"),
                            std::filesystem::directory_iterator()),
              1)
        << "the replaced archive's bytes are deleted";

    auto missing = cli.Get("/Farmers/savegames/savegame9.zip", team.headers());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(Protocol, ModUploadListDownload) {
    Team team = create_team(cli, "Farmers");
    std::string bytes = pattern_bytes(200000, 3);
    const std::string info =
        R"({"modName":"FS25_Example","version":"1.0.0.0","filename":"FS25_Example.zip"})";
    // A mod is uploaded at the root, without the _mods prefix, yet it is listed and downloaded
    // under _mods/; the server adds that part of the key.
    auto put = cli.Put("/FS25_Example.zip", team.headers(), archive_items(bytes, "modInfo", info));
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    EXPECT_EQ(json::parse(put->body)["status"], "success");

    json list = get_json("/_mods", team);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["key"], "_mods/FS25_Example.zip");
    // Both sides are parsed JSON, so the order of the fields and the spacing do not matter.
    EXPECT_EQ(list[0]["modInfo"], json::parse(info));

    auto got = cli.Get("/_mods/FS25_Example.zip", team.headers());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_TRUE(got->body == bytes);
    auto missing = cli.Get("/_mods/FS25_Other.zip", team.headers());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// One upload form with the HTTP status and the reason it must be answered with.
struct UploadRefusal {
    const char* label;
    httplib::MultipartFormDataItems items;
    int status;
    const char* reason;
};

TEST(ProtocolLimits, BadUploadsAreRefusedAndStoreNothing) {
    // Declared before the server so that it is destroyed after it: the process has ended by the
    // time its folder is removed. The test starts its own server because it needs a limit of 1000
    // bytes.
    TempDir data;
    ServerProcess server(data.path(), {"--max-savegame-size", "1000"});
    auto cli = server.client();
    Team team = create_team(cli, "Farmers");
    // The info field must be present and hold a JSON object: broken text, an array and no field at
    // all give the same reason. The last archive has 1001 bytes, one over the limit, and gets 413
    // instead of 400.
    const UploadRefusal cases[] = {
        {"no file", {{"savegameInfo", "{}", "", ""}}, 400, "missing_file"},
        {"info not JSON", archive_items("zip", "savegameInfo", "{not json"), 400,
         "invalid_savegameInfo"},
        {"info not an object", archive_items("zip", "savegameInfo", "[1]"), 400,
         "invalid_savegameInfo"},
        {"info missing",
         {{"file", "zip", "blob", "application/octet-stream"}},
         400,
         "invalid_savegameInfo"},
        {"archive over the limit", archive_items(std::string(1001, 'x'), "savegameInfo", "{}"), 413,
         "too_large"},
    };
    for (const auto& c : cases) {
        auto res = cli.Put("/Farmers/savegames/savegame1.zip", team.headers(), c.items);
        ASSERT_TRUE(res) << c.label;
        EXPECT_EQ(res->status, c.status) << c.label;
        EXPECT_EQ(json::parse(res->body, nullptr, false).value("reason", ""), c.reason) << c.label;
    }
    auto raw =
        cli.Put("/Farmers/savegames/savegame1.zip", team.headers(), "zip", "application/zip");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->status, 400) << "an upload is a multipart form";

    // The limit counts the archive's bytes alone. The request is longer than 1000 bytes, since the
    // form's boundaries and the info field come on top, and must still pass.
    auto fits = cli.Put("/Farmers/savegames/savegame1.zip", team.headers(),
                        archive_items(std::string(1000, 'x'), "savegameInfo", "{}"));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->status, 200) << "an archive of exactly the limit fits";
    auto list = cli.Get("/", team.headers());
    ASSERT_TRUE(list);
    EXPECT_EQ(json::parse(list->body).size(), 1u);
    // Neither the refused uploads nor the stored one may leave a file behind here. is_empty throws
    // when the path does not exist, so the server must also have created the folder.
    EXPECT_TRUE(std::filesystem::is_empty(data.path() / "tmp"));
}

} // namespace

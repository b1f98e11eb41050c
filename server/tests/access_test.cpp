// Who may do what: invite codes on every team request, team isolation, path
// escapes, CORS, and what the server refuses before reading a body.
#include "testing/team_client.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Far more wrong codes than the throttle lets pass are sent here on purpose.
class Access : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // server starts and outlasts it.
    TempDir data;
    // The raised limit keeps the many wrong codes from one address from turning the expected 401
    // into 429.
    ServerProcess server{data.path(), {"--code-failures-per-address", "1000"}};
    httplib::Client cli = server.client();

    // Any method other than GET and PUT is sent as a POST with a valid player status, so a refusal
    // cannot be due to the body.
    httplib::Result send(const std::string& method, const std::string& path,
                         const httplib::Headers& headers) {
        if (method == "GET") {
            return cli.Get(path.c_str(), headers);
        }
        if (method == "PUT") {
            // The name of the info field has to suit the kind of archive, which is told from the
            // path.
            const char* info =
                path.find("savegames") != std::string::npos ? "savegameInfo" : "modInfo";
            return cli.Put(path.c_str(), headers, archive_items("zip bytes", info, "{}"));
        }
        httplib::Headers with_type = headers;
        with_type.emplace("content-type", "application/json");
        return cli.Post(path.c_str(), with_type, R"({"playing":true,"name":"Anna"})",
                        "application/json");
    }

    // Without a reply this gives null, and with a broken body a discarded value. Neither equals an
    // array, so the comparison in the test fails without an exception.
    json list(const std::string& path, const Team& team) {
        auto res = cli.Get(path.c_str(), team.headers());
        return res ? json::parse(res->body, nullptr, false) : json();
    }
};

// Sends 8 requests for each of 5 callers, 40 in all, and expects a 401 with an error body for
// each. Then it looks with the right code whether any of them left something behind.
TEST_F(Access, TeamRequestsNeedTheTeamsCode) {
    Team farmers = create_team(cli, "Farmers");
    Team other = create_team(cli, "Others");
    const std::pair<const char*, const char*> requests[] = {
        {"GET", "/"},
        {"GET", "/_mods"},
        {"GET", "/_playerStatus"},
        {"POST", "/_playerStatus"},
        {"PUT", "/Farmers/savegames/savegame1.zip"},
        {"PUT", "/FS25_Example.zip"},
        {"GET", "/Farmers/savegames/savegame1.zip"},
        {"GET", "/_mods/FS25_Example.zip"},
    };
    // The first two callers lack a header and are refused before a code is checked; the other
    // three send a complete pair and must fail on the code itself. Adding "0" to the real code
    // makes a wrong one that is nearly right.
    const std::pair<const char*, httplib::Headers> callers[] = {
        {"no headers", {}},
        {"team only", {{"teamId", "Farmers"}}},
        {"wrong code", {{"teamId", "Farmers"}, {"inviteCode", farmers.code + "0"}}},
        {"another team's code", {{"teamId", "Farmers"}, {"inviteCode", other.code}}},
        {"unknown team", {{"teamId", "Nobody"}, {"inviteCode", farmers.code}}},
    };
    for (const auto& [label, headers] : callers) {
        for (const auto& [method, path] : requests) {
            auto res = send(method, path, headers);
            // Stops the test when there was no reply at all, before the result is dereferenced.
            ASSERT_TRUE(res) << label << " " << method << " " << path;
            EXPECT_EQ(res->status, 401) << label << " " << method << " " << path;
            auto body = json::parse(res->body, nullptr, false);
            EXPECT_EQ(body.value("status", ""), "error") << label << " " << path;
        }
    }
    // The uploads and status posts above were refused, so the team's lists must still be empty.
    EXPECT_EQ(list("/", farmers), json::array());
    EXPECT_EQ(list("/_mods", farmers), json::array());
    EXPECT_EQ(list("/_playerStatus", farmers), json::array());
    // Looks at the disk as well, since a refused upload could leave its bytes there without
    // showing in a list.
    EXPECT_TRUE(std::filesystem::is_empty(data.path() / "objects"));
}

// A savegame path names its team, so another team gets 403. A mod path names none and is looked up
// among the caller's own mods, so the same situation gives 404.
TEST_F(Access, OtherTeamsKeysAreRefused) {
    Team farmers = create_team(cli, "Farmers");
    Team others = create_team(cli, "Others");
    // Both uploads must succeed first; otherwise the refusals below could simply mean that nothing
    // is there.
    for (const auto& [path, info] : {std::pair{"/Farmers/savegames/savegame1.zip", "savegameInfo"},
                                     std::pair{"/FS25_Example.zip", "modInfo"}}) {
        auto put = cli.Put(path, farmers.headers(), archive_items("farmers' bytes", info, "{}"));
        ASSERT_TRUE(put);
        ASSERT_EQ(put->status, 200) << path;
    }

    auto read = cli.Get("/Farmers/savegames/savegame1.zip", others.headers());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 403);
    // The other team's code is valid, so this is refused for the team in the path and not for the
    // login.
    auto write = cli.Put("/Farmers/savegames/savegame1.zip", others.headers(),
                         archive_items("overwritten", "savegameInfo", "{}"));
    ASSERT_TRUE(write);
    EXPECT_EQ(write->status, 403);
    auto mod = cli.Get("/_mods/FS25_Example.zip", others.headers());
    ASSERT_TRUE(mod);
    EXPECT_EQ(mod->status, 404) << "mods are kept per team";
    // Lists must not show another team's entries either.
    EXPECT_EQ(list("/", others), json::array());
    EXPECT_EQ(list("/_mods", others), json::array());

    // Reading the content back shows that the refused write changed nothing, which its status
    // alone would not prove.
    auto kept = cli.Get("/Farmers/savegames/savegame1.zip", farmers.headers());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, "farmers' bytes");
}

// Expects 400 for names that could lead out of a folder or are malformed, for reading and writing
// alike, and then checks that harmless escapes still work.
TEST_F(Access, PathEscapesAreRefused) {
    Team team = create_team(cli, "Farmers");
    // Stores a real mod, so that a target wrongly resolved to it would be answered with 200 and be
    // noticed.
    ASSERT_EQ(cli.Put("/FS25_Example.zip", team.headers(), archive_items("bytes", "modInfo", "{}"))
                  ->status,
              200);
    // Covers dot names, plain and encoded in either letter case, encoded and plain slashes and
    // backslashes, empty path segments, a trailing slash, a null byte, and percent signs not
    // followed by two hex digits.
    const char* targets[] = {
        "/Farmers/savegames/..",
        "/Farmers/savegames/%2e%2e",
        "/Farmers/savegames/%2E%2e",
        "/Farmers/savegames/.",
        "/_mods/..%2FFS25_Example.zip",
        "/_mods/x%2F..%2F..%2FFS25_Example.zip",
        "/_mods/a%2Fb.zip",
        "/_mods/a%2fb.zip",
        "/_mods/%2Fetc%2Fpasswd",
        "/_mods/a%5Cb.zip",
        "/_mods/a\\b.zip",
        "//etc/passwd",
        "/_mods//FS25_Example.zip",
        "/_mods/FS25_Example.zip/",
        "/Farmers/savegames/%00.zip",
        "/_mods/%zz",
        "/_mods/%2",
        "/%2e%2e/savegames/savegame1.zip",
    };
    for (const char* target : targets) {
        auto get = cli.Get(target, team.headers());
        ASSERT_TRUE(get) << target;
        EXPECT_EQ(get->status, 400) << "GET " << target;
        // The caller is a proper team with a proper body, which leaves the path as the reason for
        // the refusal.
        auto put = cli.Put(target, team.headers(), archive_items("evil", "modInfo", "{}"));
        ASSERT_TRUE(put) << target;
        EXPECT_EQ(put->status, 400) << "PUT " << target;
    }
    // Only the mod uploaded at the start may be listed; one more would mean that a refused PUT was
    // stored.
    EXPECT_EQ(list("/_mods", team).size(), 1u);

    // One decoding only: "%252e%252e" is the literal name "%2e%2e", which is no escape.
    auto literal = cli.Get("/_mods/%252e%252e", team.headers());
    ASSERT_TRUE(literal);
    // 404 and not 400: the name is accepted as an ordinary one, and no mod is called that.
    EXPECT_EQ(literal->status, 404);
    // "%5F" is an underscore, so this asks for the mod uploaded above.
    auto encoded = cli.Get("/_mods/FS25%5FExample.zip", team.headers());
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->status, 200) << "an escape of an ordinary character is decoded";
}

// Goes through both halves of CORS, the preflight and the actual request, for the app's origin and
// for a foreign one.
TEST_F(Access, CorsForTheAppOriginOnly) {
    Team team = create_team(cli, "Farmers");
    // A browser sends a preflight without the team headers and only names them, so it must be
    // answered without an invite code.
    httplib::Headers preflight = {{"Origin", "croplink://localhost"},
                                  {"Access-Control-Request-Method", "PUT"},
                                  {"Access-Control-Request-Headers", "teamid,invitecode,lang"}};
    auto res = cli.Options("/Farmers/savegames/savegame1.zip", preflight);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "croplink://localhost");
    // The methods and headers are searched for one by one, so the test does not depend on their
    // order or separators. The search does depend on letter case.
    std::string methods = res->get_header_value("Access-Control-Allow-Methods");
    for (const char* method : {"GET", "POST", "PUT"}) {
        EXPECT_NE(methods.find(method), std::string::npos) << method;
    }
    std::string headers = res->get_header_value("Access-Control-Allow-Headers");
    for (const char* header : {"teamId", "lang", "inviteCode", "content-type"}) {
        EXPECT_NE(headers.find(header), std::string::npos) << header;
    }

    // Without the allow header a browser does not send the real request, so both the status and
    // the missing header are checked.
    httplib::Headers foreign = {{"Origin", "https://evil.example"},
                                {"Access-Control-Request-Method", "PUT"}};
    auto refused = cli.Options("/", foreign);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin"));

    // Browsers want the allow header on the actual reply too, not only on the preflight.
    httplib::Headers from_app = team.headers();
    from_app.emplace("Origin", "croplink://localhost");
    auto listed = cli.Get("/", from_app);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->get_header_value("Access-Control-Allow-Origin"), "croplink://localhost");
    // Sends an origin but no team headers, so the reply is an error that still has to carry the
    // allow header.
    auto unauthorized = cli.Get("/", {{"Origin", "croplink://localhost"}});
    ASSERT_TRUE(unauthorized);
    EXPECT_EQ(unauthorized->status, 401);
    EXPECT_EQ(unauthorized->get_header_value("Access-Control-Allow-Origin"), "croplink://localhost")
        << "the page must be able to read a 401";
    // Here the code is right and only the origin is foreign. The status is left open; what counts
    // is that the missing header keeps the page from reading the reply.
    httplib::Headers from_elsewhere = team.headers();
    from_elsewhere.emplace("Origin", "https://evil.example");
    auto other = cli.Get("/", from_elsewhere);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
}

// Starts a server of its own because the fixture's one runs without this option.
TEST(AccessOrigins, ConfiguredOriginsReplaceTheDefault) {
    TempDir data;
    ServerProcess server(data.path(), {"--allow-origin", "http://localhost:5173"});
    auto cli = server.client();
    // The second pair is the origin the fixture's server accepts by default; naming another one
    // must switch it off.
    for (const auto& [origin, allowed] :
         {std::pair{"http://localhost:5173", true}, std::pair{"croplink://localhost", false}}) {
        auto res = cli.Options("/", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, allowed ? 204 : 403) << origin;
    }
}

// Each request carries valid team headers, so the three statuses come from the body, the method
// and the path, not from the login.
TEST_F(Access, BodiesAndMethodsOutsideTheProtocolAreRefused) {
    Team team = create_team(cli, "Farmers");
    // Built by hand, as the plain Get calls used elsewhere here send no body.
    httplib::Request get_with_body;
    get_with_body.method = "GET";
    get_with_body.path = "/";
    get_with_body.headers = team.headers();
    get_with_body.body = std::string(100000, 'x');
    get_with_body.set_header("Content-Length", "100000");
    auto res = cli.send(get_with_body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);

    // The path is one that GET and PUT accept, so 405 concerns the method alone.
    auto removed = cli.Delete("/Farmers/savegames/savegame1.zip", team.headers());
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 405);

    // "other" stands where "savegames" belongs. The team matches the caller's, so this is 404 and
    // not 403.
    auto unknown = cli.Get("/Farmers/other/savegame1.zip", team.headers());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

// Follows the status of one team through setting, repeating and clearing, with a second team to
// show that they are kept apart.
TEST_F(Access, PlayerStatusSetClearAndPerTeam) {
    Team farmers = create_team(cli, "Farmers");
    Team others = create_team(cli, "Others");
    // Answers -1 when there was no reply, which matches no expected status and so fails the check
    // without dereferencing an empty result.
    auto post = [&](const Team& team, const std::string& body) {
        auto res = cli.Post("/_playerStatus", team.headers(), body, "application/json");
        return res ? res->status : -1;
    };
    EXPECT_EQ(post(farmers, R"({"playing":true,"name":"Bert"})"), 200);
    EXPECT_EQ(post(farmers, R"({"playing":true,"name":"Anna"})"), 200);
    EXPECT_EQ(post(farmers, R"({"playing":true,"name":"Anna"})"), 200);
    // Anna was posted twice but is listed once, and the names come back in alphabetical order
    // although Bert was first.
    EXPECT_EQ(list("/_playerStatus", farmers), json({"Anna", "Bert"}));
    EXPECT_EQ(list("/_playerStatus", others), json::array());

    EXPECT_EQ(post(farmers, R"({"playing":false,"name":"Anna"})"), 200);
    EXPECT_EQ(list("/_playerStatus", farmers), json({"Bert"}));
    // Clearing a name that was never set is no error, so a client may repeat the request freely.
    EXPECT_EQ(post(farmers, R"({"playing":false,"name":"Nobody"})"), 200);

    // In order: no body, broken JSON, an array in place of an object, a missing `playing`, a
    // missing name, a `playing` that is text, an empty name and a name that is a number.
    for (const char* bad : {"", "{", "[]", R"({"name":"Anna"})", R"({"playing":true})",
                            R"({"playing":"yes","name":"Anna"})", R"({"playing":true,"name":""})",
                            R"({"playing":true,"name":7})"}) {
        EXPECT_EQ(post(farmers, bad), 400) << bad;
    }
    // None of the refused posts may have added or removed a player.
    EXPECT_EQ(list("/_playerStatus", farmers), json({"Bert"}));
}

} // namespace

// The nginx configuration of the deployment, on loopback with a self-signed
// certificate, in front of the real server: the protocol's journey through it.
#include "testing/nginx_process.h"
#include "testing/run_tool.h"
#include "testing/team_client.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using nlohmann::json;

// Replaces the one `from` in `text`; a config that no longer holds it exactly
// once is a test to update, not to pass.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    // A second match would leave it open which place to change. A failed check returns from this
    // function only, but the test is marked as failed all the same.
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class BehindNginx : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made =
            run_tool("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                     "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                     shell_quote((dir.path() / "key.pem").string()) + " -out " +
                     shell_quote(cert().string()) + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
        // Reads the deployment's own file, so that a change to it is tested here.
        std::ifstream in(CROPLINK_SERVER_DEPLOY_DIR "/nginx-croplink-sync.conf");
        std::stringstream site;
        site << in.rdbuf();
        std::string text = site.str();
        // A file that could not be opened also ends up as empty text and is caught here.
        ASSERT_FALSE(text.empty());
        port = free_loopback_port();
        // Port 443 usually needs special rights and may be taken, so nginx listens on a free
        // loopback port instead.
        replace_once(text, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;");
        // The real server has its own port for each run, and nginx has to forward to that one.
        replace_once(text, "server 127.0.0.1:8787;",
                     "server 127.0.0.1:" + std::to_string(server.port()) + ";");
        replace_once(text, "/etc/letsencrypt/live/sync.example.org/fullchain.pem", cert().string());
        replace_once(text, "/etc/letsencrypt/live/sync.example.org/privkey.pem",
                     (dir.path() / "key.pem").string());
        nginx = std::make_unique<NginxProcess>(dir.path() / "nginx", text, port);
        ASSERT_TRUE(nginx->ready()) << "nginx did not start; see " << (dir.path() / "nginx/logs");
    }

    std::filesystem::path cert() const { return dir.path() / "cert.pem"; }

    // A client that trusts the test's certificate only.
    std::unique_ptr<httplib::SSLClient> client() const {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        cli->set_ca_cert_path(cert().c_str());
        // With the test's certificate as the only authority, a request succeeds only if nginx
        // presents that certificate.
        cli->enable_server_certificate_verification(true);
        cli->set_read_timeout(30);
        return cli;
    }

    // Members are made in this order and destroyed in reverse: nginx stops before the server
    // behind it, and the folder that both use goes last.
    TempDir dir;
    ServerProcess server{dir.path() / "data",
                         {"--trusted-proxy", "127.0.0.1", "--team-creations-per-hour", "2"}};
    int port = 0;
    std::unique_ptr<NginxProcess> nginx;
};

TEST_F(BehindNginx, TheJourneyGoesThroughTls) {
    auto connection = client();
    auto& cli = *connection;
    auto form = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : fields) {
            items.push_back({name, value, "", ""});
        }
        auto res = cli.Post("/", items);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return one.
        EXPECT_TRUE(res) << httplib::to_string(res.error());
        return res ? json::parse(res->body, nullptr, false) : json();
    };
    auto created = form({{"teamId", "Farmers"}, {"inviteCode", ""}, {"isCreate", "true"}});
    ASSERT_EQ(created.value("status", ""), "success") << created.dump();
    // The server chooses the invite code, so it has to be taken from the answer before any request
    // with team headers.
    Team team{"Farmers", created.value("inviteCode", "")};
    EXPECT_EQ(form({{"teamId", "Farmers"}, {"inviteCode", team.code}}).value("status", ""),
              "success");

    // 3 MiB is more than the 1 MB that nginx accepts in a body by default, so the upload also
    // tests the limit set in the configuration.
    std::string savegame = pattern_bytes(3 << 20, 1);
    auto put = cli.Put("/Farmers/savegames/savegame1.zip", team.headers(),
                       archive_items(savegame, "savegameInfo", R"({"id":"savegame1","mods":0})"));
    ASSERT_TRUE(put);
    EXPECT_EQ(json::parse(put->body),
              json({{"status", "success"}, {"path", "Farmers/savegames/savegame1.zip"}}));
    auto list = cli.Get("/", team.headers());
    ASSERT_TRUE(list);
    EXPECT_EQ(json::parse(list->body)[0]["size"], savegame.size());
    auto got = cli.Get("/Farmers/savegames/savegame1.zip", team.headers());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->body == savegame) << "the archive came back changed";

    std::string mod = pattern_bytes(100000, 2);
    ASSERT_EQ(cli.Put("/FS25_Example.zip", team.headers(),
                      archive_items(mod, "modInfo", R"({"modName":"FS25_Example"})"))
                  ->status,
              200);
    auto mods = cli.Get("/_mods", team.headers());
    ASSERT_TRUE(mods);
    // The mod was put at the root path, but its key carries the _mods prefix, which the download
    // below uses.
    EXPECT_EQ(json::parse(mods->body)[0]["key"], "_mods/FS25_Example.zip");
    auto mod_got = cli.Get("/_mods/FS25_Example.zip", team.headers());
    ASSERT_TRUE(mod_got);
    EXPECT_TRUE(mod_got->body == mod);

    ASSERT_EQ(cli.Post("/_playerStatus", team.headers(), R"({"playing":true,"name":"Anna"})",
                       "application/json")
                  ->status,
              200);
    auto players = cli.Get("/_playerStatus", team.headers());
    ASSERT_TRUE(players);
    EXPECT_EQ(json::parse(players->body), json({"Anna"}));

    // The server's own refusal has to come through the proxy with its status unchanged.
    auto wrong = cli.Get("/", {{"teamId", "Farmers"}, {"inviteCode", team.code + "x"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    // A preflight carries no team headers, only their names, so it has to be answered without a
    // check of the code.
    auto preflight = cli.Options("/Farmers/savegames/savegame1.zip",
                                 {{"Origin", "croplink://localhost"},
                                  {"Access-Control-Request-Method", "PUT"},
                                  {"Access-Control-Request-Headers", "teamid,invitecode"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "croplink://localhost");
}

TEST_F(BehindNginx, AClientCannotPickItsOwnAddress) {
    // nginx overwrites X-Real-IP, so every creation counts for the one real address.
    auto connection = client();
    auto& cli = *connection;
    // Each request claims a new address. If the claims reached the server, each would be the first
    // creation from its address and Team3 would succeed; counted together, it is the third and
    // goes over the limit of two.
    for (const auto& [name, claimed, status] :
         {std::tuple{"Team1", "192.0.2.1", "success"}, std::tuple{"Team2", "192.0.2.2", "success"},
          std::tuple{"Team3", "192.0.2.3", "error"}}) {
        cli.set_default_headers({{"X-Real-IP", claimed}});
        httplib::MultipartFormDataItems items = {
            {"teamId", name, "", ""}, {"inviteCode", "", "", ""}, {"isCreate", "true", "", ""}};
        auto res = cli.Post("/", items);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(json::parse(res->body).value("status", ""), status) << name << " " << res->body;
    }
}

} // namespace

// HTTPS with --cert/--key, through the same routes.
#include "testing/run_tool.h"
#include "testing/server_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(Tls, ServesTheProtocolOverHttps) {
    TempDir dir;
    auto cert = dir.path() / "cert.pem";
    auto key = dir.path() / "key.pem";
    // The certificate is self-signed, and -nodes leaves the key without a passphrase. 2>&1 puts
    // openssl's error text into the output shown on failure.
    auto made =
        run_tool("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                 "-keyout " +
                 shell_quote(key.string()) + " -out " + shell_quote(cert.string()) + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;

    ServerProcess server(dir.path() / "data", {"--cert", cert.string(), "--key", key.string()});
    httplib::SSLClient cli("127.0.0.1", server.port());
    // No known authority signed the certificate, so the handshake would fail with verification on.
    cli.enable_server_certificate_verification(false);
    auto res = cli.Get("/");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    // The request carries no team headers. The 401 with a JSON body still shows that it passed
    // through TLS to the routes.
    EXPECT_EQ(res->status, 401);
    EXPECT_EQ(nlohmann::json::parse(res->body)["status"], "error");

    httplib::Client plain("127.0.0.1", server.port());
    EXPECT_FALSE(plain.Get("/")) << "no plain HTTP on the TLS port";
}

TEST(Tls, AMissingCertificateStopsTheStart) {
    TempDir dir;
    // Port 0 lets the system pick a free port, so a port in use can't cause the exit. The message
    // is searched for in stdout and stderr together.
    auto run = run_tool(shell_quote(CROPLINK_BIN_DIR "/croplink-sync-server") +
                        " --listen 127.0.0.1:0 --data " + shell_quote(dir.path().string()) +
                        " --cert /nonexistent.pem --key /nonexistent.key 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot load the certificate"), std::string::npos) << run.output;
}

} // namespace

#include "app/report.h"
#include "common/log/log.h"
#include "crash_report/client.h"
#include "crash_report/envelope.h"
#include "crash_report/fatal.h"
#include "crash_report/reporting.h"
#include "testing/envelope_sink.h"
#include "testing/identity.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

using namespace crash_report;
using nlohmann::json;

const std::string release = test_identity::release();

std::unique_ptr<Client> client_for(EnvelopeSink& sink, bool session = true) {
    ClientOptions options{parse_dsn(sink.dsn()).value(), release};
    options.auto_session = session;
    return std::make_unique<Client>(options);
}

TEST(CrashDsn, AddressesAndAuthentication) {
    struct Case {
        const char* dsn;
        const char* url;
    } cases[] = {
        {"https://abc@o1.ingest.example.io/123", "https://o1.ingest.example.io/api/123/envelope/"},
        {"http://abc:secret@127.0.0.1:9000/7", "http://127.0.0.1:9000/api/7/envelope/"},
        {"https://abc@example.com/sub/path/55/", "https://example.com/sub/path/api/55/envelope/"},
    };
    for (const auto& c : cases) {
        auto dsn = parse_dsn(c.dsn);
        ASSERT_TRUE(dsn) << c.dsn << ": " << dsn.error();
        EXPECT_EQ(dsn->envelope_url(), c.url);
        EXPECT_EQ(dsn->auth_header("x/1"),
                  "Sentry sentry_version=7, sentry_client=x/1, sentry_key=abc");
        EXPECT_EQ(dsn->text().find("secret"), std::string::npos) << c.dsn;
    }
}

TEST(CrashDsn, MalformedAddressesFailWithoutRepeatingTheKey) {
    for (const char* text :
         {"", "abc@example.com/1", "ftp://abc@example.com/1", "https://example.com/1",
          "https://abc@example.com", "https://abc@example.com/", "https://:s3cr3t@example.com/1"}) {
        auto dsn = parse_dsn(text);
        ASSERT_FALSE(dsn) << text;
        EXPECT_EQ(dsn.error().find("s3cr3t"), std::string::npos);
        EXPECT_EQ(dsn.error().find("abc"), std::string::npos);
    }
}

TEST(CrashEnvelope, ItemsCarryTheirExactLength) {
    Envelope envelope(Json{{"event_id", "e1"}});
    envelope.add_json("event", {{"message", "line one\nline two"}});
    envelope.add_attachment("minidump.dmp", "event.minidump", std::string("MD\nMP\0x", 7));
    auto parsed = parse_envelope(envelope.serialize());
    EXPECT_EQ(parsed.header["event_id"], "e1");
    ASSERT_EQ(parsed.items.size(), 2u);
    EXPECT_EQ(parsed.items[0].json()["message"], "line one\nline two");
    EXPECT_EQ(parsed.items[1].payload, std::string("MD\nMP\0x", 7));
    EXPECT_EQ(parsed.items[1].header["filename"], "minidump.dmp");
    EXPECT_EQ(parsed.items[1].header["attachment_type"], "event.minidump");
}

TEST(CrashClient, SessionStartsAtInitAndEndsAsExited) {
    EnvelopeSink sink;
    auto client = client_for(sink);
    auto started = sink.wait_for_item(
        is_item("session", [](const json& s) { return s["init"] == true && s["status"] == "ok"; }));
    ASSERT_FALSE(started.header.is_null()) << "no session start arrived";
    auto session = started.json();
    EXPECT_EQ(session["attrs"]["release"], release);
    EXPECT_EQ(session["attrs"]["environment"], "production");

    client->close();
    auto ended = sink.wait_for_item(is_item("session", [&](const json& s) {
        return s["sid"] == session["sid"] && s["status"] == "exited";
    }));
    EXPECT_FALSE(ended.header.is_null()) << "no session end arrived";
}

TEST(CrashClient, AuthenticatesWithThePublicKeyOnly) {
    EnvelopeSink sink;
    auto client = client_for(sink);
    client->capture_message(MessageLevel::Info, "hello");
    client->close();
    auto envelopes = sink.envelopes();
    ASSERT_FALSE(envelopes.empty());
    for (const auto& e : envelopes) {
        EXPECT_EQ(e.path, "/api/42/envelope/");
        EXPECT_NE(e.auth.find("sentry_key=publickey"), std::string::npos) << e.auth;
        EXPECT_EQ(e.auth.find("secretkey"), std::string::npos) << e.auth;
        EXPECT_EQ(e.header.dump().find("secretkey"), std::string::npos);
    }
}

TEST(CrashClient, ReportedErrorArrivesAsTheSameTextAsItsLogLine) {
    EnvelopeSink sink;
    auto client = client_for(sink, false);
    install_fatal_capture(*client);
    auto folder =
        std::filesystem::temp_directory_path() / ("croplink-crash-log-" + std::to_string(getpid()));
    ASSERT_TRUE(support::log::init({folder, "test.log", 50'000, false}));

    app::report(app::target_file_utils, "Error reading config file: ", "permission denied");
    app::report_missing(app::target_file_utils, "Savegame folder does not exist: ", "/nowhere");

    support::log::shutdown();
    remove_fatal_capture();
    client->close();
    std::ifstream log(folder / "test.log");
    std::string first_line;
    std::getline(log, first_line);
    std::filesystem::remove_all(folder);

    const std::string text = "Error reading config file: permission denied";
    EXPECT_TRUE(first_line.ends_with("[croplink_25_lib::file_utils][ERROR] " + text)) << first_line;
    std::vector<json> events;
    for (const auto& e : sink.envelopes()) {
        for (const auto& item : e.items) {
            if (item.type() == "event") {
                events.push_back(item.json());
            }
        }
    }
    ASSERT_EQ(events.size(), 1u) << "the missing-path text must not be reported";
    const auto& event = events[0];
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["message"]["formatted"], text);
    EXPECT_EQ(event["release"], release);
    EXPECT_EQ(event["environment"], "production");
    EXPECT_EQ(event["contexts"]["os"]["name"], "Linux");
    EXPECT_TRUE(event["contexts"]["device"].contains("arch"));
    EXPECT_FALSE(event["debug_meta"]["images"].empty());
    EXPECT_FALSE(event.contains("exception"));
    EXPECT_FALSE(event.contains("stacktrace"));
}

TEST(CrashClient, KeepsTheLatestHundredBreadcrumbs) {
    EnvelopeSink sink;
    auto client = client_for(sink, false);
    for (int i = 0; i < 105; ++i) {
        client->add_breadcrumb({{"message", "step " + std::to_string(i)}});
    }
    client->capture_message(MessageLevel::Warning, "after steps");
    auto event = sink.wait_for_item(is_item("event")).json();
    auto crumbs = event["breadcrumbs"]["values"];
    ASSERT_EQ(crumbs.size(), 100u);
    EXPECT_EQ(crumbs.front()["message"], "step 5");
    EXPECT_EQ(crumbs.back()["message"], "step 104");
    EXPECT_TRUE(crumbs.back().contains("timestamp"));
    EXPECT_EQ(event["level"], "warning");
}

TEST(CrashClient, TaskFailureIsReportedAsFatalWithItsStack) {
    EnvelopeSink sink;
    auto client = client_for(sink);
    install_fatal_capture(*client);
    try {
        throw std::out_of_range("no such savegame");
    } catch (...) {
        capture_exception(std::current_exception(), "task");
    }
    remove_fatal_capture();
    auto event = sink.wait_for_item(is_item("event")).json();
    ASSERT_TRUE(event.contains("exception"));
    auto exception = event["exception"]["values"][0];
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(exception["type"], "std::out_of_range");
    EXPECT_EQ(exception["value"], "no such savegame");
    EXPECT_EQ(exception["mechanism"]["handled"], false);
    EXPECT_FALSE(exception["stacktrace"]["frames"].empty());
    // The process lives on, so its session does too.
    client->close();
    auto ended =
        sink.wait_for_item(is_item("session", [](const json& s) { return s["status"] != "ok"; }));
    EXPECT_EQ(ended.json()["status"], "exited");
    EXPECT_EQ(ended.json()["errors"], 1);
}

// The inodes of the sockets this process holds open.
std::set<std::string> own_socket_inodes() {
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        auto target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.rfind("socket:[", 0) == 0) {
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    return inodes;
}

TEST(CrashReporting, WithoutDsnNothingStarts) {
    auto reporting = start_reporting("", release, {"croplink-25"});
    EXPECT_EQ(reporting, nullptr);
    auto inodes = own_socket_inodes();
    std::ifstream sockets("/proc/net/unix");
    std::string line;
    while (std::getline(sockets, line)) {
        std::istringstream fields(line);
        std::string field, inode;
        for (int i = 0; i < 7 && fields >> field; ++i) {
            inode = field;
        }
        if (inodes.count(inode) != 0) {
            EXPECT_EQ(line.find("croplink-crash-"), std::string::npos) << line;
        }
    }
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        std::string pids;
        std::getline(children, pids);
        EXPECT_TRUE(pids.empty()) << "child processes: " << pids;
    }
}

} // namespace

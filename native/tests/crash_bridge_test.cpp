#include "crash_report/client.h"
#include "shell/plugins/sentry.h"
#include "testing/envelope_sink.h"
#include "testing/identity.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;

// Calls one plugin command and gives its answer.
shell::PluginAnswer call(const shell::PluginRegistry& registry, const std::string& name,
                         Json args) {
    const shell::PluginCommand* command = registry.find(name);
    EXPECT_NE(command, nullptr) << name;
    std::optional<shell::PluginAnswer> answer;
    (*command)({"main", std::move(args)}, [&](shell::PluginAnswer a) { answer = std::move(a); });
    return std::move(answer).value();
}

struct Bridge {
    EnvelopeSink sink;
    crash_report::Client client{
        {crash_report::parse_dsn(sink.dsn()).value(), test_identity::release()}};
    shell::PluginRegistry registry;
    Bridge() { shell::add_sentry_plugin(registry, &client); }
};

TEST(CrashBridge, PageEnvelopeIsForwardedAsItCame) {
    Bridge bridge;
    std::string envelope = "{\"event_id\":\"0123456789abcdef0123456789abcdef\"}\n"
                           "{\"type\":\"event\",\"length\":33}\n"
                           "{\"message\":\"from the page\",\"x\":1}\n";
    auto answer = call(bridge.registry, "plugin:sentry|envelope", {{"envelope", envelope}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer.json(), Json(nullptr));
    auto item = bridge.sink.wait_for_item(is_item("event", [](const nlohmann::json& e) {
        return e.value("message", "") == "from the page";
    }));
    EXPECT_FALSE(item.header.is_null()) << "the page's envelope did not arrive";
}

TEST(CrashBridge, PageBreadcrumbRidesOnTheNextEvent) {
    Bridge bridge;
    auto answer = call(bridge.registry, "plugin:sentry|breadcrumb",
                       {{"breadcrumb", {{"category", "ui.click"}, {"message", "sync"}}}});
    ASSERT_TRUE(answer) << answer.error();
    bridge.client.capture_message(crash_report::MessageLevel::Error, "Error after click");
    auto event = bridge.sink.wait_for_item(is_item("event")).json();
    ASSERT_EQ(event["breadcrumbs"]["values"].size(), 1u);
    EXPECT_EQ(event["breadcrumbs"]["values"][0]["category"], "ui.click");
}

TEST(CrashBridge, MalformedCallsAreRejected) {
    Bridge bridge;
    struct Case {
        const char* command;
        Json args;
    } cases[] = {
        {"plugin:sentry|envelope", Json::object()},
        {"plugin:sentry|envelope", {{"envelope", "not an envelope\n{}"}}},
        {"plugin:sentry|envelope", {{"envelope", 5}}},
        {"plugin:sentry|breadcrumb", Json::object()},
        {"plugin:sentry|breadcrumb", {{"breadcrumb", "text"}}},
    };
    for (const auto& c : cases) {
        auto answer = call(bridge.registry, c.command, c.args);
        EXPECT_FALSE(answer) << c.command << " " << c.args.dump();
    }
}

TEST(CrashBridge, WithoutAClientCallsAnswerNull) {
    shell::PluginRegistry registry;
    shell::add_sentry_plugin(registry, nullptr);
    for (const char* command : {"plugin:sentry|envelope", "plugin:sentry|breadcrumb"}) {
        auto answer =
            call(registry, command, {{"envelope", "{}\n"}, {"breadcrumb", {{"message", "m"}}}});
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(*answer.json(), Json(nullptr));
    }
}

} // namespace

#include "desktop/app_context.h"
#include "desktop/context_thread.h"
#include "desktop/page_settings.h"
#include "desktop/second_instance.h"
#include "desktop/tray.h"
#include "desktop/window_event.h"
#include "platform/launch_at_login.h"
#include "testing/fake_shell.h"
#include "testing/temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pthread.h>

namespace {

namespace fs = std::filesystem;
using shell::ButtonState;
using shell::MouseButton;
using shell::TrayIconEventKind;

shell::WindowEvent moved(int x, int y) {
    return {shell::WindowEventKind::Moved, {x, y}, {}, false};
}

TEST(WindowRule, OnlyAVisibleWindowMovedBeyondBothStrictLimitsIsHidden) {
    struct Case {
        int x;
        int y;
        bool visible;
        bool hidden_after;
    } cases[] = {
        {-32000, -32000, true, true},   {-1961, -1081, true, true},  {-1960, -2000, true, false},
        {-2000, -1080, true, false},    {-1960, -1080, true, false}, {100, 100, true, false},
        {-32000, -32000, false, false},
    };
    for (const auto& c : cases) {
        FakeWindow window("main", c.visible);
        testing::internal::CaptureStdout();
        desktop::handle_window_event(window, moved(c.x, c.y));
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(window.visible, c.visible && !c.hidden_after) << c.x << "," << c.y;
        EXPECT_EQ(window.calls,
                  c.hidden_after ? std::vector<std::string>{"hide"} : std::vector<std::string>{})
            << c.x << "," << c.y;
        std::string position =
            "PhysicalPosition { x: " + std::to_string(c.x) + ", y: " + std::to_string(c.y) + " }";
        EXPECT_EQ(printed, "Event: Moved(" + position + ")\nposition " + position);
    }
}

TEST(WindowRule, OtherEventsArePrintedAndChangeNothing) {
    FakeWindow window("main");
    testing::internal::CaptureStdout();
    desktop::handle_window_event(window, {shell::WindowEventKind::Focused, {}, {}, true});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Event: Focused(true)\n");
    EXPECT_TRUE(window.calls.empty());
}

TEST(TrayRule, OnlyTheReleaseOfALeftClickBringsTheWindowBack) {
    struct Case {
        TrayIconEventKind kind;
        MouseButton button;
        ButtonState state;
        bool restores;
    } cases[] = {
        {TrayIconEventKind::Click, MouseButton::Left, ButtonState::Up, true},
        {TrayIconEventKind::Click, MouseButton::Left, ButtonState::Down, false},
        {TrayIconEventKind::Click, MouseButton::Right, ButtonState::Up, false},
        {TrayIconEventKind::Click, MouseButton::Middle, ButtonState::Up, false},
        {TrayIconEventKind::DoubleClick, MouseButton::Left, ButtonState::Up, false},
        {TrayIconEventKind::Move, MouseButton::Left, ButtonState::Up, false},
        {TrayIconEventKind::Enter, MouseButton::Left, ButtonState::Up, false},
        {TrayIconEventKind::Leave, MouseButton::Left, ButtonState::Up, false},
    };
    for (const auto& c : cases) {
        FakeApplication app;
        FakeWindow& window = app.add_window("main", false);
        desktop::handle_tray_icon_event(app, {c.kind, c.button, c.state});
        const std::vector<std::string> restored{"show", "unminimize", "set_focus"};
        EXPECT_EQ(window.calls, c.restores ? restored : std::vector<std::string>{});
        EXPECT_EQ(window.visible, c.restores);
    }
    FakeApplication no_window;
    desktop::handle_tray_icon_event(no_window,
                                    {TrayIconEventKind::Click, MouseButton::Left, ButtonState::Up});
}

TEST(TrayRule, QuitRequestsExitCode666AndOtherItemsNothing) {
    FakeApplication app;
    desktop::handle_tray_menu_event(app, "show");
    desktop::handle_tray_menu_event(app, "Quit");
    EXPECT_TRUE(app.exit_requests.empty());
    desktop::handle_tray_menu_event(app, "quit");
    EXPECT_EQ(app.exit_requests, (std::vector<std::optional<int>>{666}));
}

TEST(TrayRule, SetupNeedsTheDefaultIcon) {
    FakeApplication app;
    auto missing = desktop::setup_tray(app, std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("error encountered during setup hook: "));
    EXPECT_TRUE(desktop::setup_tray(app, shell::Icon{1, 1, {0, 0, 0, 0}}));
}

TEST(SecondInstance, FocusesTheMainWindowWithoutShowingIt) {
    FakeApplication app;
    FakeWindow& window = app.add_window("main", false);
    desktop::handle_second_instance(app, {"croplink-25"}, "/");
    EXPECT_EQ(window.calls, std::vector<std::string>{"set_focus"});
    EXPECT_FALSE(window.visible);
}

TEST(SecondInstanceDeathTest, WithoutTheMainWindowItIsFatal) {
    FakeApplication app;
    EXPECT_DEATH(desktop::handle_second_instance(app, {}, ""), "no main window");
}

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    char name[16] = {};
    desktop::run_on_context_thread([&]() -> support::Result<void> {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        return {};
    });
    EXPECT_GE(stack, desktop::context_stack_size);
    EXPECT_STREQ(name, "gen-app-context");
}

TEST(ContextThreadDeathTest, AFailedBuildExitsWith101) {
    EXPECT_EXIT(desktop::run_on_context_thread(
                    []() -> support::Result<void> { return support::fail("bad version"); }),
                testing::ExitedWithCode(101), "failed to create the generated application context");
}

TEST(LaunchAtLogin, EnableWritesAnAutostartEntryAndDisableRemovesIt) {
    TempHome home;
    fs::path entry = home.config() / "autostart" / "de.croplink-25.app.desktop";
    EXPECT_FALSE(platform::launch_at_login_enabled());
    ASSERT_TRUE(platform::enable_launch_at_login());
    EXPECT_TRUE(platform::launch_at_login_enabled());
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\"\n"),
              std::string::npos);
    ASSERT_TRUE(platform::disable_launch_at_login());
    EXPECT_FALSE(platform::launch_at_login_enabled());
    EXPECT_TRUE(platform::disable_launch_at_login()) << "disabling twice is fine";
}

// The settings object of the page's settings script, as the page reads it.
nlohmann::json handed_settings(const std::string& script) {
    const std::string start = "Object.freeze(";
    auto begin = script.find(start);
    auto end = script.rfind("), writable: false");
    if (begin == std::string::npos || end == std::string::npos) {
        return nullptr;
    }
    begin += start.size();
    return nlohmann::json::parse(script.substr(begin, end - begin), nullptr, false);
}

class PageSettings : public testing::Test {
  protected:
    static constexpr const char* names[] = {"CROPLINK_SYNC_SERVER_URL",
                                            "CROPLINK_ANALYTICS_SCRIPT_URL",
                                            "CROPLINK_ANALYTICS_SITE_ID", "CROPLINK_DONATION_URL"};
    void SetUp() override {
        for (const char* name : names) {
            unsetenv(name);
        }
    }
    void TearDown() override { SetUp(); }
};

TEST_F(PageSettings, BuildSettingsUnlessTheEnvironmentSaysOtherwise) {
    const nlohmann::json defaults = {{"syncServerUrl", "http://127.0.0.1:8787"},
                                     {"analyticsScriptUrl", ""},
                                     {"analyticsSiteId", ""},
                                     {"donationUrl", ""}};
    auto with = [&](const nlohmann::json& changes) {
        nlohmann::json settings = defaults;
        settings.update(changes);
        return settings;
    };
    const char* sneaky = "https://x.example/\"');</script><script>alert(1)//";
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, const char*>> env;
        nlohmann::json expected;
    } cases[] = {
        {"build defaults", {}, defaults},
        {"every override",
         {{"CROPLINK_SYNC_SERVER_URL", "http://127.0.0.1:41234"},
          {"CROPLINK_ANALYTICS_SCRIPT_URL", "https://stats.example.org/script.js"},
          {"CROPLINK_ANALYTICS_SITE_ID", "4e1d2c8a-0b7f-4f4e-9a53-2d8f0c6b1a11"},
          {"CROPLINK_DONATION_URL", "https://ko-fi.com/croplink"}},
         {{"syncServerUrl", "http://127.0.0.1:41234"},
          {"analyticsScriptUrl", "https://stats.example.org/script.js"},
          {"analyticsSiteId", "4e1d2c8a-0b7f-4f4e-9a53-2d8f0c6b1a11"},
          {"donationUrl", "https://ko-fi.com/croplink"}}},
        {"an empty variable keeps the build setting", {{"CROPLINK_SYNC_SERVER_URL", ""}}, defaults},
        {"quotes and script ends stay inside the text",
         {{"CROPLINK_DONATION_URL", sneaky}},
         with({{"donationUrl", sneaky}})},
    };
    for (const auto& c : cases) {
        SetUp();
        for (auto [name, value] : c.env) {
            setenv(name, value, 1);
        }
        std::string script = desktop::page_settings_script();
        EXPECT_TRUE(script.starts_with("Object.defineProperty(window, '__CROPLINK_SETTINGS__', "))
            << c.label;
        EXPECT_EQ(handed_settings(script), c.expected) << c.label << ": " << script;
    }
}

TEST_F(PageSettings, TheEmbeddedPageLoadsThemFromItsOwnOrigin) {
    setenv("CROPLINK_SYNC_SERVER_URL", "http://127.0.0.1:5555", 1);
    auto context = desktop::application_context();
    ASSERT_TRUE(context) << context.error();
    auto served = context->assets(desktop::page_settings_path);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->media_type, "application/javascript; charset=utf-8");
    std::string script(served->body.begin(), served->body.end());
    EXPECT_EQ(handed_settings(script)["syncServerUrl"], "http://127.0.0.1:5555");
    auto page = context->assets("/index.html");
    ASSERT_TRUE(page);
    std::string html(page->body.begin(), page->body.end());
    auto settings_tag = html.find("<script src=\"/__croplink/settings.js\"></script>");
    ASSERT_NE(settings_tag, std::string::npos) << "the page loads its settings";
    EXPECT_LT(settings_tag, html.find("<script", settings_tag + 1))
        << "before any script of its own";
}

} // namespace

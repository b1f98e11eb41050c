// The Windows process code, run under Wine (its tasklist prints nothing, so the
// lookup is tested through the output parsing in platform_process_test).
#include "platform/process.h"
#include "platform/windows_command_line.h"
#include "testing/temp_home.h"

#include <gtest/gtest.h>

// shellapi.h needs the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace {

namespace fs = std::filesystem;

std::vector<std::string> split_by_windows(const std::string& line) {
    std::wstring wide(line.begin(), line.end()); // the cases are ASCII
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::wstring arg = argv[i];
        out.emplace_back(arg.begin(), arg.end());
    }
    LocalFree(argv);
    return out;
}

TEST(WindowsCommandLine, WindowsSplitsItBackIntoTheArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"tasklist", "/FI", "IMAGENAME eq FarmingSimulator2025Game.exe"},
        {R"(C:\Program Files (x86)\Farming Simulator 2025\FarmingSimulator2025.exe)"},
        {"p", ""},
        {"p", "a\tb", "c d"},
        {"p", R"(say "hi")"},
        {"p", R"(a\\"b)"},
        {"p", R"(C:\dir\)", R"(C:\my dir\)"},
    };
    for (const auto& args : cases) {
        std::vector<std::string_view> arguments(args.begin() + 1, args.end());
        auto line = platform::windows_command_line(args[0], arguments);
        EXPECT_EQ(split_by_windows(line), args) << line;
    }
}

TEST(StartDetached, StartsAProgramAndFailsForAMissingOne) {
    TempHome home;
    auto probe = fs::path(CROPLINK_BIN_DIR) / "crash_exit_probe.exe";
    auto started = platform::start_detached(probe);
    EXPECT_TRUE(started) << started.error();

    auto missing = platform::start_detached(home.path() / "missing.exe");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
}

TEST(CurrentExecutable, IsThisTestProgram) {
    auto self = platform::current_executable();
    ASSERT_TRUE(self) << self.error();
    EXPECT_EQ(self->filename(), "windows_process_test.exe");
    EXPECT_TRUE(fs::exists(*self));
}

// Under Wine the user is the one of the prefix, a local account like any.
TEST(CurrentUser, IsTheSecurityIdentifierOfALocalUser) {
    auto user = platform::current_user();
    EXPECT_TRUE(user.starts_with("S-1-5-21-")) << user;
    EXPECT_EQ(platform::current_user(), user);
}

} // namespace

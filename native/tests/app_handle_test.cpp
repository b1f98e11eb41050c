/*
 * Checks how a text and a base folder become a path, how paths are quoted for messages, and where
 * failure texts end up. The path tests take their expected results from the same `TempHome` that
 * the handle is built from, and where the environment matters they build the handle after changing
 * it. The failure tests read the log from captured standard output; one of them also installs a
 * message sink, which must be taken out again before its local variables go away.
 */
#include "app/app_handle.h"
#include "app/report.h"
#include "common/text/utf8_path.h"
#include "crash_report/capture.h"
#include "testing/temp_home.h"
#include "testing/windows_skip.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using app::BaseDirectory;
namespace fs = std::filesystem;

app::AppHandle handle(const TempHome& home) {
    return app::AppHandle(home.folders(), nullptr);
}

#ifdef _WIN32
constexpr const char* absolute_folder = R"(D:\games\savegame2)";
#else
constexpr const char* absolute_folder = "/srv/games/savegame2";
#endif

// Covers both sides of the join rule in one table. The row with the empty path expects the base
// with an empty last element, because path comparison goes element by element and `documents / ""`
// differs from `documents`.
TEST(PathResolution, RelativePathsJoinTheirBaseAndAbsoluteOnesReplaceIt) {
    TempHome home;
    auto app = handle(home);
    struct Case {
        const char* path;
        BaseDirectory base;
        fs::path expected;
    } cases[] = {
        {"My Games/FarmingSimulator2025", BaseDirectory::Document,
         home.documents() / "My Games/FarmingSimulator2025"},
        {"config.json", BaseDirectory::Config, home.config() / "config.json"},
        {"savegame1.zip", BaseDirectory::AppLocalData, home.app_local_data() / "savegame1.zip"},
        {absolute_folder, BaseDirectory::Document, absolute_folder},
        {"", BaseDirectory::Document, home.documents() / ""},
    };
    // ASSERT_TRUE stops the test before a failed result is dereferenced; the path is added to the
    // message to show which row failed.
    for (const auto& c : cases) {
        auto resolved = app.resolve(c.path, c.base);
        ASSERT_TRUE(resolved) << c.path;
        EXPECT_EQ(*resolved, c.expected) << c.path;
    }
    EXPECT_FALSE(fs::exists(home.documents())) << "resolution must not create folders";
}

TEST(PathResolution, XdgVariablesAndUserDirsAreHonoured) {
    SKIP_ON_WINDOWS("the XDG variables are the Linux folder mapping");
    TempHome home;
    // An output stream does not create missing folders, so the config folder has to exist before
    // the file is written into it.
    fs::create_directories(home.config());
    // The comment and the desktop entry stand before the documents entry, so the reader has to
    // pass over lines it does not need, and it must replace $HOME with the temporary home.
    std::ofstream(home.config() / "user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(*handle(home).resolve("a", BaseDirectory::Document), home.path() / "Dokumente/a");

    // Moving XDG_CONFIG_HOME to "cfg" also leaves the file written above behind, so the documents
    // folder now has to come from XDG_DOCUMENTS_DIR.
    setenv("XDG_CONFIG_HOME", (home.path() / "cfg").string().c_str(), 1);
    setenv("XDG_DATA_HOME", (home.path() / "data").string().c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home.path() / "docs").string().c_str(), 1);
    auto app = handle(home);
    EXPECT_EQ(*app.resolve("config.json", BaseDirectory::Config), home.path() / "cfg/config.json");
    // The data folder gets the application's own subfolder, while the config path above is
    // expected directly under its base.
    EXPECT_EQ(*app.resolve("x", BaseDirectory::AppLocalData),
              home.path() / "data/de.croplink-25.app/x");
    EXPECT_EQ(*app.resolve("y", BaseDirectory::Document), home.path() / "docs/y");
}

// Texts are UTF-8; on Windows a path made from their bytes as they stand
// would read them in the ANSI code page and name another file.
TEST(PathResolution, NonAsciiNamesNameTheFileTheTextSays) {
    TempHome home;
    auto app = handle(home);
    // The names contain UTF-8 sequences of two, three and four bytes. The second one also has a
    // folder part, which is why the parent folders are created first.
    for (const char* name : {"Spielst\xC3\xA4nde", "\xC3\x9F\xE2\x82\xAC/\xF0\x9F\x9A\x9C.xml"}) {
        auto resolved = app.resolve(name, BaseDirectory::Document);
        ASSERT_TRUE(resolved) << name;
        fs::create_directories(resolved->parent_path());
        std::ofstream(*resolved) << "x";
        // generic_u8string gives UTF-8 with forward slashes on every platform, but in char8_t, so
        // the characters are copied into a std::string to compare them with the name.
        auto relative = fs::relative(*resolved, home.documents()).generic_u8string();
        EXPECT_EQ(std::string(relative.begin(), relative.end()), name);
        // Walking the folder checks the name the file system really holds; the comparison above
        // only shows that the resolved path converts back. In the second round the first file is
        // still there, so one match among the entries is enough.
        auto found = fs::recursive_directory_iterator(home.documents());
        bool seen = false;
        for (const auto& entry : found) {
            auto text = fs::relative(entry.path(), home.documents()).generic_u8string();
            seen = seen || std::string(text.begin(), text.end()) == name;
        }
        EXPECT_TRUE(seen) << name << " is not among the files made";
    }
}

TEST(PathResolution, MissingBaseFailsWithUnknownPath) {
    SKIP_ON_WINDOWS("the known folders of Windows do not depend on HOME");
    TempHome home;
    // HOME is removed before the handle is built, so the handle cannot have picked up the folder
    // earlier.
    unsetenv("HOME");
    auto app = handle(home);
    for (auto base :
         {BaseDirectory::Document, BaseDirectory::Config, BaseDirectory::AppLocalData}) {
        auto resolved = app.resolve("config.json", base);
        ASSERT_FALSE(resolved);
        EXPECT_EQ(resolved.error(), "unknown path");
    }
}

TEST(QuotedPath, EscapesLikeAStringLiteral) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"/home/u/Documents/My Games", "\"/home/u/Documents/My Games\""},
        {"C:\\Users\\me", "\"C:\\\\Users\\\\me\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"tab\there\nnl", "\"tab\\there\\nnl\""},
        {std::string("bell\x07", 5), "\"bell\\u{7}\""},
        {"Äpfel", "\"Äpfel\""},
#ifndef _WIN32 // a Windows file name is UTF-16: these bytes cannot name one
        {std::string("bad\xff", 4), "\"bad\\xFF\""},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::quoted(support::text::utf8_path(c.in)), c.out) << c.in;
    }
}

TEST(FailureConvention, ErrorTextsGoToCrashReportingMissingPathsOnlyToTheLog) {
    std::vector<std::string> captured;
    // The sink holds a reference to `captured`, so it must be reset before this test returns.
    crash_report::set_message_sink(
        [&](crash_report::MessageLevel, std::string_view text) { captured.emplace_back(text); });
    testing::internal::CaptureStdout();
    app::report(app::target_file_utils, "Error reading config file: ", "broken");
    app::report_missing(app::target_savegame, "savegame_path does not exist: ", "/x");
    app::report(app::target_lib, "Failed to start process: ", "No such file");
    std::string out = testing::internal::GetCapturedStdout();
    // Reset before the expectations, so later tests run without a sink whatever the outcome here.
    crash_report::set_message_sink(nullptr);

    // The text about the missing path is absent here but is found in the log below, where the path
    // appears in quotes.
    EXPECT_EQ(captured, (std::vector<std::string>{"Error reading config file: broken",
                                                  "Failed to start process: No such file"}));
    EXPECT_NE(out.find("[croplink_25_lib::file_utils][ERROR] Error reading config file: broken"),
              std::string::npos);
    EXPECT_NE(out.find("[croplink_25_lib::savegame][ERROR] savegame_path does not exist: \"/x\""),
              std::string::npos);
}

TEST(FailureConvention, WithoutAClientCaptureDoesNothing) {
    testing::internal::CaptureStdout();
    // No sink is set here; the report must still reach the log.
    app::report(app::target_lib, "Error x: ", "y");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[ERROR] Error x: y"), std::string::npos);
}

} // namespace

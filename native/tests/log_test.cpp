/*
 * Checks how log lines are formatted and where records end up. format_line is tried alone with a
 * fixed time; the other tests use a fixture that keeps the log folder inside a temporary home.
 * They run init, write records, call shutdown and only then read the file back.
 */
#include "common/log/log.h"
#include "testing/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using support::log::Level;
namespace fs = std::filesystem;

// Reads in binary mode, so sizes and line ends are compared as they are on disk. A file that can't
// be opened gives an empty string.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// With the time passed in, the expected line is exact. Minute 5 and second 9 show the padding to
// two digits, and the result has no line break at its end.
TEST(LogLine, FormatIsBracketedUtcStampTargetAndLevel) {
    // 2025-03-01 14:05:09 UTC
    auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1740837909));
    struct Case {
        Level level;
        const char* line;
    } cases[] = {
        {Level::Info, "[2025-03-01][14:05:09][croplink_25_lib::file_utils][INFO] start_loading_config"},
        {Level::Error, "[2025-03-01][14:05:09][croplink_25_lib::file_utils][ERROR] start_loading_config"},
        {Level::Warn, "[2025-03-01][14:05:09][croplink_25_lib::file_utils][WARN] start_loading_config"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(support::log::format_line(c.level, "croplink_25_lib::file_utils",
                                            "start_loading_config", when),
                  c.line);
    }
}

class LogFile : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT too, and before home is destroyed. Tests that have already called
    // shutdown reach it a second time, so repeated calls must be harmless.
    void TearDown() override { support::log::shutdown(); }
    fs::path folder() const { return home.path() / "logs"; }
    fs::path file() const { return folder() / "Croplink 25.log"; }
    support::log::Settings settings() const {
        return {folder(), "Croplink 25.log", 50'000, false};
    }
    void write_size(std::uintmax_t size) {
        fs::create_directories(folder());
        std::ofstream(file(), std::ios::binary) << std::string(size, 'x');
    }
    TempHome home;
};

// The limit is inclusive: 50,000 bytes are kept and appended to, while 50,001 bytes are dropped
// and the log starts anew.
TEST_F(LogFile, StartSizeRuleKeepsFiftyThousandBytesAndDropsOneMore) {
    struct Case {
        std::uintmax_t size;
        bool kept;
    } cases[] = {{50'000, true}, {50'001, false}};
    for (const auto& c : cases) {
        // Opening the file for writing empties it, so the second case doesn't inherit the line
        // logged in the first.
        write_size(c.size);
        ASSERT_TRUE(support::log::init(settings()));
        support::log::info("croplink_25_lib", "hello");
        support::log::shutdown();
        std::string content = read_all(file());
        std::string expected_prefix = c.kept ? std::string(c.size, 'x') : "";
        EXPECT_EQ(content.substr(0, expected_prefix.size()), expected_prefix) << c.size;
        EXPECT_NE(content.find("[croplink_25_lib][INFO] hello\n"), std::string::npos) << c.size;
        // A kept file has grown past its 50,000 bytes. A dropped one holds just the new line, far
        // less than 50,001.
        EXPECT_EQ(content.size() > c.size, c.kept) << c.size;
    }
}

TEST_F(LogFile, CreatesMissingFolderAndDropsRecordsBelowInfo) {
    ASSERT_TRUE(support::log::init(settings()));
    support::log::write(Level::Debug, "croplink_25_lib", "debug-record");
    support::log::write(Level::Trace, "croplink_25_lib", "trace-record");
    support::log::info("croplink_25_lib", "info-record");
    support::log::error("croplink_25_lib::mods", "error-record");
    // The log is shut down before the file is read, so the check doesn't depend on when records
    // are flushed.
    support::log::shutdown();
    std::string content = read_all(file());
    EXPECT_EQ(content.find("debug-record"), std::string::npos);
    EXPECT_EQ(content.find("trace-record"), std::string::npos);
    EXPECT_NE(content.find("[croplink_25_lib][INFO] info-record"), std::string::npos);
    EXPECT_NE(content.find("[croplink_25_lib::mods][ERROR] error-record"), std::string::npos);
}

TEST_F(LogFile, RecordsAlsoGoToStandardOutput) {
    auto s = settings();
    s.to_stdout = true;
    ASSERT_TRUE(support::log::init(s));
    testing::internal::CaptureStdout();
    support::log::info("croplink_25_lib", "both-sinks");
    std::string out = testing::internal::GetCapturedStdout();
    support::log::shutdown();
    EXPECT_NE(out.find("[croplink_25_lib][INFO] both-sinks\n"), std::string::npos);
    EXPECT_NE(read_all(file()).find("both-sinks"), std::string::npos);
}

TEST_F(LogFile, FolderThatCannotBeCreatedFails) {
    // A regular file takes the name logs, so no folder of that name can be created and init has to
    // return false.
    std::ofstream(home.path() / "logs") << "a file where the folder should be";
    EXPECT_FALSE(support::log::init(settings()));
}

} // namespace

#include "app/report.h"
#include "common/log/log.h"
#include "crash_report/capture.h"
#include "savegame/parse_local_savegame_data.h"
#include "testing/invoke.h"
#include "testing/temp_home.h"
#include "testing/windows_skip.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using app::Json;

const char* savegame_dir = "My Games/FarmingSimulator2025/savegame1";

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

fs::path fixture(const char* name) {
    return fs::path(CROPLINK_TEST_DATA) / "savegame" / name;
}

// Runs the command under a temporary HOME and keeps what it logged and what it
// sent to crash reporting.
class ParseLocalSavegameData : public ::testing::Test {
  public:
    void SetUp() override {
        log_folder_ = home_.path() / "test-logs";
        ASSERT_TRUE(support::log::init({log_folder_, "test.log", 1'000'000, false}));
        crash_report::set_message_sink([this](crash_report::MessageLevel, std::string_view text) {
            reports_.emplace_back(text);
        });
    }
    void TearDown() override {
        crash_report::set_message_sink(nullptr);
        support::log::shutdown();
    }

    fs::path folder() const { return home_.documents() / savegame_dir; }

    void put_fixtures(bool career = true, bool farms = true) {
        if (career) {
            write_file(folder() / "careerSavegame.xml", read_all(fixture("careerSavegame.xml")));
        }
        if (farms) {
            write_file(folder() / "farms.xml", read_all(fixture("farms.xml")));
        }
    }

    Json run(const std::string& path) {
        app::AppHandle app(home_.folders(), nullptr);
        return savegame::parse_local_savegame_data(app, path);
    }

    std::string log() const { return read_all(log_folder_ / "test.log"); }

    TempHome home_;
    fs::path log_folder_;
    std::vector<std::string> reports_;
};

TEST_F(ParseLocalSavegameData, AnswersTheCareerRecordWithFarmsFromFarmsXml) {
    put_fixtures();
    // What the career file itself holds for farms never reaches the answer.
    std::string career = read_all(folder() / "careerSavegame.xml");
    std::string farms = read_all(fixture("farms.xml"));
    farms = farms.substr(farms.find("<farms>"));
    farms.replace(farms.find("My farm"), 7, "Career farm");
    career.replace(career.find("</careerSavegame>"), 17, farms + "</careerSavegame>");
    write_file(folder() / "careerSavegame.xml", career);

    for (const std::string& path : {std::string(savegame_dir), folder().string()}) {
        Json answer = run(path);
        ASSERT_TRUE(answer.is_object()) << path;
        EXPECT_EQ(answer["settings"]["mapTitle"], "Riverbend Springs");
        EXPECT_EQ(answer["mod"].size(), 3u);
        EXPECT_EQ(answer["farms"]["farm"][0]["name"], "My farm");
        EXPECT_EQ(answer["farms"]["farm"][0]["players"]["player"][0]["lastNickname"], "Anna");
    }
    EXPECT_TRUE(reports_.empty());
    std::string lines = log();
    for (const char* line :
         {"[croplink_25_lib::savegame][INFO] parse_local_savegame_data My "
          "Games/FarmingSimulator2025/savegame1\n",
          "[croplink_25_lib::savegame][INFO] career_file\n",
          "[croplink_25_lib::savegame][INFO] farms_file\n",
          "[croplink_25_lib::savegame][INFO] done_parsing_local_savegame_data\n"}) {
        EXPECT_NE(lines.find(line), std::string::npos) << line << "in\n" << lines;
    }
}

TEST_F(ParseLocalSavegameData, FailuresAnswerNullWithTheirTexts) {
    struct Case {
        const char* name;
        std::function<void(ParseLocalSavegameData&)> prepare;
        std::function<std::string(ParseLocalSavegameData&)> logged;
        bool reported;
    } cases[] = {
        {"missing folder", [](auto&) {},
         [](auto& t) { return "savegame_path does not exist: " + app::quoted(t.folder()); }, false},
        {"no careerSavegame.xml", [](auto& t) { t.put_fixtures(false, true); },
         [](auto& t) {
             return "career_path does not exist: " + app::quoted(t.folder() / "careerSavegame.xml");
         },
         false},
        {"no farms.xml", [](auto& t) { t.put_fixtures(true, false); },
         [](auto& t) {
             return "farms_path does not exist: " + app::quoted(t.folder() / "farms.xml");
         },
         false},
        {"rejected careerSavegame.xml",
         [](auto& t) { write_file(t.folder() / "careerSavegame.xml", "<careerSavegame/>"); },
         [](auto&) {
             return std::string("Error parsing career file: custom: missing field `settings`");
         },
         true},
        {"rejected farms.xml",
         [](auto& t) {
             t.put_fixtures();
             write_file(t.folder() / "farms.xml", "<farms><farm></farms>");
         },
         [](auto&) { return std::string("Error parsing farms file: Syntax: mismatched tag"); },
         true},
        {"careerSavegame.xml is a folder",
         [](auto& t) { fs::create_directories(t.folder() / "careerSavegame.xml"); },
         [](auto&) {
#ifdef _WIN32 // Windows refuses to open a folder as a file
             return std::string("Error opening career file: Permission denied");
#else
             return std::string("Error parsing career file: Syntax: cannot read the file: Is a "
                                "directory");
#endif
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home_.documents());
        reports_.clear();
        support::log::shutdown();
        fs::remove(log_folder_ / "test.log");
        ASSERT_TRUE(support::log::init({log_folder_, "test.log", 1'000'000, false}));
        c.prepare(*this);

        EXPECT_TRUE(run(savegame_dir).is_null());
        std::string expected = c.logged(*this);
        std::string lines = log();
        EXPECT_NE(lines.find("[croplink_25_lib::savegame][ERROR] " + expected), std::string::npos)
            << lines;
        EXPECT_EQ(lines.find("done_parsing_local_savegame_data"), std::string::npos);
        ASSERT_EQ(reports_.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(reports_[0].rfind(expected, 0), 0u) << reports_[0];
        }
    }
}

TEST_F(ParseLocalSavegameData, RejectedCareerFileLeavesFarmsXmlUnread) {
    put_fixtures(false, false);
    write_file(folder() / "careerSavegame.xml", "<careerSavegame settings=\"x\"/>");
    EXPECT_TRUE(run(savegame_dir).is_null());
    std::string lines = log();
    EXPECT_NE(lines.find("Error parsing career file: custom: invalid type: string \"x\", expected "
                         "struct CareerSavegameSettings"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("farms_path"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("farms_file"), std::string::npos) << lines;
}

TEST_F(ParseLocalSavegameData, UnresolvablePathIsReported) {
    SKIP_ON_WINDOWS("the known folders of Windows do not depend on HOME");
    unsetenv("HOME");
    EXPECT_TRUE(run(savegame_dir).is_null());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "Error creating savegame path: unknown path");
}

TEST(ParseLocalSavegameDataCommand, AnswersThroughTheDispatcher) {
    TempHome home;
    fs::path folder = home.documents() / savegame_dir;
    for (const char* name : {"careerSavegame.xml", "farms.xml"}) {
        write_file(folder / name, read_all(fixture(name)));
    }
    auto run = run_invoke(home, "parse_local_savegame_data",
                          R"({"savegamePath":"My Games/FarmingSimulator2025/savegame1"})");
    ASSERT_EQ(run.status, 0) << run.output;
    Json answer = Json::parse(run.last_line());
    EXPECT_EQ(answer["statistics"]["money"], 1500);
    EXPECT_EQ(answer["farms"]["farm"][0]["money"], 1000000.0);

    fs::remove(folder / "farms.xml");
    run = run_invoke(home, "parse_local_savegame_data",
                     R"({"savegamePath":"My Games/FarmingSimulator2025/savegame1"})");
    EXPECT_EQ(run.last_line(), "null") << run.output;
    EXPECT_NE(
        run.output.find("[ERROR] farms_path does not exist: " + app::quoted(folder / "farms.xml")),
        std::string::npos)
        << run.output;

    run = run_invoke(home, "parse_local_savegame_data", "{}");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.last_line(),
              "rejected: invalid args `savegamePath` for command `parse_local_savegame_data`: "
              "command parse_local_savegame_data missing required key savegamePath");
}

} // namespace

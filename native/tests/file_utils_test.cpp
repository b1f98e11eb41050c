/*
 * Runs the file and configuration commands by starting the invoke tool as a separate process
 * against a temporary home folder. A test lays out files, calls `invoke`, then compares the JSON
 * answer, the log text and what is left on disk. `output` holds the text of the latest run only,
 * so `logged` has to be asked before the next `invoke`. Commands that fail still answer null or a
 * default with exit status 0, which is why many tests look for the logged error as well.
 */
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// gtest builds a new fixture for each test, so a test starts with its own home folder and an empty
// `output`.
class FileUtilsCommands : public ::testing::Test {
  protected:
    // Runs one command; the answer is the last line, the log is `output`.
    Json invoke(const std::string& command, const Json& args) {
        // The exit status is checked without stopping; if the last line is then not JSON, `parse`
        // throws and gtest reports that as a failure too.
        auto run = run_tool(invoke_command_line(home.path().string(), command, args.dump()));
        EXPECT_EQ(run.status, 0) << run.output;
        output = run.output;
        return Json::parse(run.last_line());
    }
    // Searches for a piece of text, so callers need not spell out a whole log line. An empty piece
    // is found in any output.
    bool logged(const std::string& piece) const { return output.find(piece) != std::string::npos; }

    // Creates missing parent folders and replaces an existing file. The stream is a temporary that
    // closes at the end of its statement, so the bytes are written out before a command is
    // started.
    void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, just like an empty one; tests that care about the
    // difference ask `fs::exists`.
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    TempHome home;
    std::string output;
};

TEST_F(FileUtilsCommands, ListsSavegameFoldersOnlyInFileSystemOrder) {
    fs::path data = home.documents() / "My Games" / "FarmingSimulator2025";
    // Four of these names count: 1, 2, 10 and the one ending in an Arabic-Indic digit three. A
    // name without a number, one with a capital S and an unrelated one do not.
    for (const char* name : {"savegame1", "savegame2", "savegame10", "savegameBackup", "Savegame3",
                             "savegame\u0663", "other"}) {
        fs::create_directories(data / name);
    }
    // Two more that must be left out: a plain file whose name begins like a savegame, and a
    // symbolic link with a fitting name that leads to a folder.
    write(data / "savegame4.xml", "<x/>");
    fs::create_directory_symlink(data / "other", data / "savegame5");

    std::vector<std::string> expected; // the kept names, in the order the folder lists them
    // Directory order is unspecified, so the expected list is taken from the same folder instead
    // of being sorted or written down.
    for (const auto& entry : fs::directory_iterator(data)) {
        auto name = entry.path().filename().string();
        if (name == "savegame1" || name == "savegame2" || name == "savegame10" ||
            name == "savegame\u0663") {
            expected.push_back(name);
        }
    }
    auto answer = invoke("get_folder_content", {{"dir", "My Games/FarmingSimulator2025"}});
    EXPECT_EQ(answer, Json(expected));
    EXPECT_TRUE(logged(
        "[croplink_25_lib::file_utils][INFO] get_folder_content My Games/FarmingSimulator2025"));
    // The 4 is the number of folders kept. These log checks must stay ahead of the next `invoke`,
    // which replaces `output`.
    EXPECT_TRUE(logged("[croplink_25_lib::file_utils][INFO] get_folder_content 4"));

    // an absolute folder naming a savegame lists its own name first
    fs::create_directories(data / "savegame1" / "savegame7");
    answer = invoke("get_folder_content", {{"dir", (data / "savegame1").string()}});
    // The list of two plain strings becomes a JSON array; nlohmann builds an object only when
    // every element is itself a name and value pair.
    EXPECT_EQ(answer, Json({"savegame1", "savegame7"}));
}

// A missing folder is no failure of the tool: `invoke` still expects status 0, and null sets it
// apart from an empty list. The logged path is the relative folder joined to the documents folder.
TEST_F(FileUtilsCommands, MissingFolderAnswersNullAndLogsIt) {
    auto answer = invoke("get_folder_content", {{"dir", "My Games/none"}});
    EXPECT_TRUE(answer.is_null());
    EXPECT_TRUE(logged("[ERROR] Path does not exist: \"" +
                       (home.documents() / "My Games/none").string() + "\""))
        << output;
}

TEST_F(FileUtilsCommands, ConvertsXmlAndReportsFailures) {
    // A child element sits in an array even when it is the only one; its attributes go under `$`
    // and its text under `_`. Here `a` becomes a one-element array holding x = 1 and the text t.
    EXPECT_EQ(invoke("convert_xml_to_json", {{"xml", "<r><a x=\"1\">t</a></r>"}}).dump(),
              R"({"r":{"a":[{"$":{"x":"1"},"_":"t"}]}})");
    // XML itself predefines only amp, lt, gt, apos and quot, so `nbsp` is unknown without a
    // declaration.
    EXPECT_TRUE(invoke("convert_xml_to_json", {{"xml", "<a>&nbsp;</a>"}}).is_null());
    EXPECT_TRUE(logged("[ERROR] Error building JSON from XML: unknown entity &nbsp;")) << output;
    // Empty text also answers null, but without an error line; `output` no longer holds the one
    // from the call before.
    EXPECT_TRUE(invoke("convert_xml_to_json", {{"xml", ""}}).is_null());
    EXPECT_FALSE(logged("ERROR")) << output;
}

// Compared as text, so key order counts; `ordered_json` keeps the order in which the tool printed
// the keys. The doubled backslash is JSON's escape for a single one.
const char* default_answer =
    R"({"savegameMapping":{},"gameDataDirectory":"My Games\\FarmingSimulator2025","teamId":null,)"
    R"("inviteCode":null,"name":null,"lang":null})";

TEST_F(FileUtilsCommands, LoadConfigWithoutFileAnswersTheDefaultAndCreatesNothing) {
    auto answer = invoke("load_config", {{"gameDataDirectory", "My Games\\FarmingSimulator2025"}});
    EXPECT_EQ(answer.dump(), default_answer);
    EXPECT_TRUE(logged("[INFO] config_path_does_not_exist \"" +
                       (home.config() / "config.json").string() + "\""))
        << output;
    EXPECT_FALSE(fs::exists(home.config() / "config.json"));
    // The default takes over the argument as it is given, even when it is empty.
    EXPECT_EQ(invoke("load_config", {{"gameDataDirectory", ""}})["gameDataDirectory"], "");
}

// An accepted file is answered in a fixed key order, whatever its own: unknown keys such as `x`
// are dropped, and a missing `teamId`, `inviteCode`, `name` or `lang` becomes null. A missing
// `gameDataDirectory`, a repeated key, trailing text, a byte-order mark or an empty file makes the
// whole file count as unparsable.
TEST_F(FileUtilsCommands, LoadConfigAnswersTheFileOrTheDefaultOnAParseError) {
    struct Case {
        const char* what;
        std::string file;
        std::string answer; // empty: the default, after "Error parsing config file: "
    } cases[] = {
        {"extra key",
         R"({"lang":"de","x":1,"name":"n","inviteCode":"i","teamId":"t",)"
         R"("gameDataDirectory":"D:\\FS","savegameMapping":{}})",
         R"({"savegameMapping":{},"gameDataDirectory":"D:\\FS","teamId":"t","inviteCode":"i",)"
         R"("name":"n","lang":"de"})"},
        {"no teamId", R"({"savegameMapping":{"savegame1":"k"},"gameDataDirectory":"g"})",
         R"({"savegameMapping":{"savegame1":"k"},"gameDataDirectory":"g","teamId":null,)"
         R"("inviteCode":null,"name":null,"lang":null})"},
        {"no gameDataDirectory", R"({"savegameMapping":{}})", ""},
        {"teamId twice",
         R"({"savegameMapping":{},"gameDataDirectory":"g","teamId":"a","teamId":"b"})", ""},
        {"trailing text", R"({"savegameMapping":{},"gameDataDirectory":"g"} x)", ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"savegameMapping\":{},\"gameDataDirectory\":\"g\"}", ""},
        {"empty file", "", ""},
    };
    fs::path file = home.config() / "config.json";
    for (const auto& c : cases) {
        write(file, c.file);
        auto answer =
            invoke("load_config", {{"gameDataDirectory", "My Games\\FarmingSimulator2025"}});
        if (c.answer.empty()) {
            EXPECT_EQ(answer.dump(), default_answer) << c.what;
            EXPECT_TRUE(logged("[ERROR] Error parsing config file: ")) << c.what << output;
        } else {
            EXPECT_EQ(answer.dump(), c.answer) << c.what;
            EXPECT_TRUE(logged("config_file_parsed")) << c.what << output;
        }
        // Loading must not repair or replace a file, even one it cannot parse, or the user's
        // settings would be lost.
        EXPECT_EQ(read(file), c.file) << c.what << ": the file stays untouched";
    }
}

TEST_F(FileUtilsCommands, LoadConfigReportsTextThatIsNotUtf8) {
    // The byte 0xFF never occurs in valid UTF-8. The log calls this a reading error, not a parsing
    // error, though the answer is the same default.
    write(home.config() / "config.json", "{\"savegameMapping\":{},\"gameDataDirectory\":\"\xff\"}");
    auto answer = invoke("load_config", {{"gameDataDirectory", "My Games\\FarmingSimulator2025"}});
    EXPECT_EQ(answer.dump(), default_answer);
    EXPECT_TRUE(logged("[ERROR] Error reading config file: ")) << output;
}

TEST_F(FileUtilsCommands, SaveConfigWritesExactlyTheTextAndNothingElse) {
    fs::create_directories(home.config());
    fs::path file = home.config() / "config.json";
    // The longest text goes first, so remains of it would show up behind the shorter texts that
    // follow. The texts also show that the content is not checked: broken JSON and an empty string
    // are stored as they are.
    const std::string longer(5000, 'x');
    const std::string texts[] = {longer, "not json {", "",
                                 R"({"savegameMapping":{},"gameDataDirectory":"g"})"};
    for (const auto& text : texts) {
        EXPECT_TRUE(invoke("save_config", {{"config", text}}).is_null());
        EXPECT_EQ(read(file), text);
        // An empty string is found in any output, so the check would fail for it.
        if (!text.empty()) {
            EXPECT_FALSE(logged(text)) << "the settings text is not logged";
        }
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.config())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file stays behind";

    // An empty file can be saved, but the next load treats it as a parse error and answers the
    // default.
    invoke("save_config", {{"config", ""}});
    EXPECT_EQ(
        invoke("load_config", {{"gameDataDirectory", "My Games\\FarmingSimulator2025"}}).dump(),
        default_answer);
    EXPECT_TRUE(logged("[ERROR] Error parsing config file: ")) << output;
}

TEST_F(FileUtilsCommands, SaveConfigThatCannotWriteKeepsTheOldFile) {
    // a folder where the temporary file would go cannot be written: a file
    // stands where the Config folder should be
    write(home.config(), "not a folder");
    // The answer is null just as after a successful save; only the log line tells the two apart.
    EXPECT_TRUE(invoke("save_config", {{"config", "{}"}}).is_null());
    EXPECT_TRUE(logged("[ERROR] Error writing config file: ")) << output;
    EXPECT_EQ(read(home.config()), "not a folder");
}

TEST_F(FileUtilsCommands, SaveConfigOnAFreshAccountCreatesAPrivateConfigFolder) {
    ASSERT_FALSE(fs::exists(home.config()));
    EXPECT_TRUE(invoke("save_config", {{"config", R"({"teamId":"t"})"}}).is_null());
    EXPECT_FALSE(logged("[ERROR]")) << output;
    EXPECT_EQ(read(home.config() / "config.json"), R"({"teamId":"t"})");
    // Compares for equality, so any permission bit for the group or for others fails the test as
    // well.
    EXPECT_EQ(fs::status(home.config()).permissions(), fs::perms::owner_all);
}

TEST_F(FileUtilsCommands, SaveConfigRemovesTemporariesOfAKilledSave) {
    // Only the first name, with a number after `config.json.tmp-`, is taken for a leftover. The
    // other two differ in the ending or in the file name and must survive.
    for (const char* name : {"config.json.tmp-123456", "config.json.tmp-notours", "other.tmp-1"}) {
        write(home.config() / name, "left");
    }
    EXPECT_TRUE(invoke("save_config", {{"config", "{}"}}).is_null());
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.config())) {
        names.insert(entry.path().filename().string());
    }
    // Also shows that the save left no temporary file of its own next to the new `config.json`.
    EXPECT_EQ(names,
              (std::set<std::string>{"config.json", "config.json.tmp-notours", "other.tmp-1"}));
}

} // namespace

#include "file_utils/read_files_as_zip.h"
#include "support/zip/zip.h"
#include "testing/file_size_limit.h"
#include "testing/files.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <atomic>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace test_files;

namespace {

const std::string read_zip = std::string(CROPLINK_TEST_TOOLS) + "/read_zip.py";

app::AppHandle real_app() {
    return app::AppHandle(
        platform::known_folders(),
        [](std::string_view, const app::Json&) -> support::Result<void> { return {}; });
}

// A savegame below Documents/My Games/FarmingSimulator2025 and the app's own
// folder, as the front end finds them.
struct Savegames {
    TempHome home;
    fs::path game = home.documents() / "My Games" / "FarmingSimulator2025";
    fs::path folder = game / "savegame1";
    Savegames() { fs::create_directories(home.app_local_data()); }

    // pack
    //
    // Runs the command and answers what it answered and what it logged.
    std::pair<app::Json, std::string> pack(const std::string& filename = "savegame1") {
        testing::internal::CaptureStdout();
        auto answer =
            file_utils::read_files_as_zip(real_app(), "My Games/FarmingSimulator2025", filename);
        return {answer, testing::internal::GetCapturedStdout()};
    }
};

std::vector<nlohmann::json> independent_listing(const fs::path& archive, const fs::path& out) {
    auto run = run_tool("/usr/bin/python3 " + shell_quote(read_zip) + " " +
                        shell_quote(archive.string()) + " " + shell_quote(out.string()));
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<nlohmann::json> entries;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(nlohmann::json::parse(line));
    }
    return entries;
}

TEST(ReadFilesAsZip, PacksEveryFileForAnIndependentReader) {
    Savegames s;
    const Tree tree = sample_savegame();
    write_tree(s.folder, tree);
    fs::create_directories(s.folder / "emptyFolder");

    auto [answer, log] = s.pack();
    fs::path archive = s.home.app_local_data() / "savegame1.zip";
    ASSERT_EQ(answer, archive.string()) << log;
    EXPECT_NE(log.find("Created ZIP archive: " + archive.string()), std::string::npos);
    EXPECT_NE(log.find("entry \"vehicles/deeper/empty.xml\""), std::string::npos) << log;

    auto entries = independent_listing(archive, s.home.path() / "out");
    std::set<std::string> names;
    for (const auto& entry : entries) {
        names.insert(entry["name"].get<std::string>());
        EXPECT_EQ(entry["method"], 93);
        EXPECT_EQ(entry["mode"], 0100755);
        EXPECT_EQ(entry["date_time"], entries.front()["date_time"]);
    }
    std::set<std::string> expected;
    for (const auto& [name, bytes] : tree) {
        expected.insert(name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(read_tree(s.home.path() / "out"), tree);
}

TEST(ReadFilesAsZip, WalksFoldersBeforeTheirNextSiblingAndFollowsOnlyFileLinks) {
    Savegames s;
    write_tree(s.folder, {{"a/1.xml", {1}}, {"a/b/2.xml", {2}}, {"c.xml", {3}}});
    write_tree(s.home.path() / "elsewhere", {{"outside.xml", {4}}, {"f.xml", {5}}});
    fs::create_directory_symlink(s.home.path() / "elsewhere", s.folder / "linkedFolder");
    fs::create_symlink(s.home.path() / "elsewhere" / "f.xml", s.folder / "linkedFile.xml");
    fs::create_symlink(s.home.path() / "missing.xml", s.folder / "broken.xml");

    auto [answer, log] = s.pack();
    ASSERT_TRUE(answer.is_string()) << log;
    auto archive = support::zip::Archive::open_file(answer.get<std::string>());
    ASSERT_TRUE(archive);
    std::vector<std::string> names;
    for (const auto& entry : archive->entries()) {
        names.push_back(entry.name);
    }
    // Folder "a" holds its files together, whatever order the file system lists.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n); };
    ASSERT_NE(at("a/1.xml"), names.end());
    ASSERT_NE(at("a/b/2.xml"), names.end());
    EXPECT_EQ(std::abs(at("a/1.xml") - at("a/b/2.xml")), 1);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"a/1.xml", "a/b/2.xml", "c.xml", "linkedFile.xml"}));
    auto linked = archive->read(*archive->find("linkedFile.xml"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(*linked, Bytes{5});
}

TEST(ReadFilesAsZip, ASecondPackingReplacesTheFirst) {
    Savegames s;
    write_tree(s.folder, {{"old.xml", text_bytes("old")}});
    ASSERT_TRUE(s.pack().first.is_string());
    fs::remove(s.folder / "old.xml");
    write_tree(s.folder, {{"new.xml", text_bytes("new")}});
    auto answer = s.pack().first;
    ASSERT_TRUE(answer.is_string());
    auto archive = support::zip::Archive::open_file(answer.get<std::string>());
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(archive->entries()[0].name, "new.xml");
}

TEST(ReadFilesAsZip, AnswersNullWithTheFailureLogged) {
    struct Case {
        std::string label;
        std::function<std::string(Savegames&)> arrange; // answers the filename to pack
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"no source folder", [](Savegames&) { return "savegame7"; },
         "DocPath to be read does not exist: "},
        {"name climbing out of the app folder",
         [](Savegames& s) {
             write_tree(s.game.parent_path() / "savegame1", {{"careerSavegame.xml", {1}}});
             return "../savegame1";
         },
         "Error creating a zip path in AppLocalData: "},
        {"absolute name",
         [](Savegames& s) {
             write_tree(s.home.path() / "savegame1", {{"careerSavegame.xml", {1}}});
             return (s.home.path() / "savegame1").string();
         },
         "Error creating a zip path in AppLocalData: "},
    };
    for (const auto& c : cases) {
        Savegames s;
        write_tree(s.folder, {{"careerSavegame.xml", {1}}});
        auto [answer, log] = s.pack(c.arrange(s));
        EXPECT_TRUE(answer.is_null()) << c.label;
        EXPECT_NE(log.find("[ERROR] " + c.logged), std::string::npos) << c.label << "\n" << log;
        EXPECT_FALSE(fs::exists(s.home.path() / "savegame1.zip")) << c.label;
        EXPECT_FALSE(fs::exists(s.home.path() / ".local/share/savegame1.zip")) << c.label;
    }
}

// Names of the files in the app's folder: a failed packing must leave neither
// the archive nor a temporary file there.
std::set<std::string> app_folder_names(const Savegames& s) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(s.home.app_local_data())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(ReadFilesAsZip, AFailedPackingAnswersNullAndLeavesNoArchive) {
    struct Case {
        std::string label;
        std::function<void(Savegames&)> arrange;
        std::string logged;
    };
    const std::vector<Case> cases = {
        // Reading our own process memory at offset 0 fails with an I/O error,
        // also as root, where permissions would not stop the read.
        {"a file that cannot be read",
         [](Savegames& s) { fs::create_symlink("/proc/self/mem", s.folder / "vehicles.xml"); },
         "Error creating zip archive: cannot read "},
        // A proc file claims size 0 and holds more: it looks rewritten at every read.
        {"a file that keeps changing",
         [](Savegames& s) { fs::create_symlink("/proc/self/status", s.folder / "farms.xml"); },
         "Error creating zip archive: cannot read "},
        {"a source that is no folder",
         [](Savegames& s) {
             fs::remove_all(s.folder);
             write_tree(s.game, {{"savegame1", {1, 2, 3}}});
         },
         "Error creating zip archive: cannot walk "},
    };
    for (const auto& c : cases) {
        Savegames s;
        write_tree(s.folder, {{"careerSavegame.xml", text_bytes("<careerSavegame/>")}});
        ASSERT_TRUE(s.pack().first.is_string()) << c.label; // an earlier, good packing
        c.arrange(s);
        auto [answer, log] = s.pack();
        EXPECT_TRUE(answer.is_null()) << c.label << "\n" << log;
        EXPECT_NE(log.find("[ERROR] " + c.logged), std::string::npos) << c.label << "\n" << log;
        EXPECT_EQ(app_folder_names(s), std::set<std::string>{}) << c.label;
    }
}

TEST(ReadFilesAsZip, AFullDiskLeavesNoHalfWrittenArchive) {
    Savegames s;
    const Bytes noise = random_bytes(4 << 20, 7); // does not compress below the limit
    write_tree(s.folder,
               {{"careerSavegame.xml", text_bytes("<careerSavegame/>")}, {"terrain.grle", noise}});
    std::pair<app::Json, std::string> packed;
    {
        FileSizeLimit disk_full(1 << 20);
        packed = s.pack();
    }
    EXPECT_TRUE(packed.first.is_null()) << packed.second;
    EXPECT_EQ(app_folder_names(s), std::set<std::string>{});
}

TEST(ReadFilesAsZip, LargeFilesArePackedInPiecesTheSameOnOneThreadAsOnMany) {
    Savegames s;
    Tree tree = sample_savegame();
    tree["terrain.heightmap.png"] = map_like_bytes(4 << 20, 1);
    tree["mapData/densityMap_fruits.gdm"] = map_like_bytes((9 << 20) + 77, 2);
    write_tree(s.folder, tree);
    std::vector<std::vector<support::zip::Entry>> listings;
    for (unsigned threads : {1u, 8u}) {
        auto path = s.home.path() / ("threads" + std::to_string(threads) + ".zip");
        auto created = file_utils::create_zip_archive(s.folder, path, threads);
        ASSERT_TRUE(created) << created.error();
        auto archive = support::zip::Archive::open_file(path);
        ASSERT_TRUE(archive) << archive.error().text;
        Tree unpacked;
        for (std::size_t i = 0; i < archive->entries().size(); ++i) {
            auto content = archive->read(i);
            ASSERT_TRUE(content) << content.error().text;
            unpacked[archive->entries()[i].name] = *content;
        }
        EXPECT_EQ(unpacked, tree) << threads;
        listings.push_back(archive->entries());
    }
    ASSERT_EQ(listings[0].size(), listings[1].size());
    for (std::size_t i = 0; i < listings[0].size(); ++i) {
        const auto &one = listings[0][i], &many = listings[1][i];
        EXPECT_EQ(one.name, many.name);
        EXPECT_EQ(one.crc32, many.crc32) << one.name;
        EXPECT_EQ(one.compressed_size, many.compressed_size) << one.name;
        EXPECT_EQ(one.local_header_offset, many.local_header_offset) << one.name;
    }
    independent_listing(s.home.path() / "threads8.zip", s.home.path() / "out");
    EXPECT_EQ(read_tree(s.home.path() / "out"), tree);
}

TEST(ReadFilesAsZip, ALargeFileRewrittenWhileItIsReadFailsThePacking) {
    Savegames s;
    fs::path map = s.folder / "terrain.grle";
    write_tree(s.folder, {{"careerSavegame.xml", text_bytes("<careerSavegame/>")},
                          {"terrain.grle", map_like_bytes(6 << 20, 4)}});
    std::atomic<bool> packed = false;
    std::thread game([&] {
        auto when = fs::last_write_time(map);
        while (!packed) {
            when += std::chrono::seconds(1);
            fs::last_write_time(map, when);
        }
    });
    auto [answer, log] = s.pack();
    packed = true;
    game.join();
    EXPECT_TRUE(answer.is_null()) << log;
    EXPECT_NE(log.find("[ERROR] Error creating zip archive: cannot read "), std::string::npos)
        << log;
    EXPECT_NE(log.find("kept changing"), std::string::npos) << log;
    EXPECT_EQ(app_folder_names(s), std::set<std::string>{});
}

TEST(ReadFilesAsZip, AMissingAppFolderIsCreatedForItsOwnerOnly) {
    Savegames s;
    write_tree(s.folder, {{"careerSavegame.xml", text_bytes("<careerSavegame/>")}});
    fs::remove_all(s.home.path() / ".local");
    auto [answer, log] = s.pack();
    ASSERT_TRUE(answer.is_string()) << log;
    for (const fs::path& folder :
         {s.home.path() / ".local", s.home.path() / ".local/share", s.home.app_local_data()}) {
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
    }
}

TEST(ReadFilesAsZip, TemporariesOfAKilledPackingAreRemovedByTheNext) {
    Savegames s;
    write_tree(s.folder, {{"careerSavegame.xml", text_bytes("<careerSavegame/>")}});
    write_tree(s.home.app_local_data(), {{"savegame1.zip.tmp-123456", {1}},
                                         {"savegame2.zip.tmp-99", {2}},
                                         {"savegame1.zip.tmp-notours", {3}}});
    ASSERT_TRUE(s.pack().first.is_string());
    EXPECT_EQ(app_folder_names(s), (std::set<std::string>{"savegame1.zip", "savegame2.zip.tmp-99",
                                                          "savegame1.zip.tmp-notours"}));
}

TEST(ReadFilesAsZip, UnresolvedPathIsWordedDifferentlyInTheLog) {
    testing::internal::CaptureStdout();
    app::AppHandle no_folders(
        {}, [](std::string_view, const app::Json&) -> support::Result<void> { return {}; });
    auto answer =
        file_utils::read_files_as_zip(no_folders, "My Games/FarmingSimulator2025", "savegame1");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(answer.is_null());
    EXPECT_NE(log.find("Error reading the files at the specified path "
                       "My Games/FarmingSimulator2025: "),
              std::string::npos)
        << log;
}

} // namespace

/*
 * Runs the read_mod_desc_files command on a mods folder inside a temporary home and checks three
 * results: the JSON answer, the log, and the mods.json cache kept in that folder. A test writes
 * archives, sets their modification times and scans; a second scan then shows what is taken from
 * the cache and what is read again. Archives with extreme or malformed content are built with
 * hostile_zip. The last test leaves out the command and calls read_cache and to_json directly.
 */
#include "mods/mod_records.h"
#include "support/json/write_compact.h"
#include "support/zip/zip.h"
#include "testing/hostile_zip.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The title and version go into the XML as they are, so a caller has to escape them: "A &lt; B"
// stands for A < B. The German title gets " DE" added to tell the two languages apart, and the
// CDATA description carries a bare & that a reader has to cope with.
std::string mod_desc(const std::string& title, const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<modDesc descVersion=\"92\">\n"
           "    <author>Someone</author>\n    <version>" +
           version +
           "</version>\n"
           "    <title>\n        <en>" +
           title + "</en>\n        <de>" + title +
           " DE</de>\n"
           "    </title>\n    <description>\n        <en><![CDATA[Plows & more]]></en>\n"
           "    </description>\n</modDesc>\n";
}

// Gives each test its own home with an empty mods folder. Every scan() replaces output, so
// logged() looks at the latest scan only; check its log before scanning again.
class ModScan : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder); }

    Json scan() {
        // The command prints its log first and its answer as the last line. A non-zero exit status
        // is recorded as a failure, but the answer is still parsed, and a last line that isn't
        // JSON throws and fails the test.
        auto run = run_tool(invoke_command_line(home.path().string(), "read_mod_desc_files", "{}"));
        EXPECT_EQ(run.status, 0) << run.output;
        output = run.output;
        return Json::parse(run.last_line());
    }
    bool logged(const std::string& piece) const { return output.find(piece) != std::string::npos; }

    // Writes an archive with our own writer; each entry is a name and its text.
    void archive(const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
        auto writer = support::zip::Writer::create(folder / name, {});
        // A failed ASSERT in here leaves this helper only; the calling test is marked as failed
        // but goes on.
        ASSERT_TRUE(writer) << writer.error().text;
        for (const auto& [entry, text] : entries) {
            ASSERT_TRUE(writer->start_entry(entry));
            ASSERT_TRUE(writer->write_entry(
                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
        }
        ASSERT_TRUE(writer->finish());
    }
    void mod(const std::string& name, const std::string& title,
             const std::string& version = "1.0.0.0") {
        // readme.txt comes first, so modDesc.xml has to be found by its name and not by its place
        // in the archive.
        archive(name, {{"readme.txt", "x"}, {"modDesc.xml", mod_desc(title, version)}});
    }

    // Sets the last-write time to a whole second plus `nanoseconds`.
    void stamp(const std::string& name, std::int64_t nanoseconds, int seconds_later = 0) {
        // Rounding down to a whole second makes the fraction of the file's time exactly
        // `nanoseconds`. With 200 and seconds_later 7, the time moves by seconds while the
        // fraction stays 200, which is what the cache tests rely on.
        auto now = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
        fs::last_write_time(folder / name, now + std::chrono::seconds(seconds_later) +
                                               std::chrono::nanoseconds(nanoseconds));
    }

    std::string cache_text() {
        std::ifstream in(folder / "mods.json", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    void write_cache(const std::string& text) {
        std::ofstream(folder / "mods.json", std::ios::binary) << text;
    }

    // The archive names in the order the folder lists them.
    std::vector<std::string> listed(const std::vector<std::string>& names) {
        // The order of a directory listing is unspecified, so a test takes the expected order from
        // the folder itself. Names not asked for, such as mods.json, are skipped.
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) {
            auto name = entry.path().filename().string();
            if (std::find(names.begin(), names.end(), name) != names.end()) {
                out.push_back(name);
            }
        }
        return out;
    }
    static std::vector<std::string> filenames(const Json& answer) {
        std::vector<std::string> out;
        for (const auto& mod : answer) {
            out.push_back(mod["filename"]);
        }
        return out;
    }

    // Has to be declared before folder, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    TempHome home;
    fs::path folder = home.documents() / "My Games" / "FarmingSimulator2025" / "mods";
    std::string output;
};

TEST_F(ModScan, EmptyFolderAnswersNoModsAndWritesAnEmptyCache) {
    // An existing folder without mods answers an empty array, which callers can tell from the null
    // given for a missing folder.
    EXPECT_EQ(scan(), Json::array());
    EXPECT_EQ(cache_text(), R"({"mods":[]})");
}

TEST_F(ModScan, MissingFolderAnswersNullAndOnlyLogs) {
    fs::remove(folder);
    // scan() also expects exit status 0, so a missing folder shows in the answer and the log but
    // doesn't make the command fail.
    EXPECT_TRUE(scan().is_null());
    EXPECT_TRUE(logged("[croplink_25_lib::mods][ERROR] DocPath to be read does not exist: \"" +
                       folder.string() + "\""))
        << output;
}

TEST_F(ModScan, FirstScanReadsArchivesAndTheSecondAnswersFromTheCache) {
    // The title holds an XML entity, and the version holds a quote and a backslash, the two
    // characters JSON has to escape.
    mod("FS25_a.zip", "A &lt; B", "1.0\"\\");
    mod("FS25_b.zip", "Bee");
    stamp("FS25_a.zip", 123'456'789);
    stamp("FS25_b.zip", 5'500);

    auto first = scan();
    EXPECT_EQ(filenames(first), listed({"FS25_a.zip", "FS25_b.zip"}));
    EXPECT_TRUE(logged("Found 2 files\nCached mods: 0\n")) << output;
    // The version loses every quote of its JSON text, the inner one included, while the backslash
    // that escaped it stays: "1.0\"\\" becomes 1.0 and three backslashes. Titles and descriptions
    // are an array with one object that maps a language to an array of texts. These texts stay
    // XML-escaped, so the bare & from the CDATA part comes out as &amp;.
    const Json a = {{"filename", "FS25_a.zip"},
                    {"version", "1.0\\\\\\"}, // the JSON text of 1.0"\ without its quotes
                    {"modName", "FS25_a"},
                    {"titles", {{{"en", {"A &lt; B"}}, {"de", {"A &lt; B DE"}}}}},
                    {"description", {{{"en", {"Plows &amp; more"}}}}}};
    for (const auto& answered : first) {
        if (answered["filename"] == "FS25_a.zip") {
            EXPECT_EQ(answered.dump(), a.dump());
        }
    }
    std::string entries;
    for (const auto& answered : first) {
        // modifiedAt holds only the part of the time below a second, cut to steps of 100 ns:
        // 123'456'789 becomes 123456700, while 5'500 is a multiple of 100 and stays 5500.
        auto stamp = answered["filename"] == "FS25_a.zip" ? "123456700" : "5500";
        entries += (entries.empty() ? "" : ",") + std::string(R"({"mods":)") + answered.dump() +
                   R"(,"filename":")" + answered["filename"].get<std::string>() +
                   R"(","modifiedAt":)" + stamp + "}";
    }
    // The cache has to list the entries in the order of the answer, each holding the answered mod
    // unchanged, with no white space between them.
    EXPECT_EQ(cache_text(), R"({"mods":[)" + entries + "]}");

    auto second = scan();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(logged("Found 2 files\nCached mods: 2\n")) << output;
    EXPECT_TRUE(logged("Using cached mod: FS25_a.zip\n") &&
                logged("Using cached mod: FS25_b.zip\n"));
    // Opening an archive logs read_file_in_zip, so its absence shows that both answers came from
    // the cache.
    EXPECT_FALSE(logged("read_file_in_zip")) << "no archive is opened: " << output;
}

TEST_F(ModScan, ChangedStampIsReadAgainWholeSecondsAreNot) {
    mod("FS25_a.zip", "A", "1.0");
    // This archive keeps the time it was written with. It isn't touched again, so later scans must
    // find its cached entry valid.
    mod("FS25_b.zip", "B");
    stamp("FS25_a.zip", 100);
    scan();

    mod("FS25_a.zip", "A", "2.0");
    // The fraction goes from 100 to 200, which no longer matches the cached stamp, so the archive
    // is read again.
    stamp("FS25_a.zip", 200);
    auto answer = scan();
    EXPECT_TRUE(logged("read_file_in_zip \"" + (folder / "FS25_a.zip").string()));
    EXPECT_FALSE(logged("read_file_in_zip \"" + (folder / "FS25_b.zip").string()));
    for (const auto& m : answer) {
        EXPECT_EQ(m["version"], m["filename"] == "FS25_a.zip" ? "2.0" : "1.0.0.0");
    }
    auto cache = Json::parse(cache_text());
    // Still two entries: the one for the changed archive is replaced, not added a second time.
    ASSERT_EQ(cache["mods"].size(), 2u);
    for (const auto& entry : cache["mods"]) {
        if (entry["filename"] == "FS25_a.zip") {
            EXPECT_EQ(entry["modifiedAt"], 200);
            EXPECT_EQ(entry["mods"]["version"], "2.0");
        }
    }

    mod("FS25_a.zip", "A", "3.0");
    // The file is seven seconds newer and says 3.0, but its fraction is 200 again. Only the
    // fraction is compared, so the cached 2.0 is answered.
    stamp("FS25_a.zip", 200, 7);
    for (const auto& m : scan()) {
        if (m["filename"] == "FS25_a.zip") {
            EXPECT_EQ(m["version"], "2.0") << "same sub-second stamp: answered from the cache";
        }
    }
}

// mods.json is left alone, bytes and modification time, when a scan would
// write what it holds already; a scan that changes what it holds writes it.
TEST_F(ModScan, CacheIsWrittenOnlyWhenItsContentChanges) {
    mod("FS25_a.zip", "A");
    mod("FS25_b.zip", "B");
    stamp("FS25_a.zip", 1'000);
    stamp("FS25_b.zip", 2'000);
    scan();
    // The steps build on one another, so their order matters: each starts with the archives and
    // the cache the one before left. The count goes from 2 to 3 when FS25_c.zip is added and stays
    // there, since a removed archive keeps its entry and MyMod.zip never gets one. White space
    // alone makes the text differ from what would be written, so that step does cause a write.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool written;
        std::size_t entries;
    } steps[] = {
        {"nothing changed", [] {}, false, 2},
        {"an archive added",
         [&] {
             mod("FS25_c.zip", "C");
             stamp("FS25_c.zip", 3'000);
         },
         true, 3},
        {"an archive changed",
         [&] {
             mod("FS25_a.zip", "A", "2.0");
             stamp("FS25_a.zip", 4'000);
         },
         true, 3},
        {"an archive removed, whose entry stays", [&] { fs::remove(folder / "FS25_b.zip"); }, false,
         3},
        {"an archive that gets no entry", [&] { mod("MyMod.zip", "Mine"); }, false, 3},
        {"the same entries with white space around them",
         [&] { write_cache(" " + cache_text() + "\n"); }, true, 3},
        {"nothing changed after that", [] {}, false, 3},
    };
    // The cache is dated back by 50 hours before each scan, so a write shows as a changed time
    // however coarse the file system's clock is.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(50);
    for (const auto& step : steps) {
        step.change();
        const std::string before = cache_text();
        // Has to follow step.change(), because the white space step writes mods.json itself and
        // would reset the time.
        fs::last_write_time(folder / "mods.json", long_ago);
        scan();
        EXPECT_EQ(fs::last_write_time(folder / "mods.json") != long_ago, step.written) << step.what;
        auto cache = Json::parse(cache_text());
        EXPECT_EQ(cache["mods"].size(), step.entries) << step.what;
        if (step.written) {
            // A written cache must be in the library's compact form, with no trace of the added
            // white space.
            EXPECT_EQ(cache_text(), cache.dump()) << step.what;
        } else {
            EXPECT_EQ(cache_text(), before) << step.what;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            // Looks for left-over temporary files after every step, whether or not the cache was
            // written.
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << step.what << ": " << entry.path();
        }
    }
    EXPECT_EQ(Json::parse(cache_text())["mods"][0]["mods"]["version"], "2.0");
}

TEST_F(ModScan, NamesDecideWhatIsListedReadAndAnswered) {
    // The name ends in .zip twice, and modName below has to lose both: FS25_a.
    mod("FS25_a.zip.zip", "A");
    mod("MyMod.zip", "Mine");
    mod("FS25_x.ZIP", "Upper");
    mod(".zip", "Dot");
    archive("FS25_empty.zip", {{"readme.txt", "no description here"}});
    archive("FS25_nested.zip", {{"sub/modDesc.xml", mod_desc("Nested", "1")}});
    std::ofstream(folder / "FS25_broken.zip") << "this is no archive";
    // A folder with the name of an archive must not be taken for one.
    fs::create_directories(folder / "FS25_folder.zip");

    // The first run starts without a cache and the second with the one just written; both must
    // give the same result.
    for (int run = 0; run < 2; ++run) {
        auto answer = scan();
        ASSERT_EQ(answer.size(), 1u) << answer.dump();
        EXPECT_EQ(answer[0]["filename"], "FS25_a.zip.zip");
        EXPECT_EQ(answer[0]["modName"], "FS25_a");
        // The five are the regular files with the extension .zip: FS25_a.zip.zip, MyMod.zip and
        // the empty, nested and broken ones. FS25_x.ZIP differs in case, the file named just .zip
        // has no extension as fs::path sees it, and the last is a folder.
        EXPECT_TRUE(logged("Found 5 files\n")) << output;
        EXPECT_TRUE(
            logged("read_file_in_zip \"" + (folder / "MyMod.zip").string() + "\" modDesc.xml"))
            << "MyMod.zip is read on every scan";
        // A file that is no archive, or an archive without modDesc.xml at its top level, is passed
        // over without an error.
        EXPECT_FALSE(logged("ERROR")) << output;
    }
    auto cache = Json::parse(cache_text());
    ASSERT_EQ(cache["mods"].size(), 1u);
    EXPECT_EQ(cache["mods"][0]["filename"], "FS25_a.zip.zip");
}

// Links count as what they lead to; a name that is not UTF-8 cannot be
// answered and is reported.
TEST_F(ModScan, ListingFollowsLinksAndReportsNamesThatAreNotText) {
#ifdef _WIN32
    GTEST_SKIP() << "links and names that are not UTF-8 are for POSIX systems";
#else
    mod("FS25_here.zip", "Here");
    mod("FS25_moved.zip", "Moved");
    const fs::path elsewhere = home.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The archive now lies outside the mods folder and is reached only through the link made next.
    fs::rename(folder / "FS25_moved.zip", elsewhere / "FS25_moved.zip");
    fs::create_symlink(elsewhere / "FS25_moved.zip", folder / "FS25_linked.zip");
    // This link leads to a folder and the following one to nothing, so neither counts as a file,
    // although both names end in .zip.
    fs::create_directory_symlink(elsewhere, folder / "FS25_folder.zip");
    fs::create_symlink(elsewhere / "gone.zip", folder / "FS25_dangling.zip");
    // The byte FF can't occur in UTF-8. The file isn't counted among the two found, and the log
    // spells the byte out as \xFF to stay readable text.
    mod("FS25_\xFF.zip", "Latin");

    auto answer = scan();
    auto names = filenames(answer);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FS25_here.zip", "FS25_linked.zip"})) << output;
    EXPECT_TRUE(logged("Found 2 files\n")) << output;
    EXPECT_TRUE(logged("[croplink_25_lib::file_utils][ERROR] Error reading entry: file name is not "
                       "valid UTF-8: \"" +
                       folder.string() + "/FS25_\\xFF.zip\"\n"))
        << output;
#endif
}

TEST_F(ModScan, ModsLackingTheirTextsAreReportedAndLeftOut) {
    // A title counts only below a modDesc root, so FS25_otherroot.zip is reported as having none.
    // Broken XML gives two reports, the parser's and the one for the missing title, since the
    // lookup still takes place after parsing has failed.
    struct Case {
        const char* archive;
        std::string xml;
        std::vector<std::string> reports;
    } cases[] = {
        {"FS25_notitle.zip",
         "<modDesc><description>d</description><version>1</version></modDesc>",
         {"[ERROR] Error: title not found in modDesc\n"}},
        {"FS25_nodesc.zip",
         "<modDesc><title>t</title><version>1</version></modDesc>",
         {"[ERROR] Error: description not found in modDesc\n"}},
        {"FS25_noversion.zip",
         "<modDesc><title>t</title><description>d</description></modDesc>",
         {"[ERROR] Error: version not found in modDesc\n"}},
        {"FS25_otherroot.zip",
         "<mod><title>t</title><description>d</description></mod>",
         {"[ERROR] Error: title not found in modDesc\n"}},
        {"FS25_badxml.zip",
         "<modDesc><title>t</titel></modDesc>",
         {"[ERROR] Error building JSON from XML: mismatched end tag",
          "[ERROR] Error: title not found in modDesc\n"}},
    };
    // A valid mod among the faulty ones shows that they don't end the scan.
    mod("FS25_good.zip", "Good");
    for (const auto& c : cases) {
        archive(c.archive, {{"modDesc.xml", c.xml}});
    }
    auto answer = scan();
    ASSERT_EQ(answer.size(), 1u) << answer.dump();
    EXPECT_EQ(answer[0]["filename"], "FS25_good.zip");
    for (const auto& c : cases) {
        for (const auto& report : c.reports) {
            EXPECT_TRUE(logged(report)) << c.archive << ": " << report << "\n" << output;
        }
    }
    EXPECT_FALSE(logged("Error building JSON from XML: null"));
    auto cache = Json::parse(cache_text());
    // Mods left out of the answer get no cache entry either, so a later scan can't answer them
    // from there.
    ASSERT_EQ(cache["mods"].size(), 1u);
    EXPECT_EQ(cache["mods"][0]["filename"], "FS25_good.zip");
}

// Puts depth elements inside one another: 2 gives <b><b></b></b>. The caller asks for 60,000, far
// past the limit of 512.
std::string nested(std::size_t depth) {
    std::string xml;
    for (std::size_t i = 0; i < depth; ++i) {
        xml += "<b>";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        xml += "</b>";
    }
    return xml;
}

// Mods from someone else that would crash, flood the log or take gigabytes
// are each reported once, naming what was refused, and left out.
TEST_F(ModScan, HostileModsAreReportedOnceAndLeftOut) {
    struct Case {
        const char* archive;
        // A function and not the bytes themselves, so an archive is built only when its turn to be
        // written comes.
        std::function<hostile_zip::Bytes()> bytes;
        std::string report;
    };
    auto mod_with = [](const std::string& xml) {
        // xml is captured by copy, because the string passed to mod_with may be gone by the time
        // the function is called.
        return [xml] {
            hostile_zip::Builder zip;
            zip.add("modDesc.xml", hostile_zip::stored(xml));
            return zip.finish();
        };
    };
    const std::string quoted_folder = "\"" + folder.string() + "/";
    // 5 << 20 is 5,242,880 spaces, so the text is above the 4 MiB limit (4,194,304 bytes) by its
    // description alone. The report must name the full size, hence large.size() below.
    const std::string large = "<modDesc><title>t</title><description>" + std::string(5 << 20, ' ') +
                              "</description><version>1</version></modDesc>";
    const std::vector<Case> cases = {
        {"FS25_deep.zip",
         mod_with("<modDesc><title>" + nested(60000) +
                  "</title><description>d</description><version>1</version></modDesc>"),
         "[ERROR] Error building JSON from XML: elements nested deeper than 512 levels"},
        {"FS25_large.zip", mod_with(large),
         "[ERROR] Error reading file content: modDesc.xml of " + quoted_folder +
             "FS25_large.zip\": it holds " + std::to_string(large.size()) +
             " bytes, more than the 4 MiB we read as text\n"},
        {"FS25_latin1.zip",
         mod_with("<modDesc><title>Pfl\xFCge</title><description>d</description>"
                  "<version>1</version></modDesc>"),
         "[ERROR] Error reading file content: modDesc.xml of " + quoted_folder +
             "FS25_latin1.zip\": stream did not contain valid UTF-8\n"},
        {"FS25_strange.zip",
         [] {
             hostile_zip::Builder zip;
             auto strange = hostile_zip::stored("x");
             strange.method = 98;
             // The entries are e0 to e59999. The one report names e0 and counts the other 59,999
             // instead of listing them.
             for (int i = 0; i < 60000; ++i) {
                 zip.add("e" + std::to_string(i), strange);
             }
             zip.add("modDesc.xml", hostile_zip::stored("<modDesc><title>t</title></modDesc>"));
             return zip.finish();
         },
         "[ERROR] Error accessing file in zip archive: unsupported Zip archive: compression "
         "method 98 of e0 is not supported (and 59999 more entries of " +
             quoted_folder + "FS25_strange.zip\" that cannot be opened)\n"},
    };
    mod("FS25_good.zip", "Good");
    for (const auto& c : cases) {
        auto bytes = c.bytes();
        std::ofstream(folder / c.archive, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    auto answer = scan();
    ASSERT_EQ(answer.size(), 1u) << answer.dump();
    EXPECT_EQ(answer[0]["filename"], "FS25_good.zip");
    for (const auto& c : cases) {
        EXPECT_TRUE(logged(c.report)) << c.archive << ": " << c.report << "\n" << output;
    }
    // Counts error lines over the whole log. Fewer than 10 leaves room for a mod that causes more
    // than one line, but not for a line per entry of FS25_strange.zip.
    std::size_t error_lines = 0;
    for (auto at = output.find("[ERROR]"); at != std::string::npos;
         at = output.find("[ERROR]", at + 1)) {
        ++error_lines;
    }
    EXPECT_LT(error_lines, 10u) << output.substr(0, 2000);
    EXPECT_EQ(Json::parse(cache_text())["mods"].size(), 1u);
}

// One bad spot makes the whole cache unusable: none of its entries are taken, which shows as
// "Cached mods: 0", and the archive is read to build a new cache. Invalid UTF-8 is noticed while
// reading the file and so has another report than the texts that fail to parse.
TEST_F(ModScan, UnusableCacheIsReportedAndRebuilt) {
    struct Case {
        const char* what;
        std::string text;
        const char* report;
    } cases[] = {
        {"empty file", "", "Error parsing cached response file: "},
        {"not JSON", "{\"mods\":[", "Error parsing cached response file: "},
        {"wrong shape", R"({"mods":5})", "Error parsing cached response file: "},
        {"entry without a stamp", R"({"mods":[{"mods":{},"filename":"FS25_a.zip"}]})",
         "Error parsing cached response file: "},
        {"a repeated member", R"({"mods":[],"mods":[]})", "Error parsing cached response file: "},
        {"not UTF-8", "{\"mods\":[]}\xff", "Error reading cached response file: "},
    };
    mod("FS25_a.zip", "A");
    for (const auto& c : cases) {
        // Replaces the valid cache the previous round left, so each case starts from its own text.
        write_cache(c.text);
        auto answer = scan();
        EXPECT_TRUE(logged(std::string("[ERROR] ") + c.report)) << c.what << output;
        ASSERT_EQ(answer.size(), 1u) << c.what;
        EXPECT_TRUE(logged("Cached mods: 0\n")) << c.what;
        auto cache = Json::parse(cache_text());
        EXPECT_EQ(cache["mods"].size(), 1u) << c.what;
    }
}

TEST_F(ModScan, CacheThatCannotBeWrittenFailsTheScanSayingWhy) {
    mod("FS25_a.zip", "A");
    // A folder takes the place of the cache file, and the entry inside keeps it from being removed
    // as an empty folder.
    fs::create_directories(folder / "mods.json" / "blocked");
    // The mod itself is readable, but a cache that can't be written costs the whole answer: null,
    // not the mods found.
    EXPECT_TRUE(scan().is_null());
    EXPECT_TRUE(logged("[ERROR] Error reading cached response file: \"" +
                       (folder / "mods.json").string() + "\" is a folder\n"))
        << output;
    EXPECT_TRUE(logged("[croplink_25_lib::mods][ERROR] Error writing cached response file: \"" +
                       (folder / "mods.json").string() + "\" is a folder\n"))
        << output;
    EXPECT_FALSE(logged("Error building JSON from XML: null")) << output;
    int left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++left;
    }
    EXPECT_EQ(left, 2) << "the archive and the blocked mods.json, no temporary file";
}

TEST_F(ModScan, EncryptedEntriesAreReportedAndPassedOver) {
    // marks the first entry of an archive as encrypted, in its local header and
    // in the central directory
    auto encrypt_first_entry = [&](const std::string& name) {
        std::fstream file(folder / name, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The flags stand 6 bytes into a local header and 8 bytes into a central directory record;
        // their lowest bit marks an entry as encrypted. Both places are changed, so the two
        // records agree.
        for (auto [signature, flags_at] :
             {std::pair{std::string("PK\x03\x04"), 6}, std::pair{std::string("PK\x01\x02"), 8}}) {
            // The first match belongs to the first entry, so later entries stay readable.
            auto at = bytes.find(signature);
            ASSERT_NE(at, std::string::npos);
            // The seek is needed for more than the position: a file stream has to be repositioned
            // between reading and writing.
            file.seekp(static_cast<std::streamoff>(at + flags_at));
            file.put(static_cast<char>(bytes[at + flags_at] | 1));
        }
    };
    // Only secret.bin gets encrypted here, so the description can still be read and the mod is
    // answered. In FS25_locked.zip the first entry is modDesc.xml itself, which leaves nothing to
    // answer.
    archive("FS25_secret.zip", {{"secret.bin", "x"}, {"modDesc.xml", mod_desc("Secret", "1")}});
    encrypt_first_entry("FS25_secret.zip");
    archive("FS25_locked.zip", {{"modDesc.xml", mod_desc("Locked", "1")}});
    encrypt_first_entry("FS25_locked.zip");

    auto answer = scan();
    ASSERT_EQ(answer.size(), 1u) << answer.dump() << output;
    EXPECT_EQ(answer[0]["filename"], "FS25_secret.zip");
    for (const char* entry : {"secret.bin", "modDesc.xml"}) {
        EXPECT_TRUE(logged(std::string("[ERROR] Error accessing file in zip archive: entry ") +
                           entry + " is encrypted"))
            << output;
    }
}

TEST_F(ModScan, CacheEntriesAreReadAsObjectsOrArraysAndRewrittenWithoutStrangers) {
    mod("FS25_a.zip", "A");
    mod("FS25_b.zip", "B");
    stamp("FS25_a.zip", 4'200);
    stamp("FS25_b.zip", 4'300);
    const std::string cached_a =
        R"({"mods":{"filename":"FS25_a.zip","version":"9","modName":"FS25_a","titles":null,)"
        R"("description":{"x":1},"extra":true},"filename":"FS25_a.zip","modifiedAt":4200,"stranger":[1]})";
    // The same record as arrays: the values stand in member order without names, for the entry as
    // well as for the mod inside it.
    const std::string cached_b =
        R"([["FS25_b.zip","8","FS25_b",["cached"],"d"],"FS25_b.zip",4300])";
    // No archive has this name, so the entry is not answered but has to stay in the cache.
    const std::string gone =
        R"({"mods":{"filename":"FS25_gone.zip","version":"1","modName":"FS25_gone",)"
        R"("titles":1,"description":2},"filename":"FS25_gone.zip","modifiedAt":0})";
    write_cache(" \n{\"mods\":[" + cached_a + "," + cached_b + "," + gone + "]}\n");

    auto answer = scan();
    EXPECT_TRUE(logged("Cached mods: 3\n")) << output;
    EXPECT_FALSE(logged("read_file_in_zip")) << output;
    for (const auto& m : answer) {
        // An answer for FS25_gone.zip would carry version 1 and fail here.
        EXPECT_EQ(m["version"], m["filename"] == "FS25_a.zip" ? "9" : "8");
    }
    // The rewritten cache keeps the order of the entries, turns arrays into objects and drops the
    // unknown members extra and stranger. Members inside a value, such as x in the description,
    // are kept.
    EXPECT_EQ(
        cache_text(),
        R"({"mods":[{"mods":{"filename":"FS25_a.zip","version":"9","modName":"FS25_a",)"
        R"("titles":null,"description":{"x":1}},"filename":"FS25_a.zip","modifiedAt":4200},)"
        R"({"mods":{"filename":"FS25_b.zip","version":"8","modName":"FS25_b","titles":["cached"],)"
        R"("description":"d"},"filename":"FS25_b.zip","modifiedAt":4300},)" +
            gone + "]}");
}

// A scan that changes no entry leaves mods.json unwritten without writing
// the cache to compare when the file is exactly what writing it back gives;
// anything else it writes to compare.
TEST(CacheRecords, KnowWhetherTheTextIsWhatWritingThemBackGives) {
    // escapes the writer writes too, and text it writes as it is
    const std::string entry =
        R"({"mods":{"filename":"FS25_a.zip","version":"1.0","modName":"FS25_a",)"
        R"("titles":[{"en":["A \"quoted\"\n\\"],"de":["Pfl)"
        "\xC3\xBC"
        R"(ge"]}],"description":{}},"filename":"FS25_a.zip","modifiedAt":4200})";
    const std::string cache = R"({"mods":[)" + entry + "]}";
    // Changes the first occurrence of `from` in a copy of the cache text. `from` has to occur in
    // it, otherwise replace() throws std::out_of_range.
    auto swap = [&](const std::string& from, const std::string& to) {
        std::string text = cache;
        return text.replace(text.find(from), from.size(), to);
    };
    // Every text here has to be readable, whatever its flag says. A key repeated inside a
    // description is accepted, unlike a repeated member of the cache itself, but the value keeps
    // it once, so writing it back gives another text.
    const struct Case {
        const char* what;
        std::string text;
        bool as_written;
    } cases[] = {
        {"as written", R"({"mods":[)" + entry + "," + entry + "]}", true},
        {"no entries", R"({"mods":[]})", true},
        {"white space", swap("[{", "[ {"), false},
        {"a line break at the end", cache + "\n", false},
        {"an escaped slash", swap("1.0", R"(1\/0)"), false},
        {"an escaped letter", swap("\xC3\xBC", R"(\u00fc)"), false},
        {"a member of another name", swap(R"(,"modifiedAt")", R"(,"x":1,"modifiedAt")"), false},
        {"members in another order",
         swap(R"("filename":"FS25_a.zip","modifiedAt":4200)",
              R"("modifiedAt":4200,"filename":"FS25_a.zip")"),
         false},
        {"an entry as an array", swap(entry, R"([["FS25_a.zip","1","FS25_a",1,2],"FS25_a.zip",0])"),
         false},
        {"a key twice in a value", swap(R"("description":{})", R"("description":{"a":1,"a":2})"),
         false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check fails if read_cache leaves the
        // flag unset.
        bool as_written = !c.as_written;
        auto read = mods::read_cache(c.text, &as_written);
        ASSERT_TRUE(read) << c.what << ": " << read.error();
        EXPECT_EQ(as_written, c.as_written) << c.what;
        // Moves the records out of read, which must not be used after this.
        auto written = support::json::compact_text(mods::to_json(std::move(read).value()));
        // Checks the expectation itself by really writing the records: the flag may be true only
        // if this gives the same bytes. A flag wrongly true would leave a cache unwritten although
        // its text differs.
        EXPECT_EQ(written == c.text, c.as_written) << c.what << ": " << written;
    }
}

} // namespace

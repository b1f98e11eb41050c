/*
 * Writes zip archives into temporary folders with Writer, then checks them by reading them back
 * through Archive and, off Windows, through a Python script and 7zz. The order of calls is create,
 * then start_entry followed by write_entry or write_streamed for each entry, then finish; the file
 * is opened for reading only after that. write_sample and write_streamed_sample run this order
 * over shared tables, and their tests compare what comes back with the same tables, index by
 * index. Other tests make a call fail and check the error, and two of them also check that the
 * archive can go on afterwards.
 */
#include "support/zip/zip.h"
#include "testing/files.h"
#include "testing/run_tool.h"
#include "testing/temp_home.h"
#include "testing/windows_skip.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace fs = std::filesystem;
using namespace test_files;
using support::zip::Archive;
using support::zip::ErrorKind;
using support::zip::Writer;

namespace {

// The script takes the archive and an output folder, extracts into that folder and prints one JSON
// object per entry, one to a line, which the tests below parse or search.
const std::string read_zip = std::string(CROPLINK_TEST_TOOLS) + "/read_zip.py";

// sys_days counts from the Unix epoch in UTC, so the result doesn't depend on the time zone of the
// machine running the tests.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute,
                                          int second) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) +
           seconds(second);
}

TEST(DosDateTime, StoresUtcInTwoSecondStepsWithinTheFormatsYears) {
    struct Case {
        std::chrono::system_clock::time_point when;
        int year, month, day, hour, minute, second;
    };
    // Odd seconds round down: 59 is stored as 29 steps and reads back as 58. The year has seven
    // bits counted from 1980, so 1980 + 127 = 2107 is the last one. A time on either side of that
    // range becomes the first moment of 1980, even one that is too late.
    const std::vector<Case> cases = {
        {utc(2026, 12, 31, 23, 59, 59), 2026, 12, 31, 23, 59, 58},
        {utc(1980, 1, 1, 0, 0, 0), 1980, 1, 1, 0, 0, 0},
        {utc(2107, 12, 31, 23, 59, 58), 2107, 12, 31, 23, 59, 58},
        {utc(1979, 12, 31, 23, 59, 59), 1980, 1, 1, 0, 0, 0},
        {utc(2108, 1, 1, 0, 0, 0), 1980, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto dos = support::zip::dos_date_time(c.when);
        // The date packs year, month and day into 7, 4 and 5 bits, the time hour, minute and
        // two-second step into 5, 6 and 5. For 2026-12-31 the date is 46 << 9 | 12 << 5 | 31 =
        // 23967.
        EXPECT_EQ(1980 + (dos.date >> 9), c.year);
        EXPECT_EQ((dos.date >> 5) & 15, c.month);
        EXPECT_EQ(dos.date & 31, c.day);
        EXPECT_EQ(dos.time >> 11, c.hour);
        EXPECT_EQ((dos.time >> 5) & 63, c.minute);
        EXPECT_EQ((dos.time & 31) * 2, c.second);
    }
}

// Entries as the packer names them, including non-ASCII names, an empty file
// and one large enough to take several compression blocks.
const std::vector<std::pair<std::string, Bytes>> sample_entries = {
    {"careerSavegame.xml", text_bytes("<careerSavegame revision=\"2\">\n</careerSavegame>\n")},
    {"sub\\placeables.xml", text_bytes(std::string(300000, 'x'))},
    {"\xC3\xA4pfel\\Stra\xC3\x9F"
     "e.bin",
     random_bytes(70000, 11)},
    {"empty.xml", {}},
};

// Uses EXPECT throughout because the ASSERT macros return without a value and can't be used in a
// function that returns a path.
fs::path write_sample(const fs::path& folder, support::zip::DosDateTime stamp) {
    auto path = folder / "out.zip";
    auto writer = Writer::create(path, stamp);
    EXPECT_TRUE(writer);
    for (const auto& [name, bytes] : sample_entries) {
        EXPECT_TRUE(writer->start_entry(name));
        EXPECT_TRUE(writer->write_entry(bytes));
    }
    EXPECT_TRUE(writer->finish());
    return path;
}

TEST(ZipWriter, OurReaderReadsWhatItWrote) {
    TempHome home;
    auto path = write_sample(home.path(), support::zip::dos_date_time(utc(2025, 6, 7, 8, 9, 10)));
    auto archive = Archive::open_file(path);
    // The text after << is evaluated only when the assertion fails, so error() isn't asked of a
    // successful result.
    ASSERT_TRUE(archive) << archive.error().text;
    ASSERT_EQ(archive->entries().size(), sample_entries.size());
    for (std::size_t i = 0; i < sample_entries.size(); ++i) {
        const auto& entry = archive->entries()[i];
        EXPECT_EQ(entry.name, sample_entries[i].first);
        EXPECT_EQ(entry.method, 93);
        // The upper 16 bits hold the Unix mode: a regular file with permissions 755.
        EXPECT_EQ(entry.external_attributes >> 16, 0100755u);
        auto content = archive->read(i);
        ASSERT_TRUE(content) << content.error().text;
        EXPECT_EQ(*content, sample_entries[i].second) << entry.name;
    }
}

TEST(ZipWriter, AnIndependentReaderReadsWhatItWrote) {
    SKIP_ON_WINDOWS("runs python3 or 7zz, Linux tools");
    TempHome home;
    auto path = write_sample(home.path(), support::zip::dos_date_time(utc(2025, 6, 7, 8, 9, 10)));
    auto run =
        run_tool("/usr/bin/python3 " + shell_quote(read_zip) + " " + shell_quote(path.string()) +
                 " " + shell_quote((home.path() / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    std::string line;
    std::size_t index = 0;
    while (std::getline(lines, line)) {
        auto entry = nlohmann::json::parse(line);
        // Guards the table lookup below against extra output lines; the count after the loop
        // catches missing ones.
        ASSERT_LT(index, sample_entries.size());
        const auto& [name, bytes] = sample_entries[index++];
        EXPECT_EQ(entry["name"], name);
        EXPECT_EQ(entry["method"], 93);
        EXPECT_EQ(entry["mode"], 0100755);
        // The stamp has an even second, so it survives the two-second steps unchanged.
        EXPECT_EQ(entry["date_time"], nlohmann::json({2025, 6, 7, 8, 9, 10}));
        // Bit 11 marks a name as UTF-8. Only the sample name starting with byte C3 has non-ASCII
        // characters, so the plain ASCII names must come without the flag.
        EXPECT_EQ((entry["flag_bits"].get<int>() & 0x800) != 0, name[0] == '\xC3') << name;
    }
    EXPECT_EQ(index, sample_entries.size());
    // The entry is named with a backslash, yet must be extracted as a file inside the folder
    // "sub".
    EXPECT_EQ(read_file(home.path() / "out/sub/placeables.xml"), sample_entries[1].second);
}

TEST(ZipWriter, ANameThatIsNotUtf8GetsNoUtf8FlagAndOthersStillReadTheArchive) {
    SKIP_ON_WINDOWS("runs python3 or 7zz, Linux tools");
    TempHome home;
    auto path = home.path() / "out.zip";
    auto writer = Writer::create(path, {});
    ASSERT_TRUE(writer);
    // E4 opens a three-byte UTF-8 sequence, but the "p" after it is no continuation byte, so the
    // second name is invalid UTF-8.
    for (std::string name : {"ok.xml", "Latin-1 \xE4pfel.xml"}) {
        ASSERT_TRUE(writer->start_entry(name));
        ASSERT_TRUE(writer->write_entry(text_bytes("x")));
    }
    ASSERT_TRUE(writer->finish());
    auto archive = Archive::open_file(path);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entries()[1].flags & 0x800, 0);
    auto run =
        run_tool("/usr/bin/python3 " + shell_quote(read_zip) + " " + shell_quote(path.string()) +
                 " " + shell_quote((home.path() / "out").string()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ok.xml"), std::string::npos) << run.output;
}

TEST(ZipWriter, RefusesWhatTheFormatCannotHoldWithoutZip64) {
    TempHome home;
    auto writer = Writer::create(home.path() / "big.zip", {});
    ASSERT_TRUE(writer);
    // A name's length is a 16-bit field, so 65535 bytes is the most it can hold.
    auto long_name = writer->start_entry(std::string(70000, 'n'));
    ASSERT_FALSE(long_name);
    EXPECT_EQ(long_name.error().kind, ErrorKind::TooLarge);

    // Address space only: the size is refused before a byte is read.
    constexpr std::size_t four_gib = std::size_t{1} << 32;
#ifdef _WIN32
    // Reserved pages without access fault when touched, so here a writer that read the data before
    // checking the size would crash the test.
    void* huge = VirtualAlloc(nullptr, four_gib, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(huge, nullptr);
#else
    void* huge =
        mmap(nullptr, four_gib, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(huge, MAP_FAILED);
#endif
    // Starting an entry must work again right after the refused name. The size given below, 2^32,
    // is one more than a 32-bit size field can hold.
    ASSERT_TRUE(writer->start_entry("huge.bin"));
    auto written = writer->write_entry(
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(huge), four_gib));
#ifdef _WIN32
    // Released before the assertions, since a failing ASSERT leaves the test at once and would
    // skip it. MEM_RELEASE requires a size of 0.
    VirtualFree(huge, 0, MEM_RELEASE);
#else
    munmap(huge, four_gib);
#endif
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::TooLarge);

    // The archive goes on without the refused entry.
    ASSERT_TRUE(writer->start_entry("small.txt"));
    ASSERT_TRUE(writer->write_entry(text_bytes("small")));
    ASSERT_TRUE(writer->finish());
    auto archive = Archive::open_file(home.path() / "big.zip");
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(archive->entries()[0].name, "small.txt");
}

// pieces_of
//
// Hands `bytes` over as a streamed entry's pull does; fails once `fail_at`
// bytes have been handed over.
support::zip::Pull pieces_of(const Bytes& bytes, std::size_t fail_at = SIZE_MAX) {
    // The position is shared, so copies of the pull continue from one place. The bytes are
    // captured by reference and must outlive the pull.
    auto at = std::make_shared<std::size_t>(0);
    return
        [&bytes, at, fail_at](std::span<std::uint8_t> buffer) -> support::zip::Result<std::size_t> {
            // Checked only between calls, so a call can run past the mark: with fail_at at 1.5 MiB
            // and a 1 MiB buffer, two calls succeed and the third fails.
            if (*at >= fail_at) {
                return support::zip::Error{ErrorKind::Io, "the disk went away"};
            }
            // Once the bytes are used up this is 0, which tells the writer that the data has
            // ended.
            std::size_t n = std::min(buffer.size(), bytes.size() - *at);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(*at), n, buffer.begin());
            *at += n;
            return n;
        };
}

// Entries streamed in pieces beside a whole one: a map file of several
// compression jobs and pieces, and an empty one.
const Bytes streamed_map = map_like_bytes((5 << 20) + 123, 3);
// Must stay below streamed_map, which it copies during static initialization.
const std::vector<std::pair<std::string, Bytes>> streamed_entries = {
    {"careerSavegame.xml", text_bytes("<careerSavegame/>")},
    {"map\\densityMap_fruits.gdm", streamed_map},
    {"empty.grle", {}},
};

fs::path write_streamed_sample(const fs::path& path, int workers) {
    auto writer = Writer::create(path, {});
    EXPECT_TRUE(writer);
    EXPECT_TRUE(writer->start_entry(streamed_entries[0].first));
    EXPECT_TRUE(writer->write_entry(streamed_entries[0].second));
    // Starts at 1 because the first entry was written whole above.
    for (std::size_t i = 1; i < streamed_entries.size(); ++i) {
        const auto& [name, bytes] = streamed_entries[i];
        EXPECT_TRUE(writer->start_entry(name));
        auto written = writer->write_streamed(bytes.size(), pieces_of(bytes), workers);
        EXPECT_TRUE(written) << written.error().text;
    }
    EXPECT_TRUE(writer->finish());
    return path;
}

TEST(ZipWriter, StreamedEntriesReadBackAndAreTheSameOnOneWorkerAsOnMany) {
    TempHome home;
    // Each worker count must read back correctly; the byte-for-byte comparison after the loop
    // covers only 1 and 6. It can hold because both archives use the same default stamp.
    for (int workers : {0, 1, 6}) {
        auto path =
            write_streamed_sample(home.path() / ("w" + std::to_string(workers) + ".zip"), workers);
        auto archive = Archive::open_file(path);
        ASSERT_TRUE(archive) << archive.error().text;
        ASSERT_EQ(archive->entries().size(), streamed_entries.size());
        for (std::size_t i = 0; i < streamed_entries.size(); ++i) {
            EXPECT_EQ(archive->entries()[i].name, streamed_entries[i].first);
            EXPECT_EQ(archive->entries()[i].size, streamed_entries[i].second.size());
            auto content = archive->read(i);
            ASSERT_TRUE(content) << content.error().text;
            EXPECT_EQ(*content, streamed_entries[i].second) << workers << " " << i;
        }
    }
    EXPECT_EQ(read_file(home.path() / "w1.zip"), read_file(home.path() / "w6.zip"));
}

TEST(ZipWriter, IndependentReadersReadStreamedEntries) {
    SKIP_ON_WINDOWS("runs python3 or 7zz, Linux tools");
    TempHome home;
    auto path = write_streamed_sample(home.path() / "out.zip", 4);
    auto run =
        run_tool("/usr/bin/python3 " + shell_quote(read_zip) + " " + shell_quote(path.string()) +
                 " " + shell_quote((home.path() / "out").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_file(home.path() / "out/map/densityMap_fruits.gdm"), streamed_map);
    // Has 7zz decompress every entry and verify its checksum without extracting.
    auto tested = run_tool("7zz t " + shell_quote(path.string()));
    EXPECT_EQ(tested.status, 0) << tested.output;
}

TEST(ZipWriter, AStreamedEntryThatFailsIsLeftOut) {
    struct Case {
        std::string label;
        std::uint64_t announced;
        std::size_t fail_at;
        std::string error;
    };
    const Bytes content = map_like_bytes(3 << 20, 5);
    // The content is 3145728 bytes. Announcing 3145729 makes the pull run dry one byte early, and
    // announcing 3145727 leaves one byte over. SIZE_MAX keeps the pull itself from failing in
    // those two cases.
    const std::vector<Case> cases = {
        {"a pull that fails half-way", content.size(), content.size() / 2, "the disk went away"},
        {"fewer bytes than announced", content.size() + 1, SIZE_MAX, "fewer bytes"},
        {"more bytes than announced", content.size() - 1, SIZE_MAX, "more bytes"},
    };
    for (const auto& c : cases) {
        TempHome home;
        auto path = home.path() / "out.zip";
        auto writer = Writer::create(path, {});
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->start_entry("before.xml"));
        ASSERT_TRUE(writer->write_entry(text_bytes("before")));
        ASSERT_TRUE(writer->start_entry("broken.grle"));
        auto written = writer->write_streamed(c.announced, pieces_of(content, c.fail_at), 2);
        ASSERT_FALSE(written) << c.label;
        EXPECT_NE(written.error().text.find(c.error), std::string::npos)
            << c.label << ": " << written.error().text;
        ASSERT_TRUE(writer->start_entry("after.xml"));
        ASSERT_TRUE(writer->write_entry(text_bytes("after")));
        ASSERT_TRUE(writer->finish());
        auto archive = Archive::open_file(path);
        ASSERT_TRUE(archive) << c.label << ": " << archive.error().text;
        // Only the entries before and after the broken one may be listed. Reading the later one
        // shows that its recorded position is right despite the failure in between.
        ASSERT_EQ(archive->entries().size(), 2u) << c.label;
        EXPECT_EQ(archive->entries()[1].name, "after.xml") << c.label;
        auto after = archive->read(1);
        ASSERT_TRUE(after) << c.label << ": " << after.error().text;
        EXPECT_EQ(*after, text_bytes("after")) << c.label;
    }
}

TEST(ZipWriter, ReportsAFullDiskWhenFinishing) {
    // On Linux this device opens normally but fails each write with "no space left".
    auto writer = Writer::create("/dev/full", {});
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->start_entry("a.txt"));
    (void)writer->write_entry(text_bytes("content"));
    // The result of write_entry is ignored because buffering may hide the failure until now;
    // finish must report it in either case.
    auto finished = writer->finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, ErrorKind::Io);
}

TEST(ZipWriter, FailsToCreateInAMissingFolder) {
    TempHome home;
    // The parent folder doesn't exist, and create must report that instead of making it.
    auto writer = Writer::create(home.path() / "missing" / "out.zip", {});
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error().kind, ErrorKind::Io);
}

} // namespace

/*
 * Drives unwrap_and_save_savegame() against a slot in a throwaway home and holds it to one rule: a
 * download goes in whole, or the slot stays as it was. Archives come from archive_of(), from the
 * byte-level builder or from prepared files, and damage_entry() spoils some of them.
 * Slot::unwrap() passes them in as bytes or as a stream and returns the answer (true, or null on
 * failure) with the captured log; read_tree(), beside() and open_below() then show what is on disk
 * or still open. The last two tests run croplink-invoke as a process of its own.
 */
#include "app/report.h"
#include "common/text/utf8_path.h"
#include "file_utils/read_files_as_zip.h"
#include "savegame/unwrap_and_save_savegame.h"
#include "support/zip/zip.h"
#include "testing/archive_tools.h"
#include "testing/arriving.h"
#include "testing/files.h"
#include "testing/hostile_zip.h"
#include "testing/invoke.h"
#include "testing/temp_home.h"
#include "testing/windows_skip.h"

#include <gtest/gtest.h>
#include <optional>
#ifdef _WIN32
#include <windows.h>
#else
#include "testing/file_size_limit.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace test_files;

namespace {

app::AppHandle real_app(const TempHome& home) {
    // The callback reports success and does nothing else, so no test here depends on what is sent
    // through it.
    return app::AppHandle(
        home.folders(),
        [](std::string_view, const app::Json&) -> support::Result<void> { return {}; });
}

// Writes an archive of our own with entries of any name, as downloads may
// hold them.
Bytes archive_of(const std::vector<std::pair<std::string, Bytes>>& entries,
                 const fs::path& scratch) {
    // made.zip stays in `scratch` after the call. Callers pass the root of the home, which lies
    // outside the folders that beside() and read_tree() look at.
    auto path = scratch / "made.zip";
    auto writer = support::zip::Writer::create(path, {});
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // Bytes cannot do.
    EXPECT_TRUE(writer);
    for (const auto& [name, bytes] : entries) {
        EXPECT_TRUE(writer->start_entry(name));
        EXPECT_TRUE(writer->write_entry(bytes));
    }
    EXPECT_TRUE(writer->finish());
    return read_file(path);
}

// Damages entry `index` of an archive of ours: its data, or its encryption flag.
enum class Damage { Data, Crc, Encryption };
// `index` counts from 0, so 2 means the third entry. Being void, this function can use ASSERT, but
// a failing one leaves only this function and not the test that called it.
void damage_entry(Bytes& bytes, std::size_t index, Damage damage) {
    auto archive = support::zip::Archive::open_memory(bytes);
    ASSERT_TRUE(archive);
    const auto& entry = archive->entries()[index];
    std::size_t local = static_cast<std::size_t>(entry.local_header_offset);
    if (damage == Damage::Data) {
        // A local header has 30 fixed bytes, then the name. For farms.xml (9 letters) this flips
        // the byte at local + 47, the ninth after the name. The central record is not touched, so
        // the damage lies in the entry alone.
        bytes[local + 30 + entry.name.size() + 8] ^= 0xFF;
        return;
    }
    if (damage == Damage::Encryption) {
        // Bit 0 of the flags at offset 6 marks an encrypted entry. The central record has its own
        // copy of the flags, which the loop below sets as well, so that the two agree.
        bytes[local + 6] |= 1;
    }
    // The central record holds the flag and the CRC-32.
    for (std::size_t at = bytes.size() - 4; at-- > 0;) {
        // PK 1 2 opens a central record, whose name starts at offset 46. The same four bytes may
        // turn up by chance in compressed data, so the name must match too. The signature is
        // tested first, which keeps the name from being read at positions that hold no record.
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2 &&
            std::string(reinterpret_cast<const char*>(&bytes[at + 46]), entry.name.size()) ==
                entry.name) {
            if (damage == Damage::Encryption) {
                bytes[at + 8] |= 1;
            } else {
                // Only the central CRC-32 at offset 16 changes; the local header and the data stay
                // intact. The entry therefore still decompresses, and the fault shows only when
                // the checksum of the result is compared.
                bytes[at + 16] ^= 0x5A;
            }
        }
    }
}

// A home with the paths of one slot in it. `home` must stay the first member, since `game` and
// `folder` are built from it. No folder below the home is created here, so a test can tell whether
// the unpacking made one. Loops over cases make a new Slot each time, so no case sees the files of
// the one before.
struct Slot {
    TempHome home;
    fs::path game = home.documents() / "My Games" / "FarmingSimulator2025";
    fs::path folder = game / "savegame3";

    std::pair<app::Json, std::string> unwrap(const Bytes& data) {
        // The log goes to standard output, so it is captured around the call. The answer is stored
        // first because reading the capture also ends it.
        testing::internal::CaptureStdout();
        auto answer = savegame::unwrap_and_save_savegame(real_app(home), data,
                                                         "My Games/FarmingSimulator2025/savegame3");
        return {answer, testing::internal::GetCapturedStdout()};
    }

    // A stream can be read only once, so it is taken by value and moved on; the overload for bytes
    // leaves its argument usable for a second try.
    std::pair<app::Json, std::string> unwrap(support::ByteStream data) {
        testing::internal::CaptureStdout();
        auto answer = savegame::unwrap_and_save_savegame(real_app(home), std::move(data),
                                                         "My Games/FarmingSimulator2025/savegame3");
        return {answer, testing::internal::GetCapturedStdout()};
    }

    // What lies beside the slot: a staging folder must not remain.
    std::vector<std::string> beside() const {
        // Names starting with a dot are listed too, which is how a staging folder would show. The
        // order is whatever the file system gives, so a test that expects several names has to
        // sort them.
        std::vector<std::string> names;
        if (fs::exists(game)) {
            for (const auto& entry : fs::directory_iterator(game)) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
};

const Tree savegame_tree = sample_savegame();

// The files this process holds open below `folder`. A scratch file without a
// name still shows here ("#123 (deleted)") while it is open, and keeps its
// disk space for as long.
std::vector<std::string> open_below(const fs::path& folder) {
    // Stays empty where there is no /proc, so the checks for open files prove something on Linux
    // only.
    std::vector<std::string> open;
#ifdef __linux__
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto target = fs::read_symlink(fd.path(), ec).string();
        // Comparing only the start of the text also catches a removed file, whose link target
        // keeps the folder and gains a suffix.
        if (!ec && target.starts_with(folder.string())) {
            open.push_back(target);
        }
    }
#endif
    return open;
}

// Three small entries and one of several read buffers, the third of them
// damageable.
Bytes streamed_archive(const fs::path& scratch) {
    // The 3 MiB of random bytes do not compress, so the archive is larger than 3 MiB and its
    // middle falls inside terrain.grle, behind the three small entries. The tests that stop
    // half-way, limit the file size to 1 MiB or kill the reader rely on that size. farms.xml has
    // index 2 for damage_entry().
    return archive_of({{"careerSavegame.xml", text_bytes("new career")},
                       {"sub/a.xml", text_bytes("new a")},
                       {"farms.xml", text_bytes(std::string(5000, 'n'))},
                       {"map/terrain.grle", random_bytes(3 << 20, 11)}},
                      scratch);
}

TEST(UnwrapAndSaveSavegame, AnArchiveArrivingInPiecesUnpacksToIdenticalBytesAndLeavesNothing) {
    Slot s;
    // mine.xml is not in the archive and has to survive: unpacking merges into the slot and does
    // not replace it.
    write_tree(s.folder, {{"mine.xml", text_bytes("keep")}});
    auto [answer, log] = s.unwrap(arriving(streamed_archive(s.home.path()), 7777));
    EXPECT_EQ(answer, true) << log;
    EXPECT_EQ(read_tree(s.folder), (Tree{{"careerSavegame.xml", text_bytes("new career")},
                                         {"farms.xml", text_bytes(std::string(5000, 'n'))},
                                         {"map/terrain.grle", random_bytes(3 << 20, 11)},
                                         {"mine.xml", text_bytes("keep")},
                                         {"sub/a.xml", text_bytes("new a")}}));
    EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"});
    EXPECT_EQ(open_below(s.game), std::vector<std::string>{});
}

// However the streamed archive fails, the slot stays as it was and neither a
// staging folder nor the scratch file remains, named or open.
TEST(UnwrapAndSaveSavegame, AStreamedArchiveThatStopsOrFailsLeavesTheSlotAndNoScratchFile) {
    // `stream` takes the archive by value so that it can damage it and move it on. `logged` is the
    // text right after "[ERROR] " and may be just the beginning of the message.
    struct Case {
        std::string label;
        std::function<support::ByteStream(Bytes archive)> stream;
        std::string logged;
        bool disk_full = false;
    };
    const std::vector<Case> cases = {
        {"stops arriving half-way",
         [](Bytes archive) {
             // The size is read in a statement of its own: arguments of one call have no fixed
             // order, so in the same call the move could empty the archive first.
             std::size_t half = archive.size() / 2;
             return arriving(std::move(archive), 65536, half, "connection reset");
         },
         "Error creating zip archive: the archive stopped arriving: connection reset"},
        {"ends half-way",
         [](Bytes archive) {
             // Here the stream ends without an error of its own. The records that close a Zip
             // archive stand at its end, so the first half has none and is reported as an invalid
             // archive, not as a broken transfer.
             std::size_t half = archive.size() / 2;
             return arriving(std::move(archive), 65536, half);
         },
         "Error creating zip archive: invalid Zip archive"},
        {"third entry's CRC-32 wrong",
         [](Bytes archive) {
             // Two good entries come before the damaged one, so the failure comes at a point where
             // part of the archive has already proved readable.
             damage_entry(archive, 2, Damage::Crc);
             return arriving(std::move(archive), 65536);
         },
         "Error creating zip archive: invalid Zip archive: CRC-32 mismatch in farms.xml"},
#ifndef _WIN32
        {"the disk fills while it arrives",
         [](Bytes archive) { return arriving(std::move(archive), 65536); },
         "Error creating zip archive: cannot write the scratch file: File too large", true},
#endif
    };
    // careerSavegame.xml is in the archive too and would show a partial write; mine.xml is not and
    // would show a slot that was cleared.
    const Tree before = {{"careerSavegame.xml", text_bytes("old career")},
                         {"mine.xml", text_bytes("keep")}};
    for (const auto& c : cases) {
        Slot s;
        write_tree(s.folder, before);
        // Built before the file size limit below is set: streamed_archive() itself writes a file
        // of more than 3 MiB, which the limit of 1 MiB would stop.
        auto stream = c.stream(streamed_archive(s.home.path()));
        std::pair<app::Json, std::string> outcome;
        if (c.disk_full) {
#ifndef _WIN32
            // The limit lasts for this block only, so the checks after it run without one.
            FileSizeLimit full(1 << 20);
            outcome = s.unwrap(std::move(stream));
#endif
        } else {
            outcome = s.unwrap(std::move(stream));
        }
        auto& [answer, log] = outcome;
        EXPECT_TRUE(answer.is_null()) << c.label;
        EXPECT_NE(log.find("[ERROR] " + c.logged), std::string::npos) << c.label << "\n" << log;
        EXPECT_EQ(read_tree(s.folder), before) << c.label;
        EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"}) << c.label;
        EXPECT_EQ(open_below(s.game), std::vector<std::string>{}) << c.label;
    }
}

// The scratch file waits in the nearest folder that exists, so a stream that
// is no archive creates no folder on its way to the slot.
TEST(UnwrapAndSaveSavegame, AStreamedNonArchiveCreatesNothing) {
    Slot s;
    // Documents exists but My Games does not, which makes Documents the nearest existing folder.
    // The count at the end shows that it is still empty, so the scratch file has left no name
    // there either.
    fs::create_directories(s.home.documents());
    auto [answer, log] = s.unwrap(arriving(text_bytes("<html>502 Bad Gateway</html>"), 4096));
    EXPECT_TRUE(answer.is_null());
    EXPECT_NE(log.find("[ERROR] Error creating zip archive: invalid Zip archive"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(s.home.documents() / "My Games"));
    EXPECT_EQ(std::distance(fs::directory_iterator(s.home.documents()), fs::directory_iterator()),
              0);
}

TEST(UnwrapAndSaveSavegame, UnpacksWhatWePackedToIdenticalBytes) {
    Slot s;
    write_tree(s.game / "savegame1", savegame_tree);
    // The packed archive is put into this folder, which a new home does not have.
    fs::create_directories(s.home.app_local_data());
    auto packed = file_utils::read_files_as_zip(real_app(s.home), "My Games/FarmingSimulator2025",
                                                "savegame1");
    // ASSERT, because taking the path out of the answer below needs a string.
    ASSERT_TRUE(packed.is_string());
    auto [answer, log] = s.unwrap(read_file(packed.get<std::string>()));
    EXPECT_EQ(answer, true) << log;
    EXPECT_EQ(read_tree(s.folder), savegame_tree);
    // The slot's path as the command resolves it: Windows keeps the given "/".
    auto slot = s.home.documents() / "My Games/FarmingSimulator2025/savegame3";
    EXPECT_NE(log.find("unwrap_savegame " + app::quoted(slot)), std::string::npos) << log;
}

// A savegame packed by another writer, named by writer and method.
class UnpacksOtherWriters : public testing::TestWithParam<std::string> {};

TEST_P(UnpacksOtherWriters, ToIdenticalBytes) {
    Slot s;
    // The parameter is the end of the file's name, such as "7z_lzma" for savegame_7z_lzma. The
    // archives were packed from the same tree, so one expected tree serves them all.
    auto [answer, log] = s.unwrap(read_file(test_archives::path("savegame_" + GetParam())));
    EXPECT_EQ(answer, true) << log;
    EXPECT_EQ(read_tree(s.folder), test_archives::tree("savegame"));
}

// The last argument uses the parameter itself as the test's name. GoogleTest accepts only letters,
// digits and underscores there, so a new value must keep to them.
INSTANTIATE_TEST_SUITE_P(Writers, UnpacksOtherWriters,
                         testing::Values("python_stored", "python_deflate", "python_bzip2",
                                         "python_lzma", "python_zip64", "7z_deflate64", "7z_bzip2",
                                         "7z_lzma"),
                         [](const auto& info) { return info.param; });

TEST(UnwrapAndSaveSavegame, SkipsUnsafeNamesAndSplitsAtBothSeparators) {
    Slot s;
    // The first four names would lead out of the slot: up a level with either separator, to the
    // root, or to a drive. They are skipped without failing the archive, so the answer is still
    // true. "folder/" ends in a separator and becomes a folder; its one byte is written nowhere.
    auto data = archive_of({{"../escaped.xml", {1}},
                            {"..\\escaped2.xml", {2}},
                            {"/rooted.xml", {3}},
                            {"C:\\drive.xml", {4}},
                            {"careerSavegame.xml", {5}},
                            {"sub\\deeper\\file.xml", {6}},
                            {"folder/", {7}}},
                           s.home.path());
    auto [answer, log] = s.unwrap(data);
    EXPECT_EQ(answer, true) << log;
    EXPECT_EQ(read_tree(s.folder),
              (Tree{{"careerSavegame.xml", {5}}, {"sub/deeper/file.xml", {6}}}));
    // read_tree() lists regular files only, so an empty folder needs a check of its own.
    EXPECT_TRUE(fs::is_directory(s.folder / "folder"));
    EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"});
    // One level up from the slot is `game`, where "../escaped.xml" would have landed.
    EXPECT_FALSE(fs::exists(s.game / "escaped.xml"));
    EXPECT_FALSE(fs::exists(s.game / "escaped2.xml"));
}

TEST(UnwrapAndSaveSavegame, ReplacesFilesOfTheSameNameAndKeepsTheOthers) {
    Slot s;
    write_tree(s.folder,
               {{"careerSavegame.xml", text_bytes("old")}, {"mine.xml", text_bytes("keep")}});
    // Of two entries with one name, the later one is what stays.
    auto [answer, log] = s.unwrap(archive_of(
        {{"careerSavegame.xml", text_bytes("first")}, {"careerSavegame.xml", text_bytes("new")}},
        s.home.path()));
    EXPECT_EQ(answer, true) << log;
    EXPECT_EQ(read_tree(s.folder),
              (Tree{{"careerSavegame.xml", text_bytes("new")}, {"mine.xml", text_bytes("keep")}}));
}

// Two files on Linux, one on Windows: there the later entry is what stays,
// and the earlier one's long write must not run into it.
TEST(UnwrapAndSaveSavegame, NamesThatDifferOnlyInCaseAreWhatTheFileSystemMakesOfThem) {
    Slot s;
    // 4 MiB that do not compress keep the first entry's write going for long, while the second
    // entry holds five bytes.
    Bytes earlier = random_bytes(4 << 20, 3);
    auto [answer, log] = s.unwrap(
        archive_of({{"farms.xml", earlier}, {"FARMS.xml", text_bytes("later")}}, s.home.path()));
    EXPECT_EQ(answer, true) << log;
#ifdef _WIN32
    // The surviving file carries the later entry's spelling as well as its content.
    Tree expected{{"FARMS.xml", text_bytes("later")}};
#else
    Tree expected{{"farms.xml", earlier}, {"FARMS.xml", text_bytes("later")}};
#endif
    auto unpacked = read_tree(s.folder);
    EXPECT_TRUE(unpacked == expected) << unpacked.size() << " files, farms.xml holding "
                                      << unpacked.begin()->second.size() << " bytes";
}

// A well-formed archive without entries is a success, unlike the zero bytes in
// NoArchiveCreatesNothing, which are no archive and give null. Neither creates the slot.
TEST(UnwrapAndSaveSavegame, AnEmptyArchiveWritesNothing) {
    Slot s;
    auto [answer, log] = s.unwrap(archive_of({}, s.home.path()));
    EXPECT_EQ(answer, true) << log;
    EXPECT_FALSE(fs::exists(s.folder));
}

// Any failure leaves the slot exactly as it was and no staging folder behind.
TEST(UnwrapAndSaveSavegame, AFailureLeavesTheSlotAsItWas) {
    // `data` is a function so that each archive is built inside the home of its own case, and the
    // large ones only when their turn comes.
    struct Case {
        std::string label;
        std::function<Bytes(const fs::path& scratch)> data;
        std::string logged;
    };
    // Three entries of which the third is damaged.
    auto third_damaged = [](Damage damage) {
        // `damage` is captured by value because the returned function is called long after
        // third_damaged() has ended.
        return [damage](const fs::path& scratch) {
            auto bytes = archive_of({{"careerSavegame.xml", text_bytes("new career")},
                                     {"sub/a.xml", text_bytes("new a")},
                                     {"farms.xml", text_bytes(std::string(5000, 'n'))}},
                                    scratch);
            damage_entry(bytes, 2, damage);
            return bytes;
        };
    };
    const std::vector<Case> cases = {
        {"no archive", [](const fs::path&) { return Bytes{}; },
         "Error creating zip archive: invalid Zip archive"},
        {"third entry damaged", third_damaged(Damage::Data),
         "Error creating zip archive: invalid Zip archive"},
        {"third entry's CRC-32 wrong", third_damaged(Damage::Crc),
         "Error creating zip archive: invalid Zip archive: CRC-32 mismatch in farms.xml"},
        {"third entry encrypted", third_damaged(Damage::Encryption),
         "Error creating zip archive: entry farms.xml is encrypted"},
        {"encrypted by 7-Zip with AES",
         [](const fs::path&) { return read_file(test_archives::path("savegame_7z_aes")); },
         "Error creating zip archive: entry careerSavegame.xml is encrypted"},
        {"entries sharing one piece of data",
         [](const fs::path&) {
             hostile_zip::Builder zip;
             auto content = hostile_zip::stored("new career");
             // One local record, two central records that both point at its offset: the archive is
             // small, yet each name claims the same content.
             auto at = zip.add_local("careerSavegame.xml", content);
             zip.add_central("careerSavegame.xml", content, at);
             zip.add_central("sub/a.xml", content, at);
             return zip.finish();
         },
         "Error creating zip archive: invalid Zip archive: entries overlap"},
        {"more entries than we read",
         [](const fs::path&) {
             hostile_zip::Builder zip;
             // The <= makes one entry more than the limit, 100001 in the expected message. That is
             // above 65535, so finish() also writes the ZIP64 end records, and the reader has to
             // take the count from there.
             for (std::size_t i = 0; i <= support::zip::max_entries; ++i) {
                 zip.add("f" + std::to_string(i), hostile_zip::stored(""));
             }
             return zip.finish();
         },
         "Error creating zip archive: the archive holds 100001 entries"},
        {"entries claiming more than a savegame holds",
         [](const fs::path&) {
             hostile_zip::Builder zip;
             for (int i = 0; i < 5; ++i) {
                 auto claim = hostile_zip::stored("x");
                 // Five claims add up to 18.75 GiB, over the limit of 16; four would make 15 and
                 // stay below it. The size field has 32 bits, so one entry alone cannot claim
                 // enough. Each entry really holds one byte, so the refusal rests on the claimed
                 // sizes.
                 claim.size = 0xF0000000u; // 3.75 GiB each
                 zip.add("f" + std::to_string(i), claim);
             }
             return zip.finish();
         },
         "Error creating zip archive: the archive would unpack to more than the 16 GiB"},
        {"a small archive that really unpacks to 1,000 times its size",
         [](const fs::path&) {
             hostile_zip::Builder zip;
             zip.add("careerSavegame.xml", hostile_zip::stored("new career"));
             // 300 MiB are 314572800 bytes, and the 10 of "new career" make the 314572810 in the
             // message. The zeros shrink to about a thousandth, far beyond the allowed 256 times,
             // while the total stays well below 16 GiB, so it is the ratio that refuses this
             // archive.
             zip.add("zeros.bin", hostile_zip::deflated_zeros(300u << 20));
             return zip.finish();
         },
         "Error creating zip archive: the archive would unpack to 314572810 bytes, more than 256 "
         "times its size"},
        {"a file where the archive has a folder",
         [](const fs::path& scratch) {
             // The slot holds mine.xml as a file, and this entry needs a folder of that name. Just
             // the common start of the message is compared for this case.
             return archive_of(
                 {{"careerSavegame.xml", text_bytes("new career")}, {"mine.xml/inner.xml", {1}}},
                 scratch);
         },
         "Error creating zip archive: "},
    };
    // mine.xml has to be a file here, since the last case collides with it.
    const Tree before = {{"careerSavegame.xml", text_bytes("old career")},
                         {"farms.xml", text_bytes("old farms")},
                         {"mine.xml", text_bytes("keep")}};
    for (const auto& c : cases) {
        Slot s;
        write_tree(s.folder, before);
        auto [answer, log] = s.unwrap(c.data(s.home.path()));
        EXPECT_TRUE(answer.is_null()) << c.label;
        EXPECT_NE(log.find("[ERROR] " + c.logged), std::string::npos) << c.label << "\n" << log;
        // The whole tree is compared, so an entry unpacked before the failure would show, and so
        // would an old file that went missing.
        EXPECT_EQ(read_tree(s.folder), before) << c.label;
        EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"}) << c.label;
    }
}

// A subfolder of the slot that links elsewhere (here: another file system,
// where no file can be renamed into) must not lose the slot's consistency.
TEST(UnwrapAndSaveSavegame, ALinkedSubfolderIsRefusedAndNothingChanges) {
    SKIP_ON_WINDOWS("makes symbolic links, which need a privilege on Windows");
    Slot s;
    // /dev/shm is a file system in memory, apart from the one that holds the home in most setups.
    // Borrowing the home's random folder name keeps parallel runs from meeting there.
    fs::path elsewhere = fs::path("/dev/shm") / s.home.path().filename();
    write_tree(elsewhere, {{"a.xml", text_bytes("linked")}});
    write_tree(s.folder, {{"careerSavegame.xml", text_bytes("old career")}});
    fs::create_directory_symlink(elsewhere, s.folder / "vehicles");
    auto [answer, log] = s.unwrap(archive_of(
        {{"careerSavegame.xml", text_bytes("new career")}, {"vehicles/b.xml", text_bytes("new b")}},
        s.home.path()));
    EXPECT_TRUE(answer.is_null()) << log;
    EXPECT_NE(log.find("is a link to a folder"), std::string::npos) << log;
    // read_tree() does not follow links to folders, so a.xml behind the link is not listed.
    // careerSavegame.xml is still the old one although its own entry was harmless: one refused
    // entry refuses the archive.
    EXPECT_EQ(read_tree(s.folder), (Tree{{"careerSavegame.xml", text_bytes("old career")}}));
    EXPECT_TRUE(fs::is_symlink(s.folder / "vehicles"));
    EXPECT_EQ(read_tree(elsewhere), (Tree{{"a.xml", text_bytes("linked")}}));
    EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"});
    // This folder lies outside the home, so the home's destructor does not remove it.
    fs::remove_all(elsewhere);
}

// Unlike a linked subfolder, a slot that is itself a link is accepted: the files go to the link's
// target, and the link is not replaced by a real folder.
TEST(UnwrapAndSaveSavegame, ASlotThatIsALinkKeepsItsLinkAndItsOtherFiles) {
    SKIP_ON_WINDOWS("makes symbolic links, which need a privilege on Windows");
    Slot s;
    fs::path real = s.home.path() / "other drive" / "savegame3";
    write_tree(real, {{"careerSavegame.xml", text_bytes("old")}, {"sub/mine.xml", {7}}});
    // The link is created inside `game`, so that folder has to exist first.
    fs::create_directories(s.game);
    fs::create_directory_symlink(real, s.folder);
    auto [answer, log] = s.unwrap(archive_of(
        {{"careerSavegame.xml", text_bytes("new")}, {"sub/new.xml", {8}}}, s.home.path()));
    EXPECT_EQ(answer, true) << log;
    EXPECT_TRUE(fs::is_symlink(s.folder));
    EXPECT_EQ(read_tree(real), (Tree{{"careerSavegame.xml", text_bytes("new")},
                                     {"sub/mine.xml", {7}},
                                     {"sub/new.xml", {8}}}));
}

#ifdef _WIN32
// The game holding a file of the slot open, as programs open files: then
// Windows refuses to rename the slot, and no file that is open can be
// removed. The download is refused, nothing changes, no staging remains, and
// once the file is closed the same download goes in.
TEST(UnwrapAndSaveSavegame, AFileTheGameHoldsOpenStopsTheDownloadAndNothingChanges) {
    // `hold` opens the given file and returns the function that closes it again, so one loop can
    // treat CreateFileW and _wfopen alike.
    struct Case {
        std::string label;
        std::function<std::function<void()>(const fs::path&)> hold;
    };
    auto create_file = [](DWORD share) {
        return [share](const fs::path& path) -> std::function<void()> {
            // `share` says what others may do with the file while this handle is open. The cases
            // go from nothing to everything, and the download must be refused even where deleting
            // is shared.
            HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(file, INVALID_HANDLE_VALUE);
            return [file] { CloseHandle(file); };
        };
    };
    const std::vector<Case> cases = {
        {"CreateFileW sharing nothing", create_file(0)},
        {"CreateFileW sharing reading and writing",
         create_file(FILE_SHARE_READ | FILE_SHARE_WRITE)},
        {"CreateFileW sharing reading, writing and deleting",
         create_file(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)},
        {"_wfopen for reading",
         [](const fs::path& path) -> std::function<void()> {
             FILE* file = _wfopen(path.c_str(), L"rb");
             EXPECT_NE(file, nullptr);
             return [file] { std::fclose(file); };
         }},
    };
    const Tree before = {{"careerSavegame.xml", text_bytes("old career")},
                         {"vehicles/vehicles.xml", text_bytes("old vehicles")},
                         {"mine.xml", text_bytes("keep")}};
    for (const auto& c : cases) {
        Slot s;
        write_tree(s.folder, before);
        // Packed once and used twice below, so the second try differs from the first only in the
        // file being closed.
        auto download = archive_of({{"careerSavegame.xml", text_bytes("new career")},
                                    {"vehicles/vehicles.xml", text_bytes("new vehicles")}},
                                   s.home.path());
        auto close = c.hold(s.folder / "vehicles" / "vehicles.xml");
        auto [answer, log] = s.unwrap(download);
        // Checked while the file is still held: the staging folder must be gone by then, not just
        // after the game is closed.
        EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"}) << c.label;
        // Closed before the tree is read, because a handle that shares nothing would keep
        // read_tree() from opening the file.
        close();
        EXPECT_TRUE(answer.is_null()) << c.label;
        // The logged path ends in the held file's name, without its opening quote.
        EXPECT_NE(log.find(app::quoted(fs::path("vehicles") / "vehicles.xml").substr(1) +
                           " is open in another program; close the game and try again"),
                  std::string::npos)
            << c.label << "\n"
            << log;
        EXPECT_EQ(read_tree(s.folder), before) << c.label;

        auto [again, again_log] = s.unwrap(download);
        EXPECT_EQ(again, true) << c.label << "\n" << again_log;
        EXPECT_EQ(read_tree(s.folder), (Tree{{"careerSavegame.xml", text_bytes("new career")},
                                             {"vehicles/vehicles.xml", text_bytes("new vehicles")},
                                             {"mine.xml", text_bytes("keep")}}))
            << c.label;
        EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"}) << c.label;
    }
}
#endif

TEST(UnwrapAndSaveSavegame, StagingFoldersOfAKilledRunAreRemovedByTheNext) {
    Slot s;
    write_tree(s.folder, {{"careerSavegame.xml", text_bytes("old")}});
    // Just the first is a leftover of this slot with a number at its end, and it alone goes. The
    // second has no number there and the third belongs to savegame4, so both stay.
    for (const char* left : {".savegame3.unpacking-12345", ".savegame3.unpacking-notours",
                             ".savegame4.unpacking-99"}) {
        write_tree(s.game / left, {{"careerSavegame.xml", text_bytes("half")}});
    }
    auto [answer, log] =
        s.unwrap(archive_of({{"careerSavegame.xml", text_bytes("new")}}, s.home.path()));
    EXPECT_EQ(answer, true) << log;
    auto names = s.beside();
    // The directory gives its names in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".savegame3.unpacking-notours",
                                               ".savegame4.unpacking-99", "savegame3"}));
}

// Where the swap is three renames, a run killed between them leaves the new
// savegame under the swap's temporary name: the next run must neither leave
// the slot empty nor throw a complete savegame away, even when its own
// download fails.
TEST(UnwrapAndSaveSavegame, ASwapCutShortByAKillLeavesACompleteSavegameInTheSlot) {
    const Tree old_tree = {{"careerSavegame.xml", text_bytes("old")}};
    const Tree new_tree = {{"careerSavegame.xml", text_bytes("new")}, {"a.xml", text_bytes("a")}};
    // An empty optional means that the folder does not exist, which is not the same as an empty
    // folder.
    struct Case {
        std::string label;
        std::optional<Tree> slot;    // what the slot holds after the kill
        std::optional<Tree> staging; // what the staging name holds
        Tree expected;
    };
    // In the first case the slot still holds the complete old savegame, so that one stays and the
    // copy set aside is dropped. In the second the slot is missing, and the new savegame under the
    // temporary name is put in its place, not the old one from the staging name.
    const std::vector<Case> cases = {
        {"killed after the new savegame moved aside", old_tree, std::nullopt, old_tree},
        {"killed after the old savegame moved out", std::nullopt, old_tree, new_tree},
    };
    for (const auto& c : cases) {
        Slot s;
        const fs::path staging = s.game / ".savegame3.unpacking-12345";
        // Present in both cases: this is the new savegame under the swap's temporary name.
        write_tree(s.game / ".savegame3.unpacking-12345.tmp-678", new_tree);
        if (c.slot) {
            write_tree(s.folder, *c.slot);
        }
        if (c.staging) {
            write_tree(staging, *c.staging);
        }
        auto damaged = archive_of({{"careerSavegame.xml", text_bytes("newer")},
                                   {"b.xml", text_bytes("b")},
                                   {"farms.xml", text_bytes("f")}},
                                  s.home.path());
        // With this download bound to fail, what the slot holds afterwards can only come from the
        // recovery. Its "newer" and b.xml would show if any of it got in.
        damage_entry(damaged, 2, Damage::Crc);
        auto [answer, log] = s.unwrap(damaged);
        EXPECT_TRUE(answer.is_null()) << c.label << "\n" << log;
        EXPECT_EQ(read_tree(s.folder), c.expected) << c.label;
        // Both leftover names must be gone, whichever of them was used.
        EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"}) << c.label;
    }
}

TEST(UnwrapAndSaveSavegame, NoArchiveCreatesNothing) {
    Slot s;
    // Not even the game's folder may appear, as the input is refused before anything is created
    // for the slot.
    auto [answer, log] = s.unwrap(Bytes{});
    EXPECT_TRUE(answer.is_null());
    EXPECT_FALSE(fs::exists(s.game));
}

TEST(UnwrapAndSaveSavegame, RunsThroughTheCommandTableWithABytesArgument) {
    // A plain TempHome is enough: the command runs as another process, and its output comes back
    // through run_invoke() instead of a capture.
    TempHome home;
    fs::path game = home.documents() / "My Games" / "FarmingSimulator2025";
    write_tree(game / "savegame1", savegame_tree);
    fs::create_directories(home.app_local_data());
    auto packed = run_invoke(home, "read_files_as_zip",
                             R"({"path":"My Games/FarmingSimulator2025","filename":"savegame1"})");
    ASSERT_EQ(packed.status, 0) << packed.output;
    // The answer is the last line, after whatever was logged. With false as third argument a parse
    // error gives a discarded value instead of an exception, so the next line fails and prints the
    // whole output.
    auto answer = app::Json::parse(packed.last_line(), nullptr, false);
    ASSERT_TRUE(answer.is_string()) << packed.output;
    std::string archive = answer.get<std::string>();
    // Compared as paths: on Windows the answer keeps the "/" of the folder names.
    EXPECT_EQ(support::text::utf8_path(archive), home.app_local_data() / "savegame1.zip");

    // savegame2 does not exist yet. The bytes reach the command as its `data` argument, read from
    // the archive's path, and so do not have to fit into the JSON.
    auto unpacked = run_invoke(home, "unwrap_and_save_savegame",
                               R"({"dir":"My Games/FarmingSimulator2025/savegame2"})",
                               {"--bytes", "data=" + archive});
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    EXPECT_EQ(unpacked.last_line(), "true");
    EXPECT_EQ(read_tree(game / "savegame2"), savegame_tree);
}

// Killed while the archive arrives through croplink-invoke, the unpacking
// leaves nothing behind: the scratch file has no name to leave.
TEST(UnwrapAndSaveSavegame, KilledWhileTheArchiveArrivesLeavesNothingBehind) {
#ifdef _WIN32
    GTEST_SKIP() << "a named pipe and a kill, POSIX";
#else
    Slot s;
    const Tree before = {{"careerSavegame.xml", text_bytes("old career")}};
    write_tree(s.folder, before);
    Bytes archive = streamed_archive(s.home.path());
    fs::path pipe = s.home.path() / "body";
    // The pipe lies in the home's root, outside the game's folder, so beside() does not list it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // invoke_command_line() ends in a redirection; the shell still takes words after it as
    // arguments, so --bytes can simply be appended.
    std::string command_line =
        invoke_command_line(s.home.path().string(), "unwrap_and_save_savegame",
                            R"({"dir":"My Games/FarmingSimulator2025/savegame3"})") +
        " --bytes data=" + shell_quote(pipe.string()) + " >/dev/null";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leads a new process group whose number is its own pid, which lets the kill
        // below reach both at once.
        setpgid(0, 0); // the shell and croplink-invoke go together
        execl("/bin/sh", "sh", "-c", command_line.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl() fails. _exit() ends the copy of the test process without running
        // the exit handlers it inherited.
        _exit(127);
    }
    // Without this a reader that quits early would end the whole test program with SIGPIPE; now
    // write() returns -1 and the assertion reports it. It is set after fork() because an ignored
    // signal stays ignored through exec, and the child should start with the usual handling.
    auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    // Opening a pipe for writing waits until a reader has opened it. From here on the child is
    // therefore past setpgid(), and its group exists for the kill.
    int body = open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(body, 0);
    // The pipe holds 64 KiB: once half the archive is written, the reader has
    // taken in more than a MiB of it.
    std::size_t written = 0;
    while (written < archive.size() / 2) {
        // write() may take less than it is offered, so the loop goes on from what was really
        // written.
        ssize_t n = write(body, archive.data() + written, archive.size() / 2 - written);
        ASSERT_GT(n, 0) << "croplink-invoke stopped reading";
        written += static_cast<std::size_t>(n);
    }
    // The pipe is still open at this point. Closing it first would look to the reader like an
    // archive that ends half-way, which is an ordinary failure with its own clean-up and not a
    // kill.
    kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(body);
    std::signal(SIGPIPE, old_handler);
    // Shows that the shell was still running when the signal came; had the command ended by
    // itself, the checks below would prove nothing about a kill.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_tree(s.folder), before);
    EXPECT_EQ(s.beside(), std::vector<std::string>{"savegame3"});
#endif
}

} // namespace

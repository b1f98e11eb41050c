/*
 * Checks the Zip reader on archives made by other writers, on deliberately damaged ones and on
 * ones built in memory to be costly to read. The usual path is to open an Archive from a file or a
 * byte buffer, look at its entries, then fetch content by index, whole with read or in pieces
 * through a sink with read_to. Failures carry an ErrorKind, and the tests pin down both the kind
 * and the stage, open, check or read, at which it appears. A buffer given to open_memory is read
 * in place, so each test keeps it alive as long as the archive. The last test covers
 * enclosed_name, which turns an entry name into a relative path or refuses it.
 */
#include "support/zip/zip.h"
#include "testing/archive_tools.h"
#include "testing/files.h"
#include "testing/hostile_zip.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using support::zip::Archive;
using support::zip::ErrorKind;
using namespace test_files;

namespace {

// An archive of another writer and the method it used for a.xml.
struct InteropCase {
    // Names the archive file and also serves as the suffix of the test's name, so it must be
    // unique and hold only letters, digits and underscores.
    std::string archive;
    std::uint16_t method;
};

class ReadsArchivesOfOtherWriters : public testing::TestWithParam<InteropCase> {};

TEST_P(ReadsArchivesOfOtherWriters, FromMemoryAndFromFile) {
    // Text, incompressible bytes, and a file whose matches lie more than 32 KiB
    // back and run longer than 258 bytes.
    const Tree files = test_archives::tree("sample");
    const fs::path path = test_archives::path(GetParam().archive);
    // Declared outside the loop so that it outlives the archive opened over it.
    Bytes bytes = read_file(path);
    for (bool from_file : {false, true}) {
        auto archive = from_file ? Archive::open_file(path) : Archive::open_memory(bytes);
        ASSERT_TRUE(archive) << archive.error().text;
        std::map<std::string, Bytes> found;
        for (std::size_t i = 0; i < archive->entries().size(); ++i) {
            const auto& entry = archive->entries()[i];
            if (entry.is_folder()) {
                continue;
            }
            // Writers may store what does not compress.
            if (entry.name == "a.xml") {
                // The method is checked for this entry alone, since another entry may rightly be
                // stored in an archive that otherwise compresses.
                EXPECT_EQ(entry.method, GetParam().method);
            }
            auto content = archive->read(i);
            ASSERT_TRUE(content) << entry.name << ": " << content.error().text;
            found[entry.name] = std::move(content).value();
        }
        // Comparing the whole maps catches a missing or surplus file and a wrong name as well as
        // wrong content.
        EXPECT_EQ(found, files) << (from_file ? "file" : "memory");
    }
}

// The numbers are the method fields of the Zip format. The zip64 archive uses 8 like the plain
// deflate one, so that row is about the layout of the records and not about a further method.
INSTANTIATE_TEST_SUITE_P(
    Methods, ReadsArchivesOfOtherWriters,
    testing::Values(InteropCase{"python_stored", 0}, InteropCase{"python_deflate", 8},
                    InteropCase{"python_bzip2", 12}, InteropCase{"python_lzma", 14},
                    InteropCase{"python_zstd", 93}, InteropCase{"python_xz", 95},
                    InteropCase{"python_zip64", 8}, InteropCase{"7z_deflate64", 9},
                    InteropCase{"7z_bzip2", 12}, InteropCase{"7z_lzma", 14},
                    InteropCase{"7z_lzma_end_marker", 14}),
    [](const auto& info) { return info.param.archive; });

// A name must match in full, folder included: random.bin alone finds nothing although
// sub/random.bin exists. An index past the last entry is answered with NotFound.
TEST(ZipReader, FindsEntriesByName) {
    auto archive = Archive::open_file(test_archives::path("python_deflate"));
    ASSERT_TRUE(archive);
    auto index = archive->find("sub/random.bin");
    ASSERT_TRUE(index);
    auto content = archive->read(*index);
    ASSERT_TRUE(content);
    EXPECT_EQ(*content, test_archives::tree("sample").at("sub/random.bin"));
    EXPECT_FALSE(archive->find("random.bin"));
    EXPECT_EQ(archive->read(99).error().kind, ErrorKind::NotFound);
}

// A large archive handed over in memory must not be copied again: the stored
// bytes reach the sink straight from the caller's buffer.
TEST(ZipReader, ReadsMemoryArchivesInPlace) {
    // One incompressible file of 300,000 bytes, stored.
    Bytes bytes = read_file(test_archives::path("big_stored"));
    auto archive = Archive::open_memory(bytes);
    ASSERT_TRUE(archive);
    std::size_t pieces = 0, outside = 0;
    auto read = archive->read_to(0, [&](std::span<const std::uint8_t> piece) {
        ++pieces;
        // Adds 1 for a piece that starts before the buffer or ends after it, so a piece only
        // partly inside counts too.
        outside += piece.data() < bytes.data() ||
                   piece.data() + piece.size() > bytes.data() + bytes.size();
        // An empty result tells the reader to go on with the next piece.
        return support::zip::Result<void>();
    });
    ASSERT_TRUE(read);
    // Without this check a sink that was never called would pass, as outside would still be 0.
    EXPECT_GT(pieces, 0u);
    EXPECT_EQ(outside, 0u);
}

// An archive of make_zip.py's name kinds, each with one entry.
struct NameCase {
    std::string kind;
    // The expected name as UTF-8 bytes, whatever encoding the archive uses: \xC3\xBC is the letter
    // ü.
    std::string name;
};

class DecodesNames : public testing::TestWithParam<NameCase> {};

TEST_P(DecodesNames, AsUtf8) {
    auto archive = Archive::open_file(test_archives::path("name_" + GetParam().kind));
    ASSERT_TRUE(archive) << archive.error().text;
    ASSERT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(archive->entries()[0].name, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Encodings, DecodesNames,
                         testing::Values(NameCase{"cp437", "\xC3\xBC.txt"},
                                         NameCase{"unicode-extra", "\xC3\xA4/\xC3\xBC.txt"},
                                         NameCase{"unicode-extra-stale", "\xC3\xBC.txt"}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, so unicode-extra becomes unicode_extra. Two kinds that differ
                             // only in that character would clash.
                             std::string label = info.param.kind;
                             std::replace(label.begin(), label.end(), '-', '_');
                             return label;
                         });

TEST(ZipReader, NonAsciiNameFromSevenZip) {
    auto archive = Archive::open_file(test_archives::path("apfel_7z"));
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(archive->entries()[0].name, "\xC3\xA4pfel.xml");
}

// Damage of every kind an archive can come with, found at open or at read.
struct DamageCase {
    std::string label;
    // Changes the bytes of an intact archive in place. Each case gets a freshly read copy, so no
    // damage carries over.
    std::function<void(Bytes&)> damage;
    bool fails_at_open;
    ErrorKind kind;
    // Looked at only when opening succeeds. It is false for the checksum case, because a changed
    // content byte shows only once the data has been read and summed.
    bool found_without_reading = true; // by check(), before any data is read
};

class RefusesDamagedArchives : public testing::TestWithParam<DamageCase> {};

// Searches from the end, so the last match wins and a record of the directory is found before
// equal bytes in the content. The signature is compared as a little-endian number: 0x06054b50
// matches the bytes 50 4B 05 06. The buffer must hold at least four bytes, or the start position
// would wrap round. A result of 0 also means that nothing was found.
std::size_t find_signature(const Bytes& b, std::uint32_t signature) {
    for (std::size_t at = b.size() - 4; at-- > 0;) {
        if ((b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
             static_cast<std::uint32_t>(b[at + 3]) << 24) == signature) {
            return at;
        }
    }
    return 0;
}

TEST_P(RefusesDamagedArchives, WithTypedError) {
    // a.txt of 1,000 bytes, stored.
    Bytes bytes = read_file(test_archives::path("a1000_stored"));
    GetParam().damage(bytes);
    auto archive = Archive::open_memory(bytes);
    if (GetParam().fails_at_open) {
        ASSERT_FALSE(archive);
        EXPECT_EQ(archive.error().kind, GetParam().kind) << archive.error().text;
        if (GetParam().kind == ErrorKind::InvalidArchive) {
            // Only this kind has the common phrase in its text; the archive on a second disk is
            // refused as Unsupported.
            EXPECT_NE(archive.error().text.find("invalid Zip archive"), std::string::npos);
        }
        return;
    }
    ASSERT_TRUE(archive) << archive.error().text;
    // check() must already report whatever can be seen from the headers, so its answer is the
    // reverse of the flag. The read below must fail in either case.
    EXPECT_EQ(archive->check(0).ok(), !GetParam().found_without_reading);
    auto content = archive->read(0);
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().kind, GetParam().kind) << content.error().text;
}

// The edits rely on the fixed layout of Zip records. Cutting 30 bytes destroys the end record,
// which is at least 22 bytes long. In that record the disk number is at 4 and the directory offset
// at 16, where flipping 0x40 moves it by 64 bytes. Byte 100 lies in the content of a.txt, past the
// 30-byte local header and the short name.
INSTANTIATE_TEST_SUITE_P(
    Damage, RefusesDamagedArchives,
    testing::Values(
        DamageCase{"empty", [](Bytes& b) { b.clear(); }, true, ErrorKind::InvalidArchive},
        DamageCase{"not_a_zip", [](Bytes& b) { b = random_bytes(5000, 1); }, true,
                   ErrorKind::InvalidArchive},
        DamageCase{"cut_short", [](Bytes& b) { b.resize(b.size() - 30); }, true,
                   ErrorKind::InvalidArchive},
        DamageCase{"directory_offset_wrong",
                   [](Bytes& b) { b[find_signature(b, 0x06054b50) + 16] ^= 0x40; }, true,
                   ErrorKind::InvalidArchive},
        DamageCase{"second_disk", [](Bytes& b) { b[find_signature(b, 0x06054b50) + 4] = 1; }, true,
                   ErrorKind::Unsupported},
        DamageCase{"crc_mismatch", [](Bytes& b) { b[100] ^= 1; }, false, ErrorKind::InvalidArchive,
                   false},
        DamageCase{"local_header_gone", [](Bytes& b) { b[0] = 'X'; }, false,
                   ErrorKind::InvalidArchive},
        DamageCase{"unknown_method",
                   [](Bytes& b) {
                       // The method is recorded twice, at 8 in the local header and at 10 in the
                       // directory record. Both are changed so that they still agree and the
                       // method itself is the reason for the refusal.
                       b[8] = 98;
                       b[find_signature(b, 0x02014b50) + 10] = 98;
                   },
                   false, ErrorKind::Unsupported}),
    [](const auto& info) { return info.param.label; });

// a.txt encrypted by 7-Zip with each cipher.
class RefusesEncryptedEntries : public testing::TestWithParam<std::string> {};

// Opening must succeed, since the entries can be listed without a password. check() names the
// encryption beforehand, and read() gives the same kind instead of returning enciphered bytes.
TEST_P(RefusesEncryptedEntries, AtRead) {
    auto archive = Archive::open_file(test_archives::path("a1000_" + GetParam()));
    ASSERT_TRUE(archive) << archive.error().text;
    EXPECT_EQ(archive->check(0).error().kind, ErrorKind::Encrypted);
    auto content = archive->read(0);
    ASSERT_FALSE(content);
    EXPECT_EQ(content.error().kind, ErrorKind::Encrypted);
}

INSTANTIATE_TEST_SUITE_P(Ciphers, RefusesEncryptedEntries, testing::Values("zipcrypto", "aes"),
                         [](const auto& info) { return info.param; });

TEST(ZipReader, RefusesArchivesThatWouldCostMoreThanTheyHold) {
    struct Case {
        std::string label;
        std::function<Bytes()> build;
        bool opens;
        ErrorKind kind;
        std::string reason;
    };
    // Entries are empty and named 0, 1, 2 and so on, so even 100,001 of them make a modest archive
    // without duplicate names.
    auto with_entries = [](std::size_t n) {
        hostile_zip::Builder zip;
        for (std::size_t i = 0; i < n; ++i) {
            zip.add(std::to_string(i), hostile_zip::stored(""));
        }
        return zip.finish();
    };
    const std::vector<Case> cases = {
        {"three records pointing at one entry's data",
         [] {
             hostile_zip::Builder zip;
             auto content = hostile_zip::stored(std::string(1000, 'x'));
             auto at = zip.add_local("a", content);
             // All three directory records give the same offset, so 1,000 stored bytes would be
             // unpacked as 3,000. With more records the gain would grow without the archive
             // growing much.
             for (const char* name : {"a", "b", "c"}) {
                 zip.add_central(name, content, at);
             }
             return zip.finish();
         },
         false, ErrorKind::InvalidArchive, "entries overlap"},
        {"a record whose data runs into the next entry",
         [] {
             hostile_zip::Builder zip;
             auto content = hostile_zip::stored(std::string(1000, 'x'));
             zip.add_local("a", content);
             auto second = zip.add_local("b", content);
             // The entry a really starts at 0. Giving its offset as 10 shifts its stretch by ten
             // bytes, so that its end falls inside b.
             zip.add_central("a", content, 10);
             zip.add_central("b", content, second);
             return zip.finish();
         },
         false, ErrorKind::InvalidArchive, "entries overlap"},
        {"as many entries as we read", [&] { return with_entries(support::zip::max_entries); },
         true, ErrorKind::InvalidArchive, ""},
        {"one entry more", [&] { return with_entries(support::zip::max_entries + 1); }, false,
         ErrorKind::TooLarge, "more than the 100000 we read"},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.build();
        auto archive = Archive::open_memory(bytes);
        ASSERT_EQ(archive.ok(), c.opens) << c.label;
        // The kind and reason of a row that opens are not looked at. The one such row holds
        // exactly max_entries entries, which is why the count can be compared with the constant.
        if (c.opens) {
            EXPECT_EQ(archive->entries().size(), support::zip::max_entries);
            continue;
        }
        EXPECT_EQ(archive.error().kind, c.kind) << c.label;
        EXPECT_NE(archive.error().text.find(c.reason), std::string::npos)
            << c.label << ": " << archive.error().text;
    }
}

TEST(ZipReader, NeverHandsOutMoreThanTheRecordedSize) {
    // 64 MiB of zeros stored as about 64 KiB that claim to unpack to 1 KiB.
    auto zeros = hostile_zip::deflated_zeros(64u << 20);
    // Replaces only the recorded size, after compression, so the data still unpacks to the full 64
    // MiB.
    zeros.size = 1024;
    hostile_zip::Builder zip;
    zip.add("bomb.bin", zeros);
    Bytes bytes = zip.finish();
    auto archive = Archive::open_memory(bytes);
    ASSERT_TRUE(archive) << archive.error().text;
    std::uint64_t handed_out = 0;
    auto read = archive->read_to(0, [&](std::span<const std::uint8_t> piece) {
        handed_out += piece.size();
        return support::zip::Result<void>();
    });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidArchive);
    // The sink may have received pieces before the error came, so the bound is the recorded size
    // and not zero. A caller's buffer of that size can therefore not be overrun.
    EXPECT_LE(handed_out, 1024u);
}

TEST(ZipReader, RefusesAnLzmaDictionaryThatWouldTakeGigabytes) {
    // Version, properties size, then lc/lp/pb and a dictionary of 4 GiB - 1.
    hostile_zip::Compressed lzma;
    lzma.method = 14;
    lzma.data = {9, 20, 5, 0, 0x5D, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    // The entry claims 1 GiB unpacked, so neither this size nor the dictionary fits within the 256
    // MiB that the error names. The archive still opens, and the refusal comes at read as
    // TooLarge, not as an invalid archive.
    lzma.size = 1u << 30;
    hostile_zip::Builder zip;
    zip.add("big.bin", lzma);
    Bytes bytes = zip.finish();
    auto archive = Archive::open_memory(bytes);
    ASSERT_TRUE(archive) << archive.error().text;
    auto read = archive->read_to(
        0, [](std::span<const std::uint8_t>) { return support::zip::Result<void>(); });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::TooLarge) << read.error().text;
    EXPECT_NE(read.error().text.find("256 MiB"), std::string::npos) << read.error().text;
}

TEST(ZipReader, AnotherReaderSharesTheEntriesAndReadsOnItsOwn) {
    hostile_zip::Builder zip;
    zip.add("a.txt", hostile_zip::stored("first"));
    zip.add("b.txt", hostile_zip::stored("second"));
    Bytes bytes = zip.finish();
    auto archive = Archive::open_memory(bytes);
    ASSERT_TRUE(archive);
    auto other = archive->another_reader();
    ASSERT_TRUE(other);
    // Equal addresses show that the list is shared and not parsed or copied again.
    EXPECT_EQ(&other->entries(), &archive->entries());
    // The two readers take different entries in reverse order, so a position shared between them
    // would show up as wrong content.
    auto b = other->read(1);
    auto a = archive->read(0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::string(a->begin(), a->end()), "first");
    EXPECT_EQ(std::string(b->begin(), b->end()), "second");
}

TEST(EnclosedName, KeepsOnlyNamesBelowTheTarget) {
    struct Case {
        std::string name;
        std::optional<fs::path> path;
    };
    // Both slashes separate folders, and .. is resolved against what precedes it: a/../b gives b,
    // but a/../../evil climbs above the start and is refused. Absolute names and drive prefixes
    // are refused too, as are names that leave nothing, such as a single dot. The name with a zero
    // byte is built with its length of 3, because a plain literal would end at that byte and test
    // only "a".
    const std::vector<Case> cases = {
        {"careerSavegame.xml", fs::path("careerSavegame.xml")},
        {"sub\\file.xml", fs::path("sub") / "file.xml"},
        {"sub/deeper/file.xml", fs::path("sub") / "deeper" / "file.xml"},
        {"./a/./b", fs::path("a") / "b"},
        {"a/../b", fs::path("b")},
        {"folder/", fs::path("folder")},
        {"../evil", std::nullopt},
        {"..\\evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\evil", std::nullopt},
        {"C:\\evil", std::nullopt},
        {"c:evil", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(support::zip::enclosed_name(c.name), c.path) << c.name;
    }
}

} // namespace

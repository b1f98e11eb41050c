/*
 * Reads files through FileInPieces and `read_unchanged` and checks that a file which changes
 * during the read is reported instead of handed over as a mixture. The change is made on the
 * reading thread itself, between the first and the second piece, so the outcome does not depend on
 * timing.
 */
#include "support/files/whole_file.h"
#include "testing/files.h"
#include "testing/temp_home.h"

#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace test_files;
using support::files::FileInPieces;

namespace {

// Reads the whole file in pieces of 1,000 bytes, calling `meanwhile` once
// after the first piece: what the last read answers, and the bytes before it.
std::pair<support::Result<std::size_t>, Bytes>
read_in_pieces(FileInPieces& file, const std::function<void()>& meanwhile) {
    Bytes bytes;
    std::vector<std::uint8_t> buffer(1000);
    for (bool first = true;; first = false) {
        // Ends on an error or on 0 bytes, which means the end of the file; the caller tells them
        // apart by the first half of the pair.
        auto got = file.read(buffer);
        if (!got || *got == 0) {
            return {got, bytes};
        }
        // Takes only the bytes just read, as the rest of the buffer may still hold the piece
        // before.
        bytes.insert(bytes.end(), buffer.begin(),
                     buffer.begin() + static_cast<std::ptrdiff_t>(*got));
        if (first) {
            meanwhile();
        }
    }
}

// The four cases cover no change, one more byte, a cut to 5000 bytes, and a new modification time
// with size and content as before. The last shows that the time alone counts as a change.
TEST(FileInPieces, HandsOverTheFileOrTellsItChangedWhileItWasRead) {
    struct Case {
        std::string label;
        std::function<void(const fs::path&)> change;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"left alone", [](const fs::path&) {}, false},
        {"grown", [](const fs::path& p) { write_file(p, random_bytes(10001, 1)); }, true},
        {"shrunk", [](const fs::path& p) { fs::resize_file(p, 5000); }, true},
        {"touched",
         [](const fs::path& p) {
             fs::last_write_time(p, fs::last_write_time(p) + std::chrono::hours(1));
         },
         true},
    };
    const Bytes content = random_bytes(10000, 1);
    for (const auto& c : cases) {
        TempHome home;
        auto path = home.path() / "terrain.grle";
        write_file(path, content);
        auto file = FileInPieces::open(path);
        ASSERT_TRUE(file) << c.label << ": " << file.error();
        EXPECT_EQ(file->size(), content.size()) << c.label;
        auto [last, bytes] = read_in_pieces(*file, [&] { c.change(path); });
        EXPECT_EQ(file->changed(), c.changed) << c.label;
        if (c.changed) {
            // The final read must fail even though earlier pieces were already delivered, so a
            // caller can trust those only after reaching the end.
            ASSERT_FALSE(last) << c.label;
            EXPECT_NE(last.error().find("kept changing"), std::string::npos) << c.label;
        } else {
            ASSERT_TRUE(last) << c.label << ": " << last.error();
            EXPECT_EQ(bytes, content);
        }
    }
}

TEST(FileInPieces, AMissingFileFailsToOpen) {
    TempHome home;
    EXPECT_FALSE(FileInPieces::open(home.path() / "missing.grle"));
    EXPECT_FALSE(support::files::read_unchanged(home.path() / "missing.grle"));
}

TEST(ReadUnchanged, ReadsTheWholeFileIntoAReusedBuffer) {
    TempHome home;
    write_file(home.path() / "big.xml", random_bytes(70000, 2));
    write_file(home.path() / "small.xml", text_bytes("<small/>"));
    std::vector<std::uint8_t> buffer;
    // The large file comes first: bytes left over from its 70,000 would make the comparison for
    // the small one fail.
    for (const char* name : {"big.xml", "small.xml"}) {
        ASSERT_TRUE(support::files::read_unchanged(home.path() / name, buffer)) << name;
        EXPECT_EQ(buffer, read_file(home.path() / name)) << name;
    }
}

} // namespace

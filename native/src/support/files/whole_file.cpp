/*
 * Reads and writes whole files so that a half-written state is noticed or never shown.
 * FileInPieces stamps a file with its size and modification time at opening and compares again
 * after the last byte; read_unchanged drives it and starts over on a mismatch. write_atomically
 * fills a sibling made by temporary_sibling and renames it into place. The name helpers share
 * temporary_marker, so that leftovers can be recognised by remove_stale_temporaries. read_text
 * stands apart: it checks the encoding but not whether the file changed.
 */
#include "support/files/whole_file.h"

#include "common/text/utf8.h"
#include "support/files/path_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace support::files {
namespace {

std::string os_error(int code) {
    return std::strerror(code) + std::string(" (os error ") + std::to_string(code) + ")";
}

// fflush hands the stream's buffer to the system and the second call pushes it on to the disk;
// without the first, buffered bytes would be missed. On failure errno is left for the caller.
bool flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

constexpr std::string_view temporary_marker = ".tmp-";

std::FILE* open_file(const std::filesystem::path& path, bool for_writing) {
#ifdef _WIN32
    // Binary mode keeps line ends as they are, and the wide call takes the path without a detour
    // through the ANSI code page.
    return _wfopen(path.c_str(), for_writing ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), for_writing ? "wb" : "rb");
#endif
}

// What tells a rewritten file from an untouched one.
struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const Stamp&) const = default;
};

Result<Stamp> stamp_of(const std::filesystem::path& path) {
    std::error_code ec;
    Stamp stamp{std::filesystem::file_size(path, ec), {}};
    if (!ec) {
        stamp.modified = std::filesystem::last_write_time(path, ec);
    }
    if (ec) {
        return fail(ec.message());
    }
    return stamp;
}

std::string kept_changing() {
    return "the file kept changing while it was read (" + std::to_string(max_read_attempts) +
           " tries)";
}

} // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& path) {
    std::random_device random;
    auto name = path.filename();
    name += std::string(temporary_marker) + std::to_string(random()) + std::to_string(random());
    return path.parent_path() / name;
}

// For "save.xml.tmp-123" the marker is at 8 and the digits start at 13, which gives "save.xml".
// Names with nothing before the marker, no digits after it or another character among them give
// nullopt. The last marker counts, so "a.tmp-1.tmp-2" belongs to "a.tmp-1".
std::optional<std::string> temporary_sibling_base(std::string_view name) {
    auto marker = name.rfind(temporary_marker);
    auto digits = marker == std::string_view::npos ? name.size() : marker + temporary_marker.size();
    if (marker == std::string_view::npos || marker == 0 || digits == name.size() ||
        name.find_first_not_of("0123456789", digits) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name.substr(0, marker));
}

// A sibling that write_atomically is still filling has the same form and would match too, so this
// belongs before writes to the path begin. Errors are ignored: what cannot be listed or removed
// stays.
void remove_stale_temporaries(const std::filesystem::path& path) {
    const std::string base = path_text(path.filename());
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (temporary_sibling_base(path_text(it->path().filename())) == base) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

Result<std::vector<std::uint8_t>> read_unchanged(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    if (auto read = read_unchanged(path, bytes); !read) {
        return fail(read.error());
    }
    return bytes;
}

Result<void> read_unchanged(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    for (int attempt = 0; attempt < max_read_attempts; ++attempt) {
        // Each attempt opens the file anew, which takes a fresh stamp and finds a file that was
        // renamed into place.
        auto file = FileInPieces::open(path);
        if (!file) {
            return fail(file.error());
        }
        bytes.resize(static_cast<std::size_t>(file->size()));
        // The loop ends on a read of 0, not on a full buffer, because that last read makes the
        // check for changes. A 10-byte file takes two calls: one gives 10, the next gets an empty
        // span and gives 0.
        for (std::size_t n = 0;;) {
            auto got = file->read(std::span(bytes).subspan(n));
            // Only a change is worth another attempt; an I/O error is returned at once.
            if (!got && file->changed()) {
                break;
            }
            if (!got) {
                return fail(got.error());
            }
            if (*got == 0) {
                return {};
            }
            n += *got;
        }
    }
    return fail(kept_changing());
}

Result<FileInPieces> FileInPieces::open(const std::filesystem::path& path) {
    // The stamp is taken before opening, so a rewrite between the two steps shows up as a
    // difference at the end.
    auto before = stamp_of(path);
    if (!before) {
        return fail(before.error());
    }
    std::FILE* file = open_file(path, false);
    if (file == nullptr) {
        return fail(os_error(errno));
    }
    return FileInPieces(path, file, before->size, before->modified);
}

FileInPieces::FileInPieces(std::filesystem::path path, std::FILE* file, std::uintmax_t size,
                           std::filesystem::file_time_type modified)
    : path_(std::move(path)), file_(file), size_(size), left_(size), modified_(modified) {}

FileInPieces::FileInPieces(FileInPieces&& other) noexcept
    : path_(std::move(other.path_)), file_(std::exchange(other.file_, nullptr)), size_(other.size_),
      left_(other.left_), modified_(other.modified_), changed_(other.changed_) {}

// Swapping hands the old file to other, whose destructor closes it.
FileInPieces& FileInPieces::operator=(FileInPieces&& other) noexcept {
    std::swap(path_, other.path_);
    std::swap(file_, other.file_);
    std::swap(size_, other.size_);
    std::swap(left_, other.left_);
    std::swap(modified_, other.modified_);
    std::swap(changed_, other.changed_);
    return *this;
}

FileInPieces::~FileInPieces() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// Callers must go on until 0 comes back, or the final check never runs. The buffer must not be
// empty while bytes are left, since that would also give 0, without the check.
Result<std::size_t> FileInPieces::read(std::span<std::uint8_t> buffer) {
    if (left_ == 0) {
        // The end of the size it had: anything more, or another stamp, is a
        // rewritten file.
        bool longer = std::fgetc(file_) != EOF;
        if (std::ferror(file_)) {
            return fail(os_error(errno));
        }
        // Looked up by path rather than through the open file, so a replacement by rename is
        // noticed as well. A file that has vanished counts as changed, as it may be in the middle
        // of being replaced.
        auto after = stamp_of(path_);
        changed_ = longer || !after || *after != Stamp{size_, modified_};
        if (changed_) {
            return fail(kept_changing());
        }
        return std::size_t{0};
    }
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(left_, buffer.size()));
    std::size_t got = std::fread(buffer.data(), 1, wanted, file_);
    if (got < wanted) {
        if (std::ferror(file_)) {
            return fail(os_error(errno));
        }
        changed_ = true; // shorter than it was
        return fail(kept_changing());
    }
    left_ -= got;
    return got;
}

Result<std::string> read_text(const std::filesystem::path& path) {
    std::FILE* file = open_file(path, false);
    if (file == nullptr) {
        return fail(os_error(errno));
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    // Saved before fclose, which may set errno itself.
    int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read_error != 0) {
        return fail(os_error(read_error));
    }
    // Checked on the whole text, because a character may be split between two buffers.
    if (!text::is_valid_utf8(text)) {
        return fail("stream did not contain valid UTF-8");
    }
    return text;
}

Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes) {
    auto temporary = temporary_sibling(path);
    std::FILE* file = open_file(temporary, true);
    if (file == nullptr) {
        return fail(os_error(errno));
    }
    // The flush comes before the rename, so the new name cannot reach the disk ahead of its
    // content.
    bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && flush_to_disk(file);
    int write_error = written ? 0 : errno;
    // Closing can report a late write error. It counts when nothing failed earlier; otherwise the
    // first error is kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    std::error_code ec;
    if (written) {
        std::filesystem::rename(temporary, path, ec);
        if (!ec) {
            return {};
        }
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    // ec is set only by a failed rename; with it clear, the failure came from writing.
    return fail(ec ? ec.message() : os_error(write_error));
}

} // namespace support::files

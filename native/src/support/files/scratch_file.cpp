/*
 * Wraps one open handle per object, with a Windows half and a POSIX half giving the same methods.
 * append writes at the handle's own position and adds to size_, while read_at names its offset
 * itself. On Windows a read moves that position even when given an offset, so appending has to be
 * finished before reading starts. The system may transfer fewer bytes than asked, so both methods
 * loop.
 */
#include "support/files/scratch_file.h"

#include "support/files/path_text.h"

#include <algorithm>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace support::files {
namespace {

// Two random numbers make a clash unlikely; if one happens, CREATE_NEW or O_EXCL makes the open
// fail rather than reuse the other file.
std::string scratch_name() {
    std::random_device random;
    return ".croplink-scratch-" + std::to_string(random()) + std::to_string(random());
}

} // namespace

#ifdef _WIN32

namespace {

// Call it directly after the failed call, since a later Windows call may overwrite the thread's
// last error.
std::string last_error() {
    return std::system_category().message(static_cast<int>(GetLastError()));
}

} // namespace

Result<ScratchFile> ScratchFile::create_in(const std::filesystem::path& folder) {
    auto path = folder / scratch_name();
    // Delete-on-close: the system removes the file when the last handle
    // closes, also when the process is killed.
    HANDLE handle = CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return fail("cannot create a scratch file in " + path_text(folder) + ": " + last_error());
    }
    return ScratchFile(handle);
}

// The source is left with the invalid handle, so its destructor closes nothing and the file lives
// on with the new owner.
ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), size_(other.size_) {}

ScratchFile::~ScratchFile() {
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
}

Result<void> ScratchFile::append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so a larger span goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three calls.
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) {
            return fail("cannot write the scratch file: " + last_error());
        }
        bytes = bytes.subspan(written);
        // Counted per piece, so after a failure size_ still includes the pieces that were written
        // before it.
        size_ += written;
    }
    return {};
}

Result<std::size_t> ScratchFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        OVERLAPPED at{};
        // The 64-bit offset is split in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(offset + filled);
        at.OffsetHigh = static_cast<DWORD>((offset + filled) >> 32);
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(into.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, into.data() + filled, piece, &got, &at)) {
            // With an explicit offset, reading at or past the end is reported as this error; it
            // ends the loop with the bytes filled so far and is no failure.
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            return fail("cannot read the scratch file: " + last_error());
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    return filled;
}

#else

Result<ScratchFile> ScratchFile::create_in(const std::filesystem::path& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These codes mean that the file system or the kernel does not know O_TMPFILE; EISDIR comes
    // from kernels that see just a folder opened for writing. Other errors, such as a missing
    // folder, go straight to the failure below.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once,
        // is as private and as sure to go.
        auto path = folder / scratch_name();
        fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            unlink(path.c_str());
        }
    }
    if (fd < 0) {
        return fail("cannot create a scratch file in " + path_text(folder) + ": " +
                    std::strerror(errno));
    }
    return ScratchFile(fd);
}

ScratchFile::ScratchFile(ScratchFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

ScratchFile::~ScratchFile() {
    if (handle_ >= 0) {
        close(handle_);
    }
}

Result<void> ScratchFile::append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(handle_, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal arrived before any byte was written, so the same piece is tried again.
            if (errno == EINTR) {
                continue;
            }
            return fail(std::string("cannot write the scratch file: ") + std::strerror(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        size_ += static_cast<std::uint64_t>(written);
    }
    return {};
}

Result<std::size_t> ScratchFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) const {
    std::size_t filled = 0;
    while (filled < into.size()) {
        // pread leaves the shared file position alone, so threads reading at once do not disturb
        // each other.
        ssize_t got = pread(handle_, into.data() + filled, into.size() - filled,
                            static_cast<off_t>(offset + filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::string("cannot read the scratch file: ") + std::strerror(errno));
        }
        // Zero bytes means the end of the file, so the caller gets a count smaller than the
        // buffer, or 0 for an offset past the end.
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

#endif

} // namespace support::files

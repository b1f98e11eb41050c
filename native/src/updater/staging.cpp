/*
 * Creates, fills and clears away the hidden files that the updater keeps in the program's own
 * folder. Creation and clean-up build their names from the same prefix, but clean-up matches only
 * the kinds "update" and "new", so a further kind must be added there too. write_all depends on
 * neither and works on any descriptor open for writing.
 */
#include "updater/staging.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace updater {
namespace {

// For a program "tool" the prefix is ".tool."; the closing dot keeps files of a neighbour "tool2"
// from matching.
std::string staging_prefix(const std::filesystem::path& program) {
    return "." + program.filename().string() + ".";
}

} // namespace

support::Result<StagingFile> create_staging_file(const std::filesystem::path& program,
                                                 std::string_view kind) {
    std::filesystem::path folder = program.parent_path();
    std::string pattern =
        (folder / (staging_prefix(program) + std::string(kind) + "-XXXXXX")).string();
    // mkostemp overwrites the six X in place, so `pattern` holds the real path afterwards.
    // O_CLOEXEC keeps the descriptor from passing to programs started with exec.
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the texts below may change errno.
        int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS) {
            return support::fail("the program folder " + folder.string() + " is not writable (" +
                                 std::strerror(error) + ")");
        }
        return support::fail("cannot create a file in " + folder.string() + ": " +
                             std::strerror(error));
    }
    return StagingFile{fd, pattern};
}

void remove_staging_files(const std::filesystem::path& program) {
    const std::string prefix = staging_prefix(program);
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields an end iterator and the loop body
    // does not run. A file that cannot be removed is passed over.
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path(), ec)) {
        std::string name = entry.path().filename().string();
        bool ours = name.starts_with(prefix + "update-") || name.starts_with(prefix + "new-");
        if (ours && entry.is_regular_file(ec)) {
            std::filesystem::remove(entry.path(), ec);
        }
    }
}

int write_all(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // One call may take only part of the data: if 60 of 100 bytes are accepted, the next call
        // starts at byte 60 with 40 left. A call interrupted by a signal adds 0 and is repeated.
        ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno != EINTR) {
            return errno;
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return 0;
}

} // namespace updater

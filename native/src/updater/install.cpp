/*
 * Swaps a program file for the one inside a package by way of a staging file. The order carries
 * the guarantee: unpack, set the mode, sync, close, rename, then sync the folder.
 */
#include "updater/install.h"

#include "updater/package.h"
#include "updater/staging.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {
namespace {

// The rename is durable once the folder's entry is on disk.
void sync_folder(const std::filesystem::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

support::Result<void> replace_executable(const std::filesystem::path& package,
                                         const std::filesystem::path& target) {
    // rename replaces a file in one step only within one filesystem, so the staging file has to be
    // beside the target.
    auto staged = create_staging_file(target, "new");
    if (!staged) {
        return support::fail("cannot install the update: " + staged.error());
    }
    // The text is taken by value and complete before close and remove run, so they cannot disturb
    // the errno it was built from.
    auto discard = [&](std::string text) {
        close(staged->fd);
        std::remove(staged->path.c_str());
        return support::fail("cannot install the update: " + text);
    };
    if (auto unpacked = unpack_executable(package, staged->fd); !unpacked) {
        return discard(unpacked.error());
    }
    // Synced before the rename; otherwise a crash could leave the target's name on a file whose
    // content never reached the disk.
    if (fchmod(staged->fd, 0755) != 0 || fsync(staged->fd) != 0) {
        return discard("cannot write the new program: " + std::string(std::strerror(errno)));
    }
    // discard does not fit from here on, as it would close the descriptor a second time.
    if (close(staged->fd) != 0) {
        std::remove(staged->path.c_str());
        return support::fail("cannot install the update: cannot write the new program: " +
                             std::string(std::strerror(errno)));
    }
    if (std::rename(staged->path.c_str(), target.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        std::remove(staged->path.c_str());
        return support::fail("cannot install the update: cannot replace " + target.string() + ": " +
                             reason);
    }
    sync_folder(target.parent_path());
    return {};
}

} // namespace updater

/*
 * Reads the sub-second part of a file's last-write time, through a folder descriptor on POSIX and
 * by full path otherwise. Both ways end in stamp_of, so they round alike.
 */
#include "mods/modification_stamp.h"

#include <cerrno>
#include <chrono>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mods {
namespace {

constexpr std::int64_t second = 1'000'000'000;

std::uint32_t stamp_of(std::int64_t sub_second_ns) {
    // Integer division drops what is below 100 ns: 123,456,789 becomes 123,456,700.
    return static_cast<std::uint32_t>(sub_second_ns / 100 * 100);
}

} // namespace

ModificationStamps::ModificationStamps(std::filesystem::path folder) : folder_(std::move(folder)) {
#ifndef _WIN32
    // A failed open leaves a negative descriptor, which sends every lookup by path instead.
    descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

ModificationStamps::~ModificationStamps() {
#ifndef _WIN32
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
#endif
}

support::Result<std::uint32_t> ModificationStamps::of(const std::filesystem::path& name) const {
#ifndef _WIN32
    if (descriptor_ >= 0) {
        struct stat status;
        if (::fstatat(descriptor_, name.c_str(), &status, 0) != 0) {
            return support::fail(std::error_code(errno, std::generic_category()).message());
        }
        return stamp_of(status.st_mtim.tv_nsec);
    }
#endif
    std::error_code ec;
    auto written = std::filesystem::last_write_time(folder_ / name, ec);
    if (ec) {
        return support::fail(ec.message());
    }
    // the clock's epoch lies a whole number of seconds from any other, so the
    // sub-second part does not depend on it
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    // The remainder of a negative count is negative, so a second is added first: -300 becomes
    // 999,999,700, while 300 stays 300.
    return stamp_of(((ns % second) + second) % second);
}

} // namespace mods

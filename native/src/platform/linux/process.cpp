#include "platform/process.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The last component of a path in either spelling: a Windows program started
// through a compatibility layer keeps its backslashed path as its first argument.
std::string_view last_component(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Image names compare as on Windows, without regard to ASCII case.
bool same_image_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<ProcessId> process_id(const std::string& name) {
    if (name.empty() || name.size() > 10 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(name);
    if (value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<ProcessId>(value);
}

// Ended processes that are not yet reaped have neither an executable link nor
// arguments, so they never match.
bool runs_image(const fs::path& proc_entry, std::string_view image_name) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(proc_entry / "exe", ec);
    if (!ec && same_image_name(last_component(exe.native()), image_name)) {
        return true;
    }
    std::ifstream cmdline(proc_entry / "cmdline", std::ios::binary);
    std::string first_argument;
    if (std::getline(cmdline, first_argument, '\0') && !first_argument.empty()) {
        return same_image_name(last_component(first_argument), image_name);
    }
    return false;
}

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

// Writes errno to `fd` and ends this forked child; only async-signal-safe calls.
[[noreturn]] void fail_child(int fd) {
    const int code = errno;
    ssize_t written = write(fd, &code, sizeof code);
    (void)written;
    _exit(127);
}

} // namespace

std::optional<ProcessId> is_process_running(std::string_view image_name) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const auto id = process_id(it->path().filename().native());
        if (id && runs_image(it->path(), image_name)) {
            return id;
        }
    }
    return std::nullopt;
}

// A double fork: the intermediate child is reaped here at once, so the game is
// adopted by init and never lingers as our zombie. The grandchild reports a
// failed exec through a close-on-exec pipe; end of file means it started.
support::Result<void> start_detached(const std::filesystem::path& executable) {
    const std::string path = executable.native();
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return support::fail(os_error_text(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        const int code = errno;
        close(report[0]);
        close(report[1]);
        return support::fail(os_error_text(code));
    }
    if (child == 0) {
        close(report[0]);
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            fail_child(report[1]);
        }
        if (grandchild > 0) {
            _exit(0);
        }
        setsid();
        execv(path.c_str(), argv);
        fail_child(report[1]);
    }
    close(report[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    ssize_t got;
    while ((got = read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof code)) {
        return support::fail(os_error_text(code));
    }
    return {};
}

support::Result<std::filesystem::path> current_executable() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return support::fail("cannot find the program's executable: " + ec.message());
    }
    return path;
}

std::string current_user() {
    return std::to_string(getuid());
}

} // namespace platform

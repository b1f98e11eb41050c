/*
 * Freezes another process through ptrace and collects what a dump needs from it. take() stops the
 * threads first, then reads their registers, the maps text and a descriptor for the memory, so
 * that all of it describes one halted state. The object owns both the descriptor and the ptrace
 * attachments, and its destructor releases them, also when take() fails halfway. Linux ties an
 * attachment to the tracing thread, so a snapshot must be taken and destroyed on the same thread.
 */
#include "crash_report/process_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crash_report {
namespace {

std::string proc_path(pid_t pid, const char* leaf) {
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

// PTRACE_SEIZE attaches without stopping, so PTRACE_INTERRUPT has to follow, and the wait confirms
// the stop before registers are asked for. __WALL makes waitpid accept threads made by clone,
// which a plain wait can pass over.
Result<void> stop_thread(pid_t tid) {
    if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) {
        return fail("cannot trace thread " + std::to_string(tid) + ": " + std::strerror(errno));
    }
    if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
        return fail("cannot stop thread " + std::to_string(tid) + ": " + std::strerror(errno));
    }
    int status = 0;
    if (waitpid(tid, &status, __WALL) != tid) {
        return fail("thread " + std::to_string(tid) + " did not stop");
    }
    return {};
}

std::vector<Mapping> parse_maps(const std::string& text) {
    std::vector<Mapping> mappings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Mapping m;
        unsigned long long start = 0, end = 0, offset = 0;
        char permissions[8] = {};
        int path_at = 0;
        // The two %*s skip device and inode, and %n stores where the path begins without adding to
        // the count, hence the test against 4. For "1000-2000 r-xp 00000000 08:01 42   /bin/x"
        // path_at is 35. Taking the rest of the line keeps spaces inside a path.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &end, permissions,
                        &offset, &path_at) < 4) {
            continue;
        }
        m.start = start;
        m.end = end;
        m.offset = offset;
        m.permissions = permissions;
        if (path_at > 0 && static_cast<std::size_t>(path_at) <= line.size()) {
            m.path = line.substr(static_cast<std::size_t>(path_at));
        }
        mappings.push_back(std::move(m));
    }
    return mappings;
}

} // namespace

Result<ProcessSnapshot> ProcessSnapshot::take(pid_t pid) {
    ProcessSnapshot snapshot(pid);
    std::error_code ec;
    // Threads started while we attach are picked up by a second pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& entry : std::filesystem::directory_iterator(proc_path(pid, "task"), ec)) {
            pid_t tid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
            if (std::find(snapshot.attached_.begin(), snapshot.attached_.end(), tid) !=
                snapshot.attached_.end()) {
                continue;
            }
            if (auto stopped = stop_thread(tid); !stopped) {
                // Failing on the main thread ends the attempt; returning destroys the snapshot,
                // which detaches the threads stopped so far.
                if (tid == pid) {
                    return fail(stopped.error());
                }
                continue; // a thread that ended meanwhile
            }
            snapshot.attached_.push_back(tid);
            grew = true;
        }
    }
    if (ec || snapshot.attached_.empty()) {
        return fail("cannot list the threads of process " + std::to_string(pid));
    }
    for (pid_t tid : snapshot.attached_) {
        ThreadState state{tid};
        // A thread whose registers cannot be read is left out of threads_ but stays in attached_,
        // so it is still detached later.
        if (ptrace(PTRACE_GETREGS, tid, nullptr, &state.regs) != 0) {
            continue;
        }
        ptrace(PTRACE_GETFPREGS, tid, nullptr, &state.fpregs);
        snapshot.threads_.push_back(state);
    }
    std::ifstream maps(proc_path(pid, "maps"));
    std::stringstream text;
    text << maps.rdbuf();
    snapshot.maps_text_ = text.str();
    snapshot.mappings_ = parse_maps(snapshot.maps_text_);
    snapshot.memory_fd_ = open(proc_path(pid, "mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (snapshot.memory_fd_ < 0) {
        return fail("cannot read the memory of process " + std::to_string(pid) + ": " +
                    std::strerror(errno));
    }
    return snapshot;
}

// The source gives up its descriptor and thread list; otherwise its destructor would close the
// file and resume the threads while the new object still relies on them.
ProcessSnapshot::ProcessSnapshot(ProcessSnapshot&& other) noexcept
    : pid_(other.pid_), memory_fd_(other.memory_fd_), attached_(std::move(other.attached_)),
      threads_(std::move(other.threads_)), mappings_(std::move(other.mappings_)),
      maps_text_(std::move(other.maps_text_)) {
    other.memory_fd_ = -1;
    other.attached_.clear();
}

ProcessSnapshot::~ProcessSnapshot() {
    if (memory_fd_ >= 0) {
        close(memory_fd_);
    }
    for (pid_t tid : attached_) {
        ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
    }
}

std::string ProcessSnapshot::read(std::uint64_t address, std::size_t size) const {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    // pread may return less than asked, so reading goes on from where it stopped. If 4096 of 8192
    // bytes are readable, the next call fails or gives 0 and the result is cut to 4096.
    while (done < size) {
        ssize_t n =
            pread(memory_fd_, bytes.data() + done, size - done, static_cast<off_t>(address + done));
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace crash_report

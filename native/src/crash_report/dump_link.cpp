/*
 * Starts a dump server process, keeps a socket to it alive with heartbeats and asks it for a
 * minidump when this process crashes. The socket is connected first and then published through a
 * file-level atomic, because a signal handler receives no object. On a crash the handler sends the
 * thread's registers and waits for a one-byte answer; a false result leaves the crash to be
 * reported inside this process. Teardown unhooks the handler first and closes the socket last.
 */
#include "crash_report/dump_link.h"

#include "crash_report/dump_request.h"
#include "crash_report/event_ids.h"
#include "crash_report/fatal.h"
#include "crash_report/socket_name.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace crash_report {
namespace {

// How long the crashing thread waits for the server to write its dump.
constexpr int dump_wait_ms = 5000;

// Minus one means there is no link, and request_dump then declines at once.
std::atomic<int> link_socket{-1};
// Stays true once a crash request begins, which makes beat() skip its heartbeats.
std::atomic<bool> crashing{false};

bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // With MSG_NOSIGNAL a vanished server shows up as a failed send instead of raising SIGPIPE
        // here.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs inside the crash signal handler: only plain copies and system calls.
bool request_dump(int signal, const siginfo_t* info, const void* context) {
    int fd = link_socket.load();
    if (fd < 0) {
        return false;
    }
    crashing = true;
    CrashContext crash{};
    crash.tid = static_cast<std::int32_t>(syscall(SYS_gettid));
    crash.signal = signal;
    crash.code = info->si_code;
    crash.address = reinterpret_cast<std::uint64_t>(info->si_addr);
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    auto& r = crash.regs;
    r.r8 = g[REG_R8], r.r9 = g[REG_R9], r.r10 = g[REG_R10], r.r11 = g[REG_R11];
    r.r12 = g[REG_R12], r.r13 = g[REG_R13], r.r14 = g[REG_R14], r.r15 = g[REG_R15];
    r.rdi = g[REG_RDI], r.rsi = g[REG_RSI], r.rbp = g[REG_RBP], r.rbx = g[REG_RBX];
    r.rdx = g[REG_RDX], r.rax = g[REG_RAX], r.rcx = g[REG_RCX], r.rsp = g[REG_RSP];
    r.rip = g[REG_RIP], r.eflags = g[REG_EFL];
    // The kernel packs cs, gs and fs as 16-bit fields from the low end: 0x33 gives cs 0x33 with gs
    // and fs 0.
    auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    r.cs = segments & 0xFFFF, r.gs = (segments >> 16) & 0xFFFF, r.fs = (segments >> 32) & 0xFFFF;
    if (uc->uc_mcontext.fpregs != nullptr) {
        std::memcpy(&crash.fpregs, uc->uc_mcontext.fpregs, sizeof crash.fpregs);
        crash.has_fpregs = 1;
    }
    // The kind byte and the raw struct go out as one buffer on the stack, so the handler allocates
    // nothing.
    char message[1 + sizeof crash];
    message[0] = link_crash;
    std::memcpy(message + 1, &crash, sizeof crash);
    if (!send_all(fd, message, sizeof message)) {
        return false;
    }
    pollfd p{fd, POLLIN, 0};
    char reply = 0;
    // A timeout leaves revents at 0 and so yields false. The 5 s wait is half of the 10 s alarm
    // set by on_crash_signal, which leaves time for the in-process report.
    while (poll(&p, 1, dump_wait_ms) < 0 && errno == EINTR) {
    }
    return (p.revents & POLLIN) && recv(fd, &reply, 1, 0) == 1 && reply == link_dump_written;
}

int connect_to(const std::string& name, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto address = abstract_address(name);
    while (std::chrono::steady_clock::now() < deadline) {
        // The child may not be listening yet, so each try uses a new socket until the deadline
        // passes.
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address.first), address.second) == 0) {
            return fd;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

} // namespace

struct DumpLink::Beat {
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    std::thread thread;
};

std::unique_ptr<DumpLink> DumpLink::start(const std::string& executable) {
    std::string name = "croplink-crash-" + new_uuid();
    std::string argument = std::string(dump_server_argument) + "=" + name;
    char* argv[] = {const_cast<char*>(executable.c_str()), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return nullptr;
    }
    // Where Yama restricts tracing to ancestors, the server (our child) needs
    // this to take the dump; elsewhere the call fails harmlessly.
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0);
    int fd = connect_to(name, dump_server_connect_timeout);
    if (fd < 0) {
        kill(pid, SIGKILL);
        // Collects the killed child, which would otherwise remain as a zombie.
        waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::unique_ptr<DumpLink>(new DumpLink(fd, pid));
}

DumpLink::DumpLink(int socket, int server_pid)
    : socket_(socket), server_pid_(server_pid), beat_(std::make_unique<Beat>()) {
    // The socket is published before the request is hooked up, so a crash in between does not find
    // the callback without a link.
    link_socket = socket_;
    set_dump_request(request_dump);
    beat_->thread = std::thread([this] { beat(); });
}

DumpLink::~DumpLink() {
    set_dump_request(nullptr);
    link_socket = -1;
    {
        std::lock_guard lock(beat_->mutex);
        beat_->stopping = true;
    }
    beat_->stop.notify_all();
    // The thread must have ended before the close, or a heartbeat could go to a reused descriptor
    // number.
    beat_->thread.join();
    close(socket_);
}

void DumpLink::beat() {
    std::unique_lock lock(beat_->mutex);
    while (!beat_->stopping) {
        if (!crashing) {
            send_all(socket_, &link_heartbeat, 1);
        }
        // Waiting releases the mutex, so the destructor can set the flag and end the pause early.
        // At 2500 ms a beat comes twice within the server's 5000 ms idle limit.
        beat_->stop.wait_for(lock, dump_link_heartbeat, [this] { return beat_->stopping; });
    }
}

} // namespace crash_report

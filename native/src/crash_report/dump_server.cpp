/*
 * Runs the server side of crash capture: it accepts one connection from its parent, then loops
 * over one-byte messages until the parent has been silent too long. A crash message is followed by
 * a raw CrashContext, from which a minidump of the parent is written, acknowledged and then sent
 * as an event. The time of the last message drives both the waiting and the exit, so the server
 * does not outlive a lost parent for long.
 */
#include "crash_report/dump_server.h"

#include "crash_report/dump_link.h"
#include "crash_report/dump_request.h"
#include "crash_report/event_ids.h"
#include "crash_report/minidump.h"
#include "crash_report/socket_name.h"

#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace crash_report {
namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point last_heard) {
    auto left = dump_server_idle_timeout - (Clock::now() - last_heard);
    // Clamped at 0 because poll takes a negative timeout as "wait forever". Last heard 3200 ms ago
    // gives 1800; 6000 ms ago gives 0, which ends the loop.
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
}

// Reads exactly `size` bytes unless the peer goes quiet or away.
bool read_exactly(int fd, char* data, std::size_t size) {
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        // The limit applies to each wait for data, not to the whole read.
        if (poll(&p, 1, static_cast<int>(dump_server_idle_timeout.count())) <= 0) {
            return false;
        }
        ssize_t n = recv(fd, data, size, 0);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Only the process that started this server may ask for dumps.
bool is_parent(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel records these credentials at connect time, so the peer cannot choose them. If the
    // parent has died, getppid() names another process and the check fails.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid == getppid() &&
           peer.uid == getuid();
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void serve_crash(int fd, Client& client, const std::filesystem::path& dump_folder) {
    CrashContext crash{};
    // The bytes land straight in the struct, so both ends must share the same CrashContext layout.
    if (!read_exactly(fd, reinterpret_cast<char*>(&crash), sizeof crash)) {
        return;
    }
    std::string event_id = new_event_id();
    auto file = dump_folder / (event_id + ".dmp");
    pid_t parent = getppid();
    auto written = write_minidump(parent, crash, file);
    char reply = written ? link_dump_written : link_dump_failed;
    // The answer goes out before the upload: the crashed thread is blocked on it, and the dump no
    // longer needs that process once the file is written.
    send(fd, &reply, 1, MSG_NOSIGNAL);
    if (!written) {
        return;
    }
    client.capture_event({{"event_id", event_id}, {"level", "fatal"}},
                         {{"minidump.dmp", "event.minidump", read_file(file)}});
}

} // namespace

void run_dump_server(const std::string& name, Client& client,
                     const std::filesystem::path& dump_folder) {
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = abstract_address(name);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address.first), address.second) != 0 ||
        listen(listener, 1) != 0) {
        return;
    }
    // The clock starts before the accept loop and a rejected peer does not reset it, so strangers
    // cannot prolong the wait for the parent.
    auto last_heard = Clock::now();
    int peer = -1;
    while (peer < 0) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, remaining_ms(last_heard)) <= 0) {
            close(listener);
            return;
        }
        peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0 && !is_parent(peer)) {
            close(peer);
            peer = -1;
        }
    }
    close(listener);
    last_heard = Clock::now();
    bool connected = true;
    for (int wait = remaining_ms(last_heard); wait > 0; wait = remaining_ms(last_heard)) {
        if (!connected) {
            // The parent is gone: nothing more can come, so the idle time runs out.
            usleep(static_cast<useconds_t>(wait) * 1000);
            break;
        }
        pollfd p{peer, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) {
            continue;
        }
        char kind = 0;
        // Zero bytes means that the parent closed its end, usually by exiting.
        if (recv(peer, &kind, 1, 0) != 1) {
            connected = false;
            continue;
        }
        if (kind == link_crash) {
            serve_crash(peer, client, dump_folder);
        }
        // Every byte received counts as a sign of life, heartbeats included. It is taken after
        // serve_crash, so time spent on a dump does not use up the idle limit.
        last_heard = Clock::now();
    }
    close(peer);
}

} // namespace crash_report

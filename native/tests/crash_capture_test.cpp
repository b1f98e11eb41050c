#include "crash_report/socket_name.h"
#include "testing/envelope_sink.h"
#include "testing/identity.h"
#include "testing/run_tool.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string probe = std::string(CROPLINK_BIN_DIR) + "/crash_probe";

// A probe process with its standard output on a pipe. `mode` is its one
// argument.
struct Probe {
    pid_t pid = -1;
    FILE* out = nullptr;

    Probe(const std::string& mode, const std::string& dsn, const fs::path& tmpdir) {
        int pipe_fds[2];
        EXPECT_EQ(pipe(pipe_fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        std::string dsn_var = "CROPLINK_PROBE_DSN=" + dsn;
        std::string tmp_var = "TMPDIR=" + tmpdir.string();
        char* envp[] = {dsn_var.data(), tmp_var.data(), nullptr};
        char* argv[] = {const_cast<char*>(probe.c_str()), const_cast<char*>(mode.c_str()), nullptr};
        EXPECT_EQ(posix_spawn(&pid, probe.c_str(), &actions, nullptr, argv, envp), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        out = fdopen(pipe_fds[0], "r");
    }
    ~Probe() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fclose(out);
    }

    // The signal that ended the probe, 0 when it exited on its own.
    int wait_for_end() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

    // The pid of the dump server that the probe announces.
    pid_t server_pid() {
        char line[64] = {};
        int server = -1;
        if (fgets(line, sizeof line, out) == nullptr ||
            std::sscanf(line, "server %d", &server) != 1) {
            return -1;
        }
        return server;
    }
};

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("croplink-crash-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

bool process_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close_paren = text.rfind(')');
    return close_paren != std::string::npos && close_paren + 2 < text.size() &&
           text[close_paren + 2] != 'Z' && text[close_paren + 2] != 'X';
}

bool has_frame(const json& exception, const std::string& function) {
    for (const auto& frame : exception["stacktrace"]["frames"]) {
        if (frame.value("function", "").find(function) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(FatalCapture, FatalErrorsArriveAsFatalEventsBeforeTheProcessEnds) {
    struct Case {
        const char* mode;
        const char* type;
        const char* value;
        const char* mechanism;
        const char* frame;
        int ending_signal;
    } cases[] = {
        {"uncaught", "std::runtime_error", "probe failure", "terminate", "throw_from_probe",
         SIGABRT},
        {"segv", "SIGSEGV", "Segmentation fault", "signalhandler", "write_to_unmapped_page",
         SIGSEGV},
        {"fatal", "fatal error", "Failed to setup app: no window", "fatal", "desktop::fatal", SIGABRT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EnvelopeSink sink;
        TempDir tmp;
        Probe run(c.mode, sink.dsn(), tmp.path());
        EXPECT_EQ(run.wait_for_end(), c.ending_signal);

        auto item = sink.wait_for_item(is_item("event"));
        ASSERT_FALSE(item.header.is_null()) << "no event arrived";
        auto event = item.json();
        EXPECT_EQ(event["level"], "fatal");
        EXPECT_EQ(event["release"], test_identity::release());
        auto exception = event["exception"]["values"][0];
        EXPECT_EQ(exception["type"], c.type);
        EXPECT_EQ(exception["value"], c.value);
        EXPECT_EQ(exception["mechanism"]["type"], c.mechanism);
        EXPECT_TRUE(has_frame(exception, c.frame)) << exception["stacktrace"].dump();

        auto crashed = sink.wait_for_item(
            is_item("session", [](const json& s) { return s["status"] == "crashed"; }));
        EXPECT_FALSE(crashed.header.is_null()) << "the session did not end as crashed";
        EXPECT_TRUE(fs::is_empty(tmp.path())) << "nothing is stored without the dump server";
        int events = 0;
        for (const auto& e : sink.envelopes()) {
            for (const auto& i : e.items) {
                events += i.type() == "event";
            }
        }
        EXPECT_EQ(events, 1) << "one fatal error, one event";
    }
}

// The streams of a minidump file by type, as offset and size.
std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>
minidump_streams(const std::string& dump) {
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> streams;
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, dump.data() + at, 4);
        return v;
    };
    std::uint32_t count = u32(8), directory = u32(12);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = directory + i * 12;
        streams[u32(at)] = {u32(at + 8), u32(at + 4)};
    }
    return streams;
}

template <typename T> T read_at(const std::string& bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::string utf16_name(const std::string& dump, std::uint32_t rva) {
    std::uint32_t length = read_at<std::uint32_t>(dump, rva);
    std::string name;
    for (std::uint32_t i = 0; i < length; i += 2) {
        name += static_cast<char>(read_at<std::uint16_t>(dump, rva + 4 + i));
    }
    return name;
}

TEST(NativeCrashCapture, ForcedCrashLeavesAMinidumpThatArrivesAttached) {
    EnvelopeSink sink;
    TempDir tmp;
    Probe run("dump-segv", sink.dsn(), tmp.path());
    EXPECT_GT(run.server_pid(), 0) << "the dump server did not start";
    EXPECT_EQ(run.wait_for_end(), SIGSEGV);

    auto item = sink.wait_for_item([](const ReceivedItem& i) {
        return i.type() == "attachment" && i.header.value("filename", "") == "minidump.dmp";
    });
    ASSERT_FALSE(item.header.is_null()) << "no minidump arrived";
    EXPECT_EQ(item.header["attachment_type"], "event.minidump");
    json event;
    for (const auto& e : sink.envelopes()) {
        for (const auto& i : e.items) {
            if (i.type() == "attachment") {
                event = e.items.front().json();
            }
        }
    }
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["tags"]["event.process"], "crash-reporter");
    EXPECT_EQ(event["release"], test_identity::release());

    auto crashes = tmp.path() / "Crashes";
    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(crashes)) {
        dumps.push_back(entry.path());
    }
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].filename().string(), event["event_id"].get<std::string>() + ".dmp");
    auto kind = run_tool("file -b " + shell_quote(dumps[0].string()));
    EXPECT_NE(kind.output.find("Mini DuMP crash report"), std::string::npos) << kind.output;

    std::ifstream in(dumps[0], std::ios::binary);
    std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump, item.payload);
    auto streams = minidump_streams(dump);
    for (std::uint32_t type : {3u, 4u, 5u, 6u, 7u}) {
        EXPECT_TRUE(streams.count(type)) << "stream " << type << " missing";
    }
    ASSERT_TRUE(streams.count(6) && streams.count(3) && streams.count(4));

    auto exception_at = streams[6].first;
    auto crashed_tid = read_at<std::uint32_t>(dump, exception_at);
    EXPECT_EQ(read_at<std::uint32_t>(dump, exception_at + 8), static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_EQ(read_at<std::uint64_t>(dump, exception_at + 24), 16u) << "fault address";
    auto context_rva = read_at<std::uint32_t>(dump, exception_at + 164);
    auto rip = read_at<std::uint64_t>(dump, context_rva + 0xF8);
    auto rsp = read_at<std::uint64_t>(dump, context_rva + 0x98);

    // The crashed thread is listed with its stack, which holds its stack pointer.
    auto threads_at = streams[3].first;
    bool listed = false;
    for (std::uint32_t i = 0, n = read_at<std::uint32_t>(dump, threads_at); i < n; ++i) {
        std::size_t t = threads_at + 4 + i * 48;
        if (read_at<std::uint32_t>(dump, t) != crashed_tid) {
            continue;
        }
        listed = true;
        auto stack_start = read_at<std::uint64_t>(dump, t + 24);
        auto stack_size = read_at<std::uint32_t>(dump, t + 32);
        EXPECT_LE(stack_start, rsp);
        EXPECT_GT(stack_start + stack_size, rsp);
    }
    EXPECT_TRUE(listed) << "crashed thread " << crashed_tid << " not in the thread list";

    // The instruction that crashed lies in the probe's own image.
    auto modules_at = streams[4].first;
    bool in_probe = false;
    for (std::uint32_t i = 0, n = read_at<std::uint32_t>(dump, modules_at); i < n; ++i) {
        std::size_t m = modules_at + 4 + i * 108;
        auto base = read_at<std::uint64_t>(dump, m);
        auto size = read_at<std::uint32_t>(dump, m + 8);
        if (utf16_name(dump, read_at<std::uint32_t>(dump, m + 20)) ==
            fs::canonical(probe).string()) {
            in_probe = rip >= base && rip < base + size;
        }
    }
    EXPECT_TRUE(in_probe) << "rip " << std::hex << rip << " outside the probe";
}

// A connection to the dump server's socket, tried until it is listening.
int connect_to_server(const std::string& name) {
    auto address = crash_report::abstract_address(name);
    for (int i = 0; i < 200; ++i) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address.first), address.second) == 0) {
            return fd;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// True when the server closes the connection within `wait_ms`.
bool closed_by_server(int fd, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return poll(&p, 1, wait_ms) == 1 && recv(fd, &byte, 1, 0) == 0;
}

TEST(NativeCrashCapture, ServerServesOnlyTheProcessThatStartedIt) {
    EnvelopeSink sink;
    TempDir tmp;
    // Started by this test, so this test process is the server's parent.
    std::string name = "croplink-crash-test-" + std::to_string(getpid());
    Probe server("--crash-reporter-server=" + name, sink.dsn(), tmp.path());

    pid_t stranger = fork();
    if (stranger == 0) {
        int fd = connect_to_server(name);
        _exit(fd >= 0 && closed_by_server(fd, 2000) ? 0 : 1);
    }
    int status = 0;
    waitpid(stranger, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a process other than the parent was not turned away";

    int fd = connect_to_server(name);
    ASSERT_GE(fd, 0);
    char heartbeat = 'H';
    send(fd, &heartbeat, 1, 0);
    EXPECT_FALSE(closed_by_server(fd, 1000)) << "the parent was turned away";
    close(fd);
}

TEST(NativeCrashCapture, ServerEndsWhenItsClientHasGoneQuiet) {
    EnvelopeSink sink;
    TempDir tmp;
    Probe run("idle", sink.dsn(), tmp.path());
    pid_t server = run.server_pid();
    ASSERT_GT(server, 0);
    kill(run.pid, SIGKILL);
    run.wait_for_end();

    // It waits out its idle time after the last heartbeat, then ends.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(process_running(server)) << "the server ended before its idle time ran out";
    for (int i = 0; i < 100 && process_running(server); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(process_running(server)) << "the server outlived its client";
    EXPECT_FALSE(fs::exists(tmp.path() / "Crashes")) << "no crash, no dump";
}

} // namespace

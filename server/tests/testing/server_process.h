#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <httplib.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// TempDir
//
// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("croplink-server-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// ServerProcess
//
// The real croplink-sync-server on a free loopback port, started with `--data
// DIR` and any extra arguments; the port is read from its "Listening on" line.
class ServerProcess {
  public:
    ServerProcess(const std::filesystem::path& data, std::vector<std::string> extra = {})
        : data_(data), extra_(std::move(extra)) {
        // A server that refuses a body closes while the client still sends it.
        std::signal(SIGPIPE, SIG_IGN);
        start();
    }
    ~ServerProcess() { stop(SIGTERM); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // A plain HTTP client for this server that sends paths exactly as given.
    httplib::Client client() const {
        httplib::Client cli("127.0.0.1", port_);
        cli.set_url_encode(false);
        cli.set_read_timeout(30);
        return cli;
    }

    // Ends the server with `signal` and waits for it; SIGKILL stands for a crash.
    void stop(int signal) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

    void restart() {
        stop(SIGTERM);
        start();
    }

  private:
    void start() {
        int out[2];
        if (::pipe(out) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> args = {CROPLINK_BIN_DIR "/croplink-sync-server", "--listen",
                                         "127.0.0.1:0", "--data", data_.string()};
        args.insert(args.end(), extra_.begin(), extra_.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (auto& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string seen;
        char buf[256];
        const std::string marker = "Listening on http";
        auto listening_line_end = [&] {
            auto at = seen.find(marker);
            return at == std::string::npos ? at : seen.find('\n', at);
        };
        while (listening_line_end() == std::string::npos) {
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) {
                ::close(out[0]);
                throw std::runtime_error("the server did not start: " + seen);
            }
            seen.append(buf, static_cast<size_t>(n));
        }
        // Keep draining the log so the server never blocks on a full pipe.
        std::thread([fd = out[0]] {
            char sink[4096];
            while (::read(fd, sink, sizeof sink) > 0) {
            }
            ::close(fd);
        }).detach();
        auto at = seen.find("127.0.0.1:", seen.find(marker));
        port_ = std::atoi(seen.c_str() + at + 10);
    }

    std::filesystem::path data_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
    int port_ = 0;
};

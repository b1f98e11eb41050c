/*
 * Runs a real nginx as a child process for tests. The constructor writes the configuration, forks,
 * and polls the port until nginx accepts or gives up; the caller must check ready() before use, as
 * a failed start does not throw. The destructor ends the child and waits for it, and pid_ tells
 * both sides whether there is still a child to wait for.
 */
#pragma once

#include "server_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>

// free_loopback_port
//
// A port on 127.0.0.1 that nobody listened on a moment ago.
inline int free_loopback_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 in the zeroed address, bind lets the kernel pick a free port, and getsockname
    // then writes the choice back into the same struct.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// NginxProcess
//
// nginx in the foreground with `site` (server blocks) inside an http block of
// its own, its pid file, logs and temporary files under `dir`; ready once its
// port `port` accepts connections.
class NginxProcess {
  public:
    NginxProcess(const std::filesystem::path& dir, const std::string& site, int port) {
        std::filesystem::create_directories(dir / "logs");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before nginx starts.
        std::ofstream(dir / "site.conf") << site;
        // Started as root, nginx would otherwise run its worker as an unprivileged user, who may
        // lack access to the folder. "daemon off" keeps nginx as the direct child, so that pid_ is
        // the process to signal and wait for.
        std::ofstream(dir / "nginx.conf")
            << (::getuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\n"
            << "daemon off;\npid " << (dir / "nginx.pid").string() << ";\n"
            << "error_log " << (dir / "logs/error.log").string() << ";\n"
            << "events { worker_connections 256; }\n"
            << "http {\n  access_log off;\n"
            << "  client_body_temp_path " << (dir / "body").string() << ";\n"
            << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
            << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
            << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
            << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
            << "  include " << (dir / "site.conf").string() << ";\n}\n";
        pid_ = ::fork();
        // When nginx cannot be run, the child leaves through _exit, without running the test
        // program's cleanup, and wait_for_port sees it end.
        if (pid_ == 0) {
            std::string prefix = dir.string() + "/";
            std::string conf = (dir / "nginx.conf").string();
            ::execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), nullptr);
            ::_exit(127);
        }
        ready_ = wait_for_port(port);
    }
    ~NginxProcess() {
        // The test matters: kill with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;

    bool ready() const { return ready_; }

  private:
    bool wait_for_port(int port) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            int status = 0;
            // With WNOHANG this returns 0 while nginx runs. Its pid means that it has ended and
            // been collected, so pid_ is cleared and the destructor leaves it alone.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (up) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    pid_t pid_ = -1;
    bool ready_ = false;
};

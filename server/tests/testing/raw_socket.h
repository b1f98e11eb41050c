#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// RawSocket
//
// A TCP connection to 127.0.0.1:`port` from the loopback address `from` (any
// of 127.0.0.0/8, so that tests can stand for many client addresses), for
// sending requests byte by byte as a hostile client would.
class RawSocket {
  public:
    RawSocket(int port, const std::string& from) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~RawSocket() { ::close(fd_); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return connected_; }

    bool send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }

    // True when something (an answer, the end, a reset) arrives within `wait`.
    bool answered_within(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
    }

    // What the server sends before it closes the connection, or nothing when
    // a wait of `wait` for the next piece runs out first.
    std::optional<std::string> read_until_closed(std::chrono::milliseconds wait) {
        std::string text;
        char buf[4096];
        while (answered_within(wait)) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                return text;
            }
            text.append(buf, static_cast<size_t>(n));
        }
        return std::nullopt;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

#pragma once

#include <chrono>
#include <httplib.h>
#include <openssl/ssl.h>
#include <string>
#include <vector>

namespace sync_server {

using Deadline = std::chrono::steady_clock::time_point;

// ConnectionTimeouts
//
// How long a client may take: `head` for all the headers of a request (and the
// TLS handshake before the first), `idle` for any one read or write, and a
// body must keep coming at `min_body_rate` bytes a second on average, after a
// start of `head`.
struct ConnectionTimeouts {
    std::chrono::milliseconds head;
    std::chrono::milliseconds idle;
    std::uint64_t min_body_rate;
};

// Connection
//
// One accepted client socket as httplib's stream, plain or TLS. Every read
// polls with the nearest deadline, and also wakes when `stop_fd` (an eventfd)
// becomes readable as the server stops; a write waits at most the idle time
// (the socket's send timeout, which httplib sets, or a poll). Reads while a
// request's head is read are bounded in bytes and by the head deadline, so a
// client cannot trickle headers forever.
class Connection : public httplib::Stream {
  public:
    // Takes over `fd`; `tls` (may be null) makes it a TLS connection.
    Connection(int fd, SSL_CTX* tls, const ConnectionTimeouts& timeouts, int stop_fd);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The client's numeric address, as getpeername gave it.
    const std::string& peer_address() const { return peer_address_; }

    // handshake
    //
    // Completes the TLS handshake within the head deadline; true for a plain
    // connection.
    bool handshake();

    // wait_for_request
    //
    // True once the next request's first bytes are here, within `keep_alive`;
    // starts that request's head deadline.
    bool wait_for_request(std::chrono::milliseconds keep_alive);

    // head_read
    //
    // Ends the head phase: from now on the body rate applies.
    void head_read();

    // in_body
    //
    // True once the current request's head was read whole.
    bool in_body() const { return phase_ == Phase::Body; }

    // close_after_response
    //
    // Marks the connection to be closed after the current request: its
    // answer said so, and what is left of its body was not read.
    void close_after_response() { closing_ = true; }
    bool closing() const { return closing_; }

    // discard_rest
    //
    // Ends sending and reads what the client still sends, for a few seconds
    // at most, before the connection is closed: closing with its upload
    // unread would reset the connection, and the client would lose the
    // answer that refused it.
    void discard_rest();

    // send_all
    //
    // Writes `text` whole, or fails.
    bool send_all(std::string_view text);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd_; }

  private:
    enum class Phase { Head, Body };

    // Waits for `events` on the socket until `until`; false on timeout or stop.
    bool wait(short events, Deadline until) const;
    // The deadline of the next read.
    Deadline read_deadline() const;
    // Reads into the buffer; false on end, error or timeout.
    bool fill();

    int fd_;
    int stop_fd_;
    SSL* ssl_ = nullptr;
    ConnectionTimeouts timeouts_;
    std::string peer_address_;
    int peer_port_ = -1;
    Phase phase_ = Phase::Head;
    bool served_ = false;
    bool closing_ = false;
    Deadline head_deadline_;
    Deadline body_start_;
    std::uint64_t body_bytes_ = 0;
    size_t head_bytes_ = 0;
    std::vector<char> buffer_;
    size_t buffer_start_ = 0;
    size_t buffer_end_ = 0;
};

} // namespace sync_server

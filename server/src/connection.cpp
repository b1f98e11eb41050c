/*
 * Moves bytes between one client socket and httplib, through OpenSSL or directly, and puts a
 * deadline on the waits in between. A connection goes through handshake, then for each request
 * wait_for_request, reads of the head, head_read, and reads of the body. Those calls switch
 * phase_, which decides the read deadline, the byte counter that grows, and whether a server stop
 * interrupts a wait. Reads are served from buffer_, which fill reloads once it is used up.
 */
#include "connection.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sync_server {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr size_t kBufferSize = 64 << 10;
// A request line and headers beyond this are no request of the protocol.
constexpr size_t kMaxHeadBytes = 64 << 10;
// How long the rest of a refused body is read and thrown away, and the
// longest pause in it.
constexpr milliseconds kDiscardTime{5000};
constexpr milliseconds kDiscardPause{1000};

// Leaves host and port as they were when the lookup fails, so an unknown peer keeps an empty
// address and port -1. The numeric flags avoid a DNS query.
void numeric_name(const sockaddr_storage& address, socklen_t length, std::string& host, int& port) {
    char name[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, name, sizeof name, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        host = name;
        port = std::atoi(service);
    }
}

} // namespace

Connection::Connection(int fd, SSL_CTX* tls, const ConnectionTimeouts& timeouts, int stop_fd)
    : fd_(fd), stop_fd_(stop_fd), timeouts_(timeouts), buffer_(kBufferSize) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        numeric_name(peer, length, peer_address_, peer_port_);
    }
    head_deadline_ = steady_clock::now() + timeouts_.head;
    // A blocking send gives up after the idle time, as every other wait.
    auto idle_us = std::chrono::duration_cast<std::chrono::microseconds>(timeouts_.idle).count();
    // An idle time of 1500 ms becomes 1 s and 500000 us; tv_usec must stay below one million.
    timeval send_timeout{static_cast<time_t>(idle_us / 1000000),
                         static_cast<suseconds_t>(idle_us % 1000000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
    if (tls != nullptr) {
        // OpenSSL waits on its own otherwise; plain reads use MSG_DONTWAIT
        // instead, so that plain writes can block and send large chunks whole.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        ssl_ = SSL_new(tls);
        if (ssl_ != nullptr) {
            SSL_set_fd(ssl_, fd_);
            // With partial writes SSL_write may report fewer bytes than it was given, which
            // send_all loops over. The second mode lets a retried write come from another buffer
            // address.
            SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        }
    }
}

Connection::~Connection() {
    if (ssl_ != nullptr) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
        // OpenSSL's error queue belongs to the thread, not the connection. Entries left behind
        // would mislead SSL_get_error for the next connection handled on this thread.
        ERR_clear_error();
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
}

bool Connection::wait(short events, Deadline until) const {
    // Only a client that is between requests or still sending its head is
    // dropped when the server stops; a request under way is finished.
    bool stoppable = phase_ == Phase::Head;
    while (true) {
        // Worked out again on each round, so a signal does not extend the deadline. Rounding up
        // makes a remaining 0.4 ms a 1 ms poll instead of an early timeout.
        auto left = std::chrono::ceil<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd fds[2] = {{fd_, events, 0}, {stop_fd_, POLLIN, 0}};
        int ready =
            ::poll(fds, stoppable ? 2 : 1, static_cast<int>(std::min<long long>(left, 1 << 30)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A stop wins even when the socket is ready at the same moment.
        if (ready <= 0 || (stoppable && (fds[1].revents & POLLIN))) {
            return false;
        }
        // A hangup or socket error counts as ready: the read or write that follows then reports
        // it.
        return (fds[0].revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

Deadline Connection::read_deadline() const {
    Deadline idle = steady_clock::now() + timeouts_.idle;
    if (phase_ == Phase::Head) {
        return std::min(idle, head_deadline_);
    }
    // Every received byte buys time. At a minimum of 10000 bytes a second, 50000 bytes earn 5000
    // ms, so with a head time of 10 s the body may run until 15 s after its start. The idle limit
    // still applies if it comes sooner. A rate of 0 is taken as 1, which avoids a division by
    // zero.
    auto earned =
        milliseconds(body_bytes_ * 1000 / std::max<std::uint64_t>(1, timeouts_.min_body_rate));
    return std::min(idle, body_start_ + timeouts_.head + earned);
}

bool Connection::handshake() {
    if (ssl_ == nullptr) {
        return true;
    }
    while (true) {
        int done = SSL_accept(ssl_);
        if (done == 1) {
            return true;
        }
        int error = SSL_get_error(ssl_, done);
        // Both directions wait for the same fixed deadline, so many small handshake steps cannot
        // add up to more time.
        if (error == SSL_ERROR_WANT_READ && wait(POLLIN, head_deadline_)) {
            continue;
        }
        if (error == SSL_ERROR_WANT_WRITE && wait(POLLOUT, head_deadline_)) {
            continue;
        }
        ERR_clear_error();
        return false;
    }
}

bool Connection::wait_for_request(milliseconds keep_alive) {
    // Bytes of a following request may already be in buffer_ or inside OpenSSL, where poll on the
    // socket does not see them. Waiting then could time out with the request at hand.
    bool buffered = buffer_start_ < buffer_end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0);
    // Has to come before the wait, which a server stop may interrupt only in the head phase.
    phase_ = Phase::Head;
    if (!buffered && !wait(POLLIN, steady_clock::now() + keep_alive)) {
        return false;
    }
    // The first request's head deadline runs from the accept, so that the
    // handshake counts too.
    if (served_) {
        head_deadline_ = steady_clock::now() + timeouts_.head;
    }
    served_ = true;
    head_bytes_ = 0;
    return true;
}

void Connection::head_read() {
    phase_ = Phase::Body;
    body_start_ = steady_clock::now();
    body_bytes_ = 0;
}

bool Connection::fill() {
    // Drops whatever the buffer held, so it may be called only when all of it has been handed out,
    // as read checks.
    buffer_start_ = 0;
    buffer_end_ = 0;
    while (true) {
        ssize_t n;
        short want = POLLIN;
        if (ssl_ != nullptr) {
            n = SSL_read(ssl_, buffer_.data(), static_cast<int>(buffer_.size()));
            if (n <= 0) {
                int error = SSL_get_error(ssl_, static_cast<int>(n));
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                    ERR_clear_error();
                    return false;
                }
                // A TLS read can need the socket to become writable first, when OpenSSL has
                // protocol data of its own to send.
                want = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
            }
        } else {
            n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                return false;
            }
        }
        if (n > 0) {
            buffer_end_ = static_cast<size_t>(n);
            return true;
        }
        // An interrupted recv is tried again at once; otherwise the socket has nothing yet. The
        // deadline is taken anew for each wait, so the idle time restarts while the head or body
        // limit holds.
        if ((n < 0 && errno == EINTR && ssl_ == nullptr) || wait(want, read_deadline())) {
            continue;
        }
        return false;
    }
}

ssize_t Connection::read(char* ptr, size_t size) {
    // Checked before the read, so a read that begins just below the limit is still served and may
    // end past it.
    if (phase_ == Phase::Head && head_bytes_ >= kMaxHeadBytes) {
        return -1;
    }
    if (buffer_start_ == buffer_end_ && !fill()) {
        return -1;
    }
    // Hands out what is buffered without waiting for more, so a caller can get fewer bytes than it
    // asked for.
    size_t n = std::min(size, buffer_end_ - buffer_start_);
    std::copy_n(buffer_.data() + buffer_start_, n, ptr);
    buffer_start_ += n;
    (phase_ == Phase::Head ? head_bytes_ : body_bytes_) += n;
    return static_cast<ssize_t>(n);
}

ssize_t Connection::write(const char* ptr, size_t size) {
    while (true) {
        ssize_t n;
        short want = POLLOUT;
        if (ssl_ != nullptr) {
            // SSL_write takes an int length, so a larger block is cut at 1 GiB; the returned count
            // tells the caller what is left.
            n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n <= 0) {
                int error = SSL_get_error(ssl_, static_cast<int>(n));
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                    ERR_clear_error();
                    return -1;
                }
                want = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
            }
        } else {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
            // SIGPIPE, which would by default end the process.
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return -1;
            }
        }
        if (n > 0) {
            return n;
        }
        if (!wait(want, steady_clock::now() + timeouts_.idle)) {
            return -1;
        }
    }
}

// Reads the raw socket even under TLS, since bytes to be thrown away need no decrypting. They
// overwrite buffer_, so no normal read may follow.
void Connection::discard_rest() {
    ::shutdown(fd_, SHUT_WR);
    Deadline until = steady_clock::now() + kDiscardTime;
    while (steady_clock::now() < until) {
        ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        // The pause is cut to the time left: 4.5 s in, it waits at most 0.5 s. A client that never
        // pauses is ended by the loop condition.
        if (n == 0 || errno != EAGAIN ||
            !wait(POLLIN, std::min(until, steady_clock::now() + kDiscardPause))) {
            return;
        }
    }
}

bool Connection::send_all(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(text.data(), text.size());
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// May block until the read deadline; it is not an instant probe. Buffered bytes are checked first
// because poll cannot see them.
bool Connection::is_readable() const {
    return buffer_start_ < buffer_end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0) ||
           wait(POLLIN, read_deadline());
}

bool Connection::is_writable() const {
    return wait(POLLOUT, steady_clock::now() + timeouts_.idle);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = peer_address_;
    port = peer_port_;
}

void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        numeric_name(local, length, ip, port);
    }
}

} // namespace sync_server

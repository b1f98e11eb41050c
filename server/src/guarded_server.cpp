/*
 * Takes sockets from httplib, counts them per client address and runs the request loop over a
 * Connection. The factory loads TLS and makes the eventfd before constructing the server, which
 * then owns both until its destructor. An admitted socket goes through take_slot, serve and
 * give_slot on one worker thread. During serve, a thread-local pointer lets the logger mark that
 * connection for closing. The address map is shared between threads and touched only under the
 * mutex.
 */
#include "guarded_server.h"

#include "worker_pool.h"

#include <openssl/err.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sync_server {
namespace {

// Written before any request is read, so that httplib is not involved.
std::string too_many_connections() {
    std::string body = R"({"status":"error","reason":"too_many_connections"})";
    return "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

support::Result<SSL_CTX*> load_tls(const std::filesystem::path& cert,
                                   const std::filesystem::path& key) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The order matters: the private key check compares the key with the certificate already in
    // the context, so both must be loaded first. The first failing step ends the chain.
    if (ctx != nullptr && SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
        SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_check_private_key(ctx) == 1) {
        return ctx;
    }
    // SSL_CTX_free accepts null, so this one path covers a failed allocation too. OpenSSL's error
    // queue belongs to the thread, and entries left in it could be mistaken for the failure of a
    // later TLS call.
    SSL_CTX_free(ctx);
    ERR_clear_error();
    return support::fail("cannot load the certificate " + cert.string() + " and key " +
                         key.string());
}

// The connection this worker thread serves; httplib's logger, which sees each
// answer, gives no other way back to it.
thread_local Connection* current_connection = nullptr;

} // namespace

support::Result<std::unique_ptr<GuardedServer>>
GuardedServer::create(const ConnectionLimits& limits, const ClientAddresses& clients,
                      const std::filesystem::path& cert, const std::filesystem::path& key) {
    SSL_CTX* tls = nullptr;
    if (!cert.empty()) {
        auto loaded = load_tls(cert, key);
        if (!loaded) {
            return support::fail(loaded.error());
        }
        tls = *loaded;
    }
    int stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_fd < 0) {
        SSL_CTX_free(tls);
        return support::fail("cannot create an eventfd");
    }
    return std::unique_ptr<GuardedServer>(new GuardedServer(limits, clients, tls, stop_fd));
}

GuardedServer::GuardedServer(const ConnectionLimits& limits, const ClientAddresses& clients,
                             SSL_CTX* tls, int stop_fd)
    : limits_(limits), clients_(clients), tls_(tls), stop_fd_(stop_fd) {
    // httplib keeps a connection open after an answer that says "Connection:
    // close" and would read the rest of a refused body as the next request.
    set_logger([](const httplib::Request&, const httplib::Response& res) {
        if (current_connection != nullptr && res.get_header_value("Connection") == "close") {
            current_connection->close_after_response();
        }
    });
    new_task_queue = [this] {
        return new WorkerPool(limits_.max_connections, [this] {
            std::uint64_t one = 1;
            (void)::write(stop_fd_, &one, sizeof one);
        });
    };
}

GuardedServer::~GuardedServer() {
    SSL_CTX_free(tls_);
    ::close(stop_fd_);
}

bool GuardedServer::take_slot(const std::string& address) {
    if (clients_.is_trusted_proxy(address)) {
        return true;
    }
    std::lock_guard lock(mutex_);
    // A missing address starts at zero. With a per_address of 2, the first two connections raise
    // the count to 1 and 2, and a third finds 2 >= 2 and is refused without being counted.
    size_t& held = per_address_[address];
    if (held >= limits_.per_address) {
        return false;
    }
    ++held;
    return true;
}

void GuardedServer::give_slot(const std::string& address) {
    if (clients_.is_trusted_proxy(address)) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto found = per_address_.find(address);
    // The entry goes with the address's last connection, so addresses that have left do not pile
    // up in the map.
    if (found != per_address_.end() && --found->second == 0) {
        per_address_.erase(found);
    }
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    Connection connection(sock, tls_, limits_.timeouts, stop_fd_);
    const std::string& address = connection.peer_address();
    if (!take_slot(address)) {
        if (connection.handshake()) {
            (void)connection.send_all(too_many_connections());
        }
        // No slot was taken, so give_slot must not run here: it would free one held by another
        // connection.
        return true;
    }
    current_connection = &connection;
    serve(connection);
    // Cleared before the connection is destroyed, since the thread-local pointer outlives this
    // call and would otherwise dangle.
    current_connection = nullptr;
    give_slot(address);
    return true;
}

// httplib's keep-alive loop, over our connection: at most
// keep_alive_max_count_ requests, each within keep_alive_timeout_sec_ of the last.
void GuardedServer::serve(Connection& connection) {
    if (!connection.handshake()) {
        return;
    }
    auto keep_alive = std::chrono::seconds(keep_alive_timeout_sec_);
    for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!connection.wait_for_request(keep_alive)) {
            return;
        }
        bool closed = false;
        // The second argument is true for the last allowed request, so that httplib announces the
        // close: with a maximum of 5, left runs from 5 to 1 and the fifth request gets it.
        bool served = process_request(connection, left == 1, closed,
                                      [&](httplib::Request&) { connection.head_read(); });
        if (connection.closing()) {
            connection.discard_rest();
            return;
        }
        // A request whose head was refused leaves the rest of it unread.
        if (!served || closed || !connection.in_body()) {
            return;
        }
    }
}

} // namespace sync_server

#pragma once

#include "client_address.h"
#include "common/result/result.h"
#include "connection.h"

#include <filesystem>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>

namespace sync_server {

// ConnectionLimits
//
// How many connections are served at once, how many of them one client
// address may hold (a trusted proxy is not counted), and the timeouts.
struct ConnectionLimits {
    size_t max_connections;
    size_t per_address;
    ConnectionTimeouts timeouts;
};

// GuardedServer
//
// httplib's server with connections of our own (see Connection), so that no
// client can hold the others back: headers must arrive within a deadline,
// bodies at a minimum rate, every connection gets a thread of its own up to
// the limit, and an address holding its share of connections is answered 429
// "too_many_connections" on the next. Serves TLS when given a certificate.
class GuardedServer : public httplib::Server {
  public:
    // create
    //
    // A server with `limits`; with `cert` and `key` (PEM files) it speaks TLS.
    static support::Result<std::unique_ptr<GuardedServer>> create(const ConnectionLimits& limits,
                                                                  const ClientAddresses& clients,
                                                                  const std::filesystem::path& cert,
                                                                  const std::filesystem::path& key);

    ~GuardedServer() override;

  private:
    GuardedServer(const ConnectionLimits& limits, const ClientAddresses& clients, SSL_CTX* tls,
                  int stop_fd);

    bool process_and_close_socket(socket_t sock) override;
    void serve(Connection& connection);
    bool take_slot(const std::string& address);
    void give_slot(const std::string& address);

    ConnectionLimits limits_;
    const ClientAddresses& clients_;
    SSL_CTX* tls_;
    int stop_fd_;
    std::mutex mutex_;
    std::map<std::string, size_t> per_address_;
};

} // namespace sync_server

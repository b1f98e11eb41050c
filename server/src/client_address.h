#pragma once

#include <httplib.h>
#include <string>
#include <vector>

namespace sync_server {

// ClientAddresses
//
// Who a request comes from, for the limits kept per client address. A request
// from a listed proxy (nginx in front of the server) names its client in the
// X-Real-IP header; from anyone else that header is ignored, so a client
// cannot pick its own address.
class ClientAddresses {
  public:
    explicit ClientAddresses(std::vector<std::string> trusted_proxies)
        : trusted_proxies_(std::move(trusted_proxies)) {}

    // of
    //
    // The client address of `req`.
    std::string of(const httplib::Request& req) const;

    // is_trusted_proxy
    //
    // True when `peer` is one of the listed proxies.
    bool is_trusted_proxy(const std::string& peer) const;

  private:
    std::vector<std::string> trusted_proxies_;
};

} // namespace sync_server

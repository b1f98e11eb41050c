/*
 * Picks the address a request is counted under: the X-Real-IP value when the direct peer is
 * listed, otherwise the peer itself. A header that is missing or does not parse falls back to the
 * peer.
 */
#include "client_address.h"

#include <algorithm>
#include <arpa/inet.h>

namespace sync_server {
namespace {

// The address in its canonical text form, or empty for anything else.
std::string canonical_address(const std::string& text) {
    unsigned char bytes[sizeof(in6_addr)];
    char out[INET6_ADDRSTRLEN];
    // Printing the parsed bytes again gives equal addresses one spelling: "0:0:0:0:0:0:0:1" comes
    // back as "::1".
    for (int family : {AF_INET, AF_INET6}) {
        if (inet_pton(family, text.c_str(), bytes) == 1 &&
            inet_ntop(family, bytes, out, sizeof out) != nullptr) {
            return out;
        }
    }
    return {};
}

} // namespace

bool ClientAddresses::is_trusted_proxy(const std::string& peer) const {
    return std::find(trusted_proxies_.begin(), trusted_proxies_.end(), peer) !=
           trusted_proxies_.end();
}

std::string ClientAddresses::of(const httplib::Request& req) const {
    if (is_trusted_proxy(req.remote_addr)) {
        std::string forwarded = canonical_address(req.get_header_value("X-Real-IP"));
        if (!forwarded.empty()) {
            return forwarded;
        }
    }
    return req.remote_addr;
}

} // namespace sync_server

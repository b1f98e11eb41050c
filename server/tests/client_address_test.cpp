#include "client_address.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* peer;
    const char* real_ip;
    const char* client;
};

TEST(ClientAddresses, OnlyATrustedProxyNamesTheClient) {
    sync_server::ClientAddresses clients({"127.0.0.1", "::1"});
    const AddressCase cases[] = {
        {"127.0.0.1", "192.0.2.7", "192.0.2.7"},
        {"::1", "2001:db8:0:0::1", "2001:db8::1"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "not an address", "127.0.0.1"},
        {"127.0.0.1", "192.0.2.7, 10.0.0.1", "127.0.0.1"},
        {"192.0.2.9", "192.0.2.7", "192.0.2.9"},
        {"127.0.0.2", "192.0.2.7", "127.0.0.2"},
    };
    for (const auto& c : cases) {
        httplib::Request req;
        req.remote_addr = c.peer;
        // An empty real_ip means the header is left out.
        if (*c.real_ip) {
            req.set_header("X-Real-IP", c.real_ip);
        }
        EXPECT_EQ(clients.of(req), c.client) << c.peer << " " << c.real_ip;
    }
}

} // namespace

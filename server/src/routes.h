#pragma once

#include "context.h"

#include <httplib.h>

namespace sync_server {

// install_routes
//
// Puts the protocol's requests on `server`: the path is taken from the raw
// request target and checked before any handler runs, team requests are
// authorized, bodies of GET and OPTIONS are refused unread, and CORS headers
// are added to every answer. Requests reach their handler with their
// Content-Type moved to X-Croplink-Body-Content-Type, so that bodies are read
// raw and parsed as they stream. `ctx` must outlive the server.
void install_routes(httplib::Server& server, Context& ctx);

} // namespace sync_server

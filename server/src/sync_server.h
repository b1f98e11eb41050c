#pragma once

#include "options.h"

namespace sync_server {

// run_server
//
// Opens the data folder (index and archives, sweeping what a crash left
// half-done), listens as `options` say and serves until SIGINT or SIGTERM.
// Logs "Listening on URL" once the port is bound. Answers the exit code.
int run_server(const Options& options);

} // namespace sync_server

/*
 * Runs the server from start to stop on the calling thread. It blocks the stop signals, prepares
 * the data folder, opens the index and the archive store, sweeps the store, builds the limits,
 * installs the routes, binds the port and then listens. A step that fails before listening is
 * logged and ends the run with exit code 1. What the routes work on are locals of run_server,
 * which stay alive until listening has ended.
 */
#include "sync_server.h"

#include "common/log/log.h"
#include "folder_blob_store.h"
#include "guarded_server.h"
#include "invite_code.h"
#include "routes.h"
#include "sqlite_catalog.h"

#include <csignal>
#include <httplib.h>
#include <thread>

namespace sync_server {
namespace {

constexpr const char* kTarget = "croplink_sync_server";
// No read or write may wait longer on a client.
constexpr int kIdleSeconds = 5;
// 16 KiB/s: a body slower than this on average, after the header timeout's
// grace, is cut off.
constexpr std::uint64_t kMinBodyRate = 16 << 10;

// Answers the exit code, so that a failing step can log and leave in one return statement.
int fatal(const std::string& text) {
    support::log::error(kTarget, text);
    return 1;
}

// Stops the server on SIGINT or SIGTERM from a thread of its own, so the
// signal never interrupts a handler.
void stop_on_signals(httplib::Server& server, const sigset_t& signals) {
    // The signal set is copied into the detached thread, which does not depend on the caller's
    // variable.
    std::thread([&server, signals] {
        int signal = 0;
        // sigwait takes a pending signal from the set; this relies on the signals being blocked in
        // all threads.
        sigwait(&signals, &signal);
        server.stop();
    }).detach();
}

std::string url_of(const Options& options, int port) {
    // An IPv6 address has colons of its own and needs brackets before a port: "::1" with port 8080
    // gives "[::1]:8080".
    std::string host =
        options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    return (options.cert.empty() ? "http://" : "https://") + host + ":" + std::to_string(port);
}

} // namespace

int run_server(const Options& options) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is started, because new threads inherit the mask. A thread
    // without it could receive SIGTERM itself, and the default action would end the process
    // without a clean stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
    // process; ignored, the write just fails.
    std::signal(SIGPIPE, SIG_IGN);

    if (auto ready = init_invite_codes(); !ready) {
        return fatal(ready.error());
    }
    std::error_code ec;
    // The return value is also false when the folder already exists, so only the error code tells
    // a failure.
    std::filesystem::create_directories(options.data, ec);
    if (ec) {
        return fatal("cannot create " + options.data.string() + ": " + ec.message());
    }
    auto catalog = SqliteCatalog::open(options.data / "index.sqlite3");
    if (!catalog) {
        return fatal(catalog.error());
    }
    auto blobs = FolderBlobStore::open(options.data);
    if (!blobs) {
        return fatal(blobs.error());
    }
    // The list is read and the sweep done before the server listens, so no upload can add an
    // archive between the two and lose it.
    auto referenced = (*catalog)->referenced_blobs();
    if (!referenced) {
        return fatal(referenced.error());
    }
    if (auto swept = (*blobs)->sweep(*referenced); !swept) {
        return fatal(swept.error());
    }

    ClientAddresses clients(options.trusted_proxies);
    ConnectionLimits limits{options.max_connections, options.max_connections_per_address,
                            ConnectionTimeouts{std::chrono::seconds(options.header_timeout_seconds),
                                               std::chrono::seconds(kIdleSeconds), kMinBodyRate}};
    auto created = GuardedServer::create(limits, clients, options.cert, options.key);
    if (!created) {
        return fatal(created.error());
    }
    auto& server = *created;
    // The cap of 1,048,576 is applied before the cast, so a huge option value cannot overflow the
    // int.
    CodeChecks codes(
        static_cast<int>(std::min<std::uint64_t>(options.code_failures_per_address, 1 << 20)));
    WindowLimit team_creations(options.team_creations_per_hour, std::chrono::hours(1));
    // Types holding a mutex, such as the catalog and the WindowLimit, cannot be copied, so the
    // context refers to these locals and must not outlive them.
    Context ctx{**catalog,
                **blobs,
                Limits{options.max_savegame_size, options.max_mod_size, options.max_team_storage},
                Cors(options.allowed_origins),
                clients,
                codes,
                team_creations};
    install_routes(*server, ctx);
    // Headers of the largest archive plus its multipart envelope; each handler
    // checks its own kind's limit.
    server->set_payload_max_length(std::max(options.max_savegame_size, options.max_mod_size) +
                                   (4u << 20));

    int port = options.port;
    // Port 0 lets the system pick a free one. Both ways of binding end with a negative port on
    // failure, so one check covers them.
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
    } else if (!server->bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        return fatal("cannot listen on " + options.host + ":" + std::to_string(options.port));
    }
    support::log::info(kTarget, "Data in " + options.data.string());
    // Uses the bound port, not the option, so a run with port 0 still logs a usable URL.
    support::log::info(kTarget, "Listening on " + url_of(options, port));
    // A signal that came during startup is still pending, as it was blocked, and is taken as soon
    // as this thread waits.
    stop_on_signals(*server, signals);
    server->listen_after_bind();
    support::log::info(kTarget, "Stopped");
    return 0;
}

} // namespace sync_server

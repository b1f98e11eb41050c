/*
 * Decides at start-up which role this process plays and ties crash reporting together for it. Both
 * roles build a client and install fatal capture; the dump server then serves and exits inside
 * start_reporting, while the app gets a Reporting that owns client and link. Ending either role
 * removes the capture before closing the client.
 */
#include "crash_report/reporting.h"

#include "crash_report/dump_server.h"
#include "crash_report/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace crash_report {

Reporting::Reporting(std::unique_ptr<Client> client, std::unique_ptr<DumpLink> link)
    : client_(std::move(client)), link_(std::move(link)) {}

// The link goes first, while capture is still installed, and the client is closed last.
Reporting::~Reporting() {
    link_.reset();
    remove_fatal_capture();
    client_->close();
}

std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    // Arguments are NUL-terminated: "app\0--x\0" gives "app" from 0 to 3 and "--x" from 4 to 7,
    // then at is 8 and the loop ends. Empty arguments are kept.
    for (std::size_t at = 0; at < all.size();) {
        auto end = all.find('\0', at);
        if (end == std::string::npos) {
            end = all.size();
        }
        arguments.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return arguments;
}

std::unique_ptr<Reporting> start_reporting(const std::string& dsn, const std::string& release,
                                           const std::vector<std::string>& arguments) {
    if (dsn.empty()) {
        return nullptr;
    }
    auto parsed = parse_dsn(dsn);
    if (!parsed) {
        std::fprintf(stderr, "crash reporting is off: %s\n", parsed.error().c_str());
        return nullptr;
    }
    std::string server_socket;
    bool is_server = false;
    // Index 0 is the program name. If several arguments match, the last one decides the socket
    // name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].rfind(dump_server_argument, 0) == 0) {
            is_server = true;
            auto eq = arguments[i].find('=');
            server_socket = eq == std::string::npos ? "" : arguments[i].substr(eq + 1);
        }
    }

    ClientOptions options{*parsed, release};
    // The server's own life is not a session of the app.
    options.auto_session = !is_server;
    auto client = std::make_unique<Client>(options);
    // The client lives on the heap, so moving its pointer into Reporting later leaves the address
    // passed here unchanged.
    install_fatal_capture(*client);

    if (is_server) {
        client->set_tag("event.process", "crash-reporter");
        if (!server_socket.empty()) {
            run_dump_server(server_socket, *client,
                            std::filesystem::temp_directory_path() / "Crashes");
        }
        // std::exit does not destroy local objects, so the client must be closed by hand.
        remove_fatal_capture();
        client->close();
        std::exit(0);
    }

    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto link = ec ? nullptr : DumpLink::start(executable.string());
    return std::make_unique<Reporting>(std::move(client), std::move(link));
}

} // namespace crash_report

#pragma once

#include "crash_report/client.h"
#include "crash_report/dump_link.h"

#include <memory>
#include <string>
#include <vector>

namespace crash_report {

// Reporting
//
// Crash reporting of one process as start-up sets it up: the active client
// with fatal-error capture, and the link to the dump server when one could be
// started. Ending it unlinks the server, ends the session and drains.
class Reporting {
  public:
    Reporting(std::unique_ptr<Client> client, std::unique_ptr<DumpLink> link);
    ~Reporting();
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;

    Client& client() { return *client_; }
    // The dump server's link, or null when native crash capture is off.
    const DumpLink* link() const { return link_.get(); }

  private:
    std::unique_ptr<Client> client_;
    std::unique_ptr<DumpLink> link_;
};

// start_reporting
//
// Sets crash reporting up for this process. Without a DSN it does nothing and
// gives null: no client, nothing sent or stored, no server. When `arguments`
// hold one that begins with dump_server_argument, this process is the dump
// server: it tags its events `event.process` = "crash-reporter", serves dumps
// into "Crashes" in the temporary folder and exits when its parent has gone
// quiet. Otherwise it starts this executable as its dump server (start-up goes
// on without one that cannot be started or reached).
std::unique_ptr<Reporting> start_reporting(const std::string& dsn, const std::string& release,
                                           const std::vector<std::string>& arguments);

// process_arguments
//
// This process's command-line arguments, the program name first.
std::vector<std::string> process_arguments();

} // namespace crash_report

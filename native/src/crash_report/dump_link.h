#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace crash_report {

// Time limits of native crash capture.
inline constexpr std::chrono::milliseconds dump_server_connect_timeout{3000};
inline constexpr std::chrono::milliseconds dump_server_idle_timeout{5000};
inline constexpr std::chrono::milliseconds dump_link_heartbeat{2500};

// The argument that starts a copy of the executable as a dump server; the
// socket name follows its "=".
inline constexpr std::string_view dump_server_argument = "--crash-reporter-server";

// DumpLink
//
// This process's connection to its dump server: a heartbeat on a thread of
// its own, and the crash signal handler's request for a dump. While a link is
// up, a crash signal is reported by the server (with the dump attached)
// instead of by this process.
class DumpLink {
  public:
    // start
    //
    // Starts `executable` as the dump server on a fresh socket name, allows it
    // to trace this process and connects to it. Null when the server cannot
    // be started or reached in time (it is then stopped again).
    static std::unique_ptr<DumpLink> start(const std::string& executable);

    ~DumpLink();
    DumpLink(const DumpLink&) = delete;
    DumpLink& operator=(const DumpLink&) = delete;

    int server_pid() const { return server_pid_; }

  private:
    DumpLink(int socket, int server_pid);
    void beat();

    int socket_;
    int server_pid_;
    struct Beat;
    std::unique_ptr<Beat> beat_;
};

} // namespace crash_report

#pragma once

#include "crash_report/client.h"

#include <csignal>

namespace crash_report {

// install_fatal_capture
//
// Makes `client` the process's active client: handled failures and task
// failures reach it through capture_message and capture_exception, and an
// uncaught exception, std::terminate or a crash signal is reported as a fatal
// event with its stack trace before the process ends (with its default
// action). The client must outlive the process or be removed first.
void install_fatal_capture(Client& client);

// remove_fatal_capture
//
// Takes the client out again and puts the default handlers back.
void remove_fatal_capture();

// DumpRequest
//
// Called on the crashing thread inside the signal handler; true when another
// process took a dump of this one and reports the crash itself.
using DumpRequest = bool (*)(int signal, const siginfo_t* info, const void* context);

// set_dump_request
//
// Hands crash signals to native crash capture first (nullptr removes it).
void set_dump_request(DumpRequest request);

} // namespace crash_report

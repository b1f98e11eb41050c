#pragma once

#include "crash_report/client.h"

#include <filesystem>
#include <string>

namespace crash_report {

// run_dump_server
//
// The dump server's life: listens on the socket `name`, takes one connection
// from this process's parent (any other peer is turned away), and for each
// crash it reports writes a minidump of the parent into `dump_folder` and
// sends it through `client` as a fatal event with the dump attached as
// "minidump.dmp". Returns once the parent has not been heard from for
// dump_server_idle_timeout.
void run_dump_server(const std::string& name, Client& client,
                     const std::filesystem::path& dump_folder);

} // namespace crash_report

#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using ProcessId = std::uint32_t;

// is_process_running
//
// The id of a running process whose image has the name `image_name`, or none.
// Windows asks tasklist by image name; Linux scans /proc for a process whose
// executable or first argument ends in that name, which is how a Windows game
// shows up under a compatibility layer. A lookup that cannot be made counts as
// not running.
std::optional<ProcessId> is_process_running(std::string_view image_name);

// start_detached
//
// Starts `executable` with no arguments as a process of its own, keeping no
// handle to it and not waiting for it. Fails with the system's error text when
// it cannot be started.
support::Result<void> start_detached(const std::filesystem::path& executable);

// current_executable
//
// The path of the running program's executable file. Read it at start-up: once
// an update has replaced the file, the running image no longer has a path.
support::Result<std::filesystem::path> current_executable();

// current_user
//
// A text naming the user this process runs as, the same in every process of
// that user: the user id on Linux, the security identifier ("S-1-5-21-...")
// on Windows. Empty when it cannot be read.
std::string current_user();

} // namespace platform

#pragma once

#include "common/result/result.h"
#include "crash_report/dump_request.h"

#include <filesystem>
#include <sys/types.h>

namespace crash_report {

using support::fail;
using support::Result;

// write_minidump
//
// Stops every thread of process `pid` with ptrace, writes a minidump (MDMP) of
// it to `file` (system info, threads with registers and stacks, loaded
// modules, the memory of those stacks, the exception record of `crash` and
// the process's memory map) and lets the threads go again. The caller must
// be allowed to trace `pid`.
Result<void> write_minidump(pid_t pid, const CrashContext& crash,
                            const std::filesystem::path& file);

} // namespace crash_report

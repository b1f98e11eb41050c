#pragma once

#include "common/result/result.h"

#include <cstddef>
#include <functional>

namespace desktop {

// The stack of the thread that builds the application context.
inline constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

// Exit code when the application context cannot be built.
inline constexpr int context_failure_exit_code = 101;

// run_on_context_thread
//
// Runs `build` on a new thread named for its job, with an 8 MiB stack, and
// waits for it. A thread that cannot be started is fatal ("unable to create
// thread with 8MiB stack"); a failed build writes one line to standard error
// and exits with context_failure_exit_code.
void run_on_context_thread(const std::function<support::Result<void>()>& build);

} // namespace desktop

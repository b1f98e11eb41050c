#pragma once

#include "crash_report/envelope.h"

namespace crash_report {

// os_context
//
// The operating-system context of every event: name, kernel release and build.
Json os_context();

// device_context
//
// The device context of every event: architecture, processor count, memory.
Json device_context();

// loaded_modules
//
// The images loaded into this process, as the service's "debug_meta" images
// (path, load address, size, build and debug ids), so stack addresses can be
// placed.
Json loaded_modules();

} // namespace crash_report

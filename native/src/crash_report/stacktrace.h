#pragma once

#include "crash_report/envelope.h"

namespace crash_report {

// current_stacktrace
//
// The calling thread's stack as the service's "stacktrace" value (frames
// oldest first), leaving out the `skip` innermost frames.
Json current_stacktrace(int skip);

// demangle
//
// The readable form of a C++ symbol or type name (unchanged when it has none).
std::string demangle(const char* symbol);

} // namespace crash_report

#pragma once

#include "crash_report/demangle.h"
#include "crash_report/envelope.h"

namespace crash_report {

// current_stacktrace
//
// The calling thread's stack as the service's "stacktrace" value (frames
// oldest first), leaving out the `skip` innermost frames.
Json current_stacktrace(int skip);

} // namespace crash_report

#pragma once

#include "crash_report/reporting.h"

namespace desktop {

// start_crash_reporting
//
// Sets crash reporting up with the build's crash-report address and
// crash_report_release: the active client and native crash capture. Null in
// a build without an address. In the dump-server copy of the executable it
// serves dumps and ends the process instead of returning. Reporting lasts
// until the process exits.
crash_report::Reporting* start_crash_reporting();

} // namespace desktop

#include "desktop/crash_reporting.h"

#include "desktop/release.h"

namespace desktop {

crash_report::Reporting* start_crash_reporting() {
    // Ended by the exit handlers, so the session ends and the queue drains.
    static auto reporting = crash_report::start_reporting(
        CROPLINK_CRASH_REPORT_DSN, crash_report_release(), crash_report::process_arguments());
    return reporting.get();
}

} // namespace desktop

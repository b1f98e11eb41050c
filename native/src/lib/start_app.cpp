/*
 * Starts crash reporting, then logging, and ends the process with status 1 if logging fails,
 * otherwise 0.
 */
#include "lib/start_app.h"

#include "lib/crash_reporting.h"
#include "lib/logging.h"
#include "support/log/log.h"

#include <cstdio>
#include <cstdlib>

namespace lib {

void start_app() {
    start_crash_reporting();
    app::AppHandle app(platform::known_folders(), nullptr);
    if (auto logging = init_logging(app); !logging) {
        // Written straight to stderr, as logging has just failed to start.
        std::fprintf(stderr, "error while running application: %s\n", logging.error().c_str());
        std::exit(1);
    }
    support::log::print("Croplink 25 has no window yet: the desktop shell is still being built.");
    std::exit(0);
}

} // namespace lib

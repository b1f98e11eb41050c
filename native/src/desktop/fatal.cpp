#include "desktop/fatal.h"

#include "crash_report/capture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace desktop {

void fatal(std::string_view message) {
    std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    // Reported with its text here; the abort that follows is then not reported again.
    crash_report::capture_fatal_error(message);
    std::abort();
}

} // namespace desktop

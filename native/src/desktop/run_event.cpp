#include "desktop/run_event.h"

namespace desktop {

void handle_run_event(const shell::RunEvent&) {
    // Every exit request goes through as asked; the loop ends with its code.
}

} // namespace desktop

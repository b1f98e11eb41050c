#pragma once

#include "shell/run_event.h"

namespace desktop {

// handle_run_event
//
// Sees every run event. No exit request is held back: a request with a code
// ends the process with it (666 for the tray's Quit), one without a code (the
// last window closed) ends it as well.
void handle_run_event(const shell::RunEvent& event);

} // namespace desktop

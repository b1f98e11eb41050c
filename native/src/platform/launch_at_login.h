#pragma once

#include "common/result/result.h"

// Starting the program when the user logs in (Linux: an XDG autostart entry;
// Windows: the user's Run key), with no extra arguments.
namespace platform {

// enable_launch_at_login
//
// Registers the running executable; registering again replaces the entry.
support::Result<void> enable_launch_at_login();

// disable_launch_at_login
//
// Removes the registration; without one there is nothing to do.
support::Result<void> disable_launch_at_login();

// launch_at_login_enabled
//
// Whether the registration is there.
bool launch_at_login_enabled();

} // namespace platform

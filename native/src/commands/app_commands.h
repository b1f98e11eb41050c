#pragma once

#include "dispatch/dispatcher.h"

#include <vector>

namespace commands {

// app_commands
//
// The app's command table: every command the page may call by name.
std::vector<dispatch::CommandSpec> app_commands();

} // namespace commands

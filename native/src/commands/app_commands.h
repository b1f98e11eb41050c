#pragma once

#include "dispatch/dispatcher.h"

#include <vector>

namespace lib {

// app_commands
//
// The app's command table: every command the page may call by name.
std::vector<CommandSpec> app_commands();

} // namespace lib

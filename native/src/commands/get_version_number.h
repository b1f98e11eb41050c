#pragma once

#include "app/app_handle.h"

#include <string>

namespace commands {

// get_version_number
//
// The package version in its dotted form. Writes no log line and cannot fail.
std::string get_version_number(const app::AppHandle& app);

} // namespace commands

#pragma once

#include "app/app_handle.h"

#include <string_view>

namespace file_utils {

// save_config
//
// Replaces config.json with exactly `text`, through a temporary file and a
// rename so that a failed write leaves the old settings in place. Failures
// are reported; the answer is always null.
app::Json save_config(const app::AppHandle& app, std::string_view text);

} // namespace file_utils

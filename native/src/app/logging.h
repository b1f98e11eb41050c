#pragma once

#include "app/app_handle.h"
#include "common/result/result.h"

namespace app {

// init_logging
//
// Sends records to standard output and to "Croplink 25.log" in the app's
// local data folder under "logs".
support::Result<void> init_logging(const app::AppHandle& app);

} // namespace app

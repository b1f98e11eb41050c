#pragma once

#include "app/app_handle.h"

#include <string>

namespace file_utils {

// load_config
//
// The settings in config.json at the root of the Config folder, or the
// default settings for `gameDataDirectory` when there is no usable file
// (a failure is reported first). Never touches the file.
app::Json load_config(const app::AppHandle& app, std::string gameDataDirectory);

} // namespace file_utils

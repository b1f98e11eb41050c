#pragma once

#include "common/result/result.h"
#include "shell/assets.h"
#include "shell/tray.h"

#include <appconfig/window.h>
#include <optional>
#include <string>

namespace desktop {

// AppContext
//
// What the application is built from, nothing of it read from disk: the window
// entry, the embedded front end, the default window icon and the version.
struct AppContext {
    const appconfig::WindowEntry* window = &appconfig::main_window;
    shell::AssetSource assets;
    std::optional<shell::Icon> default_window_icon;
    std::string version;
};

// application_context
//
// Builds the context from the compiled-in configuration.
support::Result<AppContext> application_context();

} // namespace desktop

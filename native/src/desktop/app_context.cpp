/*
 * Assembles the application's context from compiled-in data: an asset lookup, the window icon and
 * the version. The lookup answers the page settings path with a script generated once at start-up
 * and passes other paths to the embedded asset table.
 */
#include "desktop/app_context.h"

#include "desktop/page_settings.h"

#include <appconfig/assets.h>
#include <appconfig/identity.h>
#include <appconfig/window_icon.h>

namespace desktop {
namespace {

// The table gives bare media types; its text files are all UTF-8.
std::string with_charset(std::string_view media_type) {
    std::string type(media_type);
    // "text/html" becomes "text/html; charset=utf-8", while "image/png" stays as it is.
    if (type.starts_with("text/") || type == "application/javascript" ||
        type == "application/json") {
        type += "; charset=utf-8";
    }
    return type;
}

} // namespace

support::Result<AppContext> application_context() {
    AppContext context;
    // Read once: the environment overrides are for the whole run.
    std::string settings = page_settings_script();
    // The lambda outlives this function, so it holds its own copy of settings. An unknown path
    // yields nullopt.
    context.assets = [settings](std::string_view path) -> std::optional<shell::Asset> {
        if (path == page_settings_path) {
            return shell::Asset{{settings.begin(), settings.end()},
                                "application/javascript; charset=utf-8"};
        }
        auto served = appconfig::serve_asset(path);
        if (!served) {
            return std::nullopt;
        }
        return shell::Asset{std::move(served->bytes), with_charset(served->asset->media_type)};
    };
    appconfig::WindowIcon icon = appconfig::window_icon();
    // The pixels are copied into the context's own storage.
    context.default_window_icon =
        shell::Icon{icon.width, icon.height, {icon.rgba.begin(), icon.rgba.end()}};
    context.version = std::string(appconfig::package_version);
    return context;
}

} // namespace desktop

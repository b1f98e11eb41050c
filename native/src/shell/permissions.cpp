#include "shell/permissions.h"

#include <algorithm>
#include <appconfig/permissions.h>
#include <string>

namespace shell {

support::Result<void> check_permission(std::string_view command, std::string_view window_label,
                                       std::string_view origin) {
    const std::string name(command);
    if (origin != appconfig::permitted_origin) {
        return support::fail(name + " not allowed on origin " + std::string(origin) +
                             ": only the app's own pages may call plugin commands");
    }
    if (window_label != appconfig::permitted_window) {
        return support::fail(name + " not allowed on window \"" + std::string(window_label) +
                             "\": plugin commands are granted to the window \"" +
                             std::string(appconfig::permitted_window) + "\" only");
    }
    const auto& allowed = appconfig::allowed_commands;
    if (std::find(allowed.begin(), allowed.end(), command) == allowed.end()) {
        return support::fail(name + " not allowed: the command is not in the app's permission set");
    }
    return {};
}

} // namespace shell

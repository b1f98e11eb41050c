/*
 * Builds a line of JavaScript that defines a frozen settings object on window, each value taken
 * from the environment or else from the build's constant.
 */
#include "desktop/page_settings.h"

#include <appconfig/page_settings.h>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace desktop {
namespace {

std::string setting(const char* name, std::string_view built_in) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so it cannot blank a built-in value.
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(built_in);
}

} // namespace

std::string page_settings_script() {
    nlohmann::ordered_json settings = {
        {"syncServerUrl", setting("CROPLINK_SYNC_SERVER_URL", appconfig::sync_server_url)},
        {"analyticsScriptUrl",
         setting("CROPLINK_ANALYTICS_SCRIPT_URL", appconfig::analytics_script_url)},
        {"analyticsSiteId", setting("CROPLINK_ANALYTICS_SITE_ID", appconfig::analytics_site_id)},
        {"donationUrl", setting("CROPLINK_DONATION_URL", appconfig::donation_url)},
    };
    // A text that is not UTF-8 comes out with replacement characters rather than failing.
    std::string object = settings.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // freeze guards the members, while writable and configurable guard the property that holds
    // them; each leaves the other part open.
    return "Object.defineProperty(window, '__CROPLINK_SETTINGS__', "
           "{ value: Object.freeze(" +
           object + "), writable: false, configurable: false });\n";
}

} // namespace desktop

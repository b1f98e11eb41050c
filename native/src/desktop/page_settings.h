#pragma once

#include <string>
#include <string_view>

namespace desktop {

// page_settings_path
//
// Where the page loads its settings script from, before any of its own
// scripts (web/src/app.html).
inline constexpr std::string_view page_settings_path = "/__croplink/settings.js";

// page_settings_script
//
// The script that defines the read-only `window.__CROPLINK_SETTINGS__`: the
// sync server's address, the analytics script and site id, and the donation
// page, each from its build setting unless the environment variable of the
// same name (CROPLINK_SYNC_SERVER_URL, ...) is set and not empty.
std::string page_settings_script();

} // namespace desktop

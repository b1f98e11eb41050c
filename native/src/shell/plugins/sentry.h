#pragma once

#include "crash_report/client.h"
#include "shell/plugin_registry.h"

namespace shell {

// add_sentry_plugin
//
// The crash-report bridge for the page: `plugin:sentry|envelope` forwards an
// envelope that a client in the page built, `plugin:sentry|breadcrumb` keeps
// one breadcrumb for the native client's later events. Nothing is injected
// into the page. Without a client (a build without crash reporting) both
// answer null and drop what they were given.
void add_sentry_plugin(PluginRegistry& registry, crash_report::Client* client);

} // namespace shell

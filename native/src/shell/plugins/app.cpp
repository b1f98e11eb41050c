#include "shell/plugins/builtin.h"

#include <appconfig/identity.h>

namespace shell {

void add_app_plugin(PluginRegistry& registry, PluginContext&) {
    registry.add("plugin:app|name", [](PluginCall, PluginReply reply) {
        reply(Json(std::string(appconfig::product_name)));
    });
    registry.add("plugin:app|version", [](PluginCall, PluginReply reply) {
        reply(Json(std::string(appconfig::package_version)));
    });
}

} // namespace shell

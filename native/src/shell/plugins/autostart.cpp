#include "platform/launch_at_login.h"
#include "shell/plugins/builtin.h"

namespace shell {
namespace {

PluginAnswer answer(support::Result<void> result) {
    if (!result) {
        return support::fail(result.error());
    }
    return Json(nullptr);
}

} // namespace

void add_autostart_plugin(PluginRegistry& registry, PluginContext&) {
    registry.add("plugin:autostart|enable", [](PluginCall, PluginReply reply) {
        reply(answer(platform::enable_launch_at_login()));
    });
    registry.add("plugin:autostart|disable", [](PluginCall, PluginReply reply) {
        reply(answer(platform::disable_launch_at_login()));
    });
    registry.add("plugin:autostart|is_enabled", [](PluginCall, PluginReply reply) {
        reply(Json(platform::launch_at_login_enabled()));
    });
}

} // namespace shell

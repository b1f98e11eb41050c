#include "shell/plugins/builtin.h"

namespace shell {

void add_process_plugin(PluginRegistry& registry, PluginContext& context) {
    Application& application = context.application;
    registry.add("plugin:process|exit", [&application](PluginCall call, PluginReply reply) {
        auto code = call.args.find("code");
        if (code != call.args.end() && !code->is_number_integer()) {
            return reply(support::fail("invalid args `code`: expected an integer"));
        }
        int exit_code = code == call.args.end() ? 0 : code->get<int>();
        reply(Json(nullptr));
        application.request_exit(exit_code);
    });
    registry.add("plugin:process|restart", [&application](PluginCall, PluginReply reply) {
        reply(Json(nullptr));
        application.request_restart();
    });
}

} // namespace shell

#include "shell/plugins/builtin.h"

namespace shell {

support::Result<app::BaseDirectory> base_directory_arg(std::string_view name) {
    if (name == "Document") {
        return app::BaseDirectory::Document;
    }
    if (name == "Config") {
        return app::BaseDirectory::Config;
    }
    if (name == "AppLocalData") {
        return app::BaseDirectory::AppLocalData;
    }
    return support::fail("invalid args `baseDir`: expected \"Document\", \"Config\" or "
                         "\"AppLocalData\", found \"" +
                         std::string(name) + "\"");
}

void add_path_plugin(PluginRegistry& registry, PluginContext& context) {
    app::AppHandle app = context.app;
    registry.add("plugin:path|resolve", [app](PluginCall call, PluginReply reply) {
        auto base_name = text_arg(call.args, "baseDir");
        auto path = text_arg(call.args, "path");
        if (!base_name || !path) {
            return reply(support::fail(!base_name ? base_name.error() : path.error()));
        }
        auto base = base_directory_arg(*base_name);
        if (!base) {
            return reply(support::fail(base.error()));
        }
        auto resolved = app.resolve(*path, *base);
        if (!resolved) {
            return reply(support::fail(resolved.error()));
        }
        reply(Json(resolved->string()));
    });
    registry.add("plugin:path|join", [](PluginCall call, PluginReply reply) {
        auto paths = call.args.find("paths");
        if (paths == call.args.end() || !paths->is_array()) {
            return reply(support::fail("invalid args `paths`: expected a list of strings"));
        }
        std::filesystem::path joined;
        for (const auto& part : *paths) {
            if (!part.is_string()) {
                return reply(support::fail("invalid args `paths`: expected a list of strings"));
            }
            joined /= part.get<std::string>();
        }
        reply(Json(joined.lexically_normal().string()));
    });
}

} // namespace shell

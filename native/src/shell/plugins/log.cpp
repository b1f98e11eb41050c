#include "common/log/log.h"

#include "shell/plugins/builtin.h"

namespace shell {
namespace {

constexpr std::string_view page_target = "webview";

support::Result<support::log::Level> level_arg(const Json& args) {
    using support::log::Level;
    auto name = text_arg(args, "level");
    if (!name) {
        return support::fail(name.error());
    }
    for (Level level : {Level::Trace, Level::Debug, Level::Info, Level::Warn, Level::Error}) {
        std::string lower(support::log::level_name(level));
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (*name == lower) {
            return level;
        }
    }
    return support::fail("invalid args `level`: unknown level \"" + *name + "\"");
}

} // namespace

void add_log_plugin(PluginRegistry& registry, PluginContext&) {
    registry.add("plugin:log|log", [](PluginCall call, PluginReply reply) {
        auto level = level_arg(call.args);
        auto message = text_arg(call.args, "message");
        auto target = optional_text_arg(call.args, "target");
        if (!level || !message || !target) {
            return reply(support::fail(!level     ? level.error()
                                       : !message ? message.error()
                                                  : target.error()));
        }
        support::log::write(*level, target->value_or(std::string(page_target)), *message);
        reply(Json(nullptr));
    });
}

} // namespace shell

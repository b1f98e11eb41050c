#include "shell/plugins/builtin.h"

namespace shell {
namespace {

using WindowAction = std::function<PluginAnswer(Window&, const Json& args)>;

PluginAnswer done(support::Result<void> result) {
    if (!result) {
        return support::fail(result.error());
    }
    return Json(nullptr);
}

// Every window command acts on the window whose page made the call.
void add_window_command(PluginRegistry& registry, Application& application, std::string command,
                        WindowAction action) {
    registry.add("plugin:window|" + command,
                 [&application, action](PluginCall call, PluginReply reply) {
                     Window* window = application.window(call.window_label);
                     if (window == nullptr) {
                         return reply(support::fail("window not found: " + call.window_label));
                     }
                     reply(action(*window, call.args));
                 });
}

support::Result<std::optional<AttentionKind>> attention_arg(const Json& args) {
    auto kind = optional_text_arg(args, "kind");
    if (!kind) {
        return support::fail(kind.error());
    }
    if (!kind->has_value()) {
        return std::optional<AttentionKind>();
    }
    if (**kind == "critical") {
        return std::optional<AttentionKind>(AttentionKind::Critical);
    }
    if (**kind == "informational") {
        return std::optional<AttentionKind>(AttentionKind::Informational);
    }
    return support::fail("invalid args `kind`: expected \"critical\", \"informational\" or null");
}

} // namespace

void add_window_plugin(PluginRegistry& registry, PluginContext& context) {
    Application& app = context.application;
    add_window_command(registry, app, "minimize",
                       [](Window& w, const Json&) { return done(w.minimize()); });
    add_window_command(registry, app, "unminimize",
                       [](Window& w, const Json&) { return done(w.unminimize()); });
    add_window_command(registry, app, "show",
                       [](Window& w, const Json&) { return done(w.show()); });
    add_window_command(registry, app, "set_focus",
                       [](Window& w, const Json&) { return done(w.set_focus()); });
    add_window_command(registry, app, "is_visible", [](Window& w, const Json&) -> PluginAnswer {
        auto visible = w.is_visible();
        if (!visible) {
            return support::fail(visible.error());
        }
        return Json(*visible);
    });
    add_window_command(registry, app, "set_title", [](Window& w, const Json& args) {
        auto title = text_arg(args, "title");
        if (!title) {
            return PluginAnswer(support::fail(title.error()));
        }
        return done(w.set_title(*title));
    });
    add_window_command(registry, app, "request_user_attention", [](Window& w, const Json& args) {
        auto kind = attention_arg(args);
        if (!kind) {
            return PluginAnswer(support::fail(kind.error()));
        }
        return done(w.request_user_attention(*kind));
    });
}

} // namespace shell

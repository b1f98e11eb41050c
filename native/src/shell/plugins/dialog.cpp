#include "shell/plugins/builtin.h"

namespace shell {
namespace {

support::Result<MessageDialog> message_dialog_args(const Json& args, DialogButtons buttons) {
    auto message = text_arg(args, "message");
    auto title = optional_text_arg(args, "title");
    auto kind = optional_text_arg(args, "kind");
    if (!message || !title || !kind) {
        return support::fail(!message ? message.error() : !title ? title.error() : kind.error());
    }
    MessageDialog dialog{*message, title->value_or(""), DialogKind::Info, buttons};
    std::string kind_name = kind->value_or("info");
    if (kind_name == "warning") {
        dialog.kind = DialogKind::Warning;
    } else if (kind_name == "error") {
        dialog.kind = DialogKind::Error;
    } else if (kind_name != "info") {
        return support::fail("invalid args `kind`: expected \"info\", \"warning\" or \"error\"");
    }
    return dialog;
}

void add_message_command(PluginRegistry& registry, Application& application, std::string command,
                         DialogButtons buttons, bool answers_choice) {
    registry.add("plugin:dialog|" + command, [&application, buttons,
                                              answers_choice](PluginCall call, PluginReply reply) {
        auto dialog = message_dialog_args(call.args, buttons);
        if (!dialog) {
            return reply(support::fail(dialog.error()));
        }
        application.show_message(std::move(*dialog), [reply, answers_choice](bool chosen) {
            reply(answers_choice ? Json(chosen) : Json(nullptr));
        });
    });
}

} // namespace

void add_dialog_plugin(PluginRegistry& registry, PluginContext& context) {
    Application& application = context.application;
    add_message_command(registry, application, "ask", DialogButtons::YesNo, true);
    add_message_command(registry, application, "confirm", DialogButtons::OkCancel, true);
    add_message_command(registry, application, "message", DialogButtons::Ok, false);
    registry.add("plugin:dialog|open", [&application](PluginCall call, PluginReply reply) {
        auto title = optional_text_arg(call.args, "title");
        auto default_path = optional_text_arg(call.args, "defaultPath");
        if (!title || !default_path) {
            return reply(support::fail(!title ? title.error() : default_path.error()));
        }
        auto directory = call.args.find("directory");
        FileDialog dialog{directory != call.args.end() && directory->is_boolean() &&
                              directory->get<bool>(),
                          title->value_or(""), default_path->value_or("")};
        application.pick_file(std::move(dialog), [reply](std::optional<std::string> picked) {
            reply(picked ? Json(*picked) : Json(nullptr));
        });
    });
}

} // namespace shell

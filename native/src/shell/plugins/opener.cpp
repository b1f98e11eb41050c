#include "shell/plugins/builtin.h"

#include <appconfig/permissions.h>
#include <cctype>

namespace shell {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

bool opener_admits(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    // Only the scheme is compared without case; the rest must follow the
    // pattern's literal text before its closing "*".
    std::string normalised = lower(url.substr(0, colon)) + std::string(url.substr(colon));
    for (std::string_view pattern : appconfig::opener_url_scope) {
        std::string_view prefix = pattern.substr(0, pattern.size() - 1);
        if (normalised.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

void add_opener_plugin(PluginRegistry& registry, PluginContext& context) {
    Application& application = context.application;
    registry.add("plugin:opener|open_url", [&application](PluginCall call, PluginReply reply) {
        auto url = text_arg(call.args, "url");
        if (!url) {
            return reply(support::fail(url.error()));
        }
        if (!opener_admits(*url)) {
            return reply(support::fail("Not allowed to open url " + *url +
                                       ": only mailto:, tel:, http:// and https:// addresses"));
        }
        auto opened = application.open_url(*url);
        if (!opened) {
            return reply(support::fail(opened.error()));
        }
        reply(Json(nullptr));
    });
}

} // namespace shell

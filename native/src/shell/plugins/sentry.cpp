#include "shell/plugins/sentry.h"

namespace shell {
namespace {

// The envelope as raw bytes, or as the text the page's JSON carried.
support::Result<std::string> envelope_arg(PluginCall& call) {
    std::string envelope;
    if (auto bytes = bytes_arg(call, "envelope")) {
        envelope.assign(bytes->begin(), bytes->end());
    } else if (auto text = text_arg(call.args, "envelope")) {
        envelope = std::move(text).value();
    } else {
        return support::fail(text.error());
    }
    auto header = Json::parse(envelope.substr(0, envelope.find('\n')), nullptr, false);
    if (!header.is_object()) {
        return support::fail("invalid args `envelope`: its first line is not a JSON object");
    }
    return envelope;
}

} // namespace

void add_sentry_plugin(PluginRegistry& registry, crash_report::Client* client) {
    registry.add("plugin:sentry|envelope", [client](PluginCall call, PluginReply reply) {
        auto envelope = envelope_arg(call);
        if (!envelope) {
            return reply(support::fail(envelope.error()));
        }
        if (client != nullptr) {
            client->send_envelope(std::move(envelope).value());
        }
        reply(Json(nullptr));
    });
    registry.add("plugin:sentry|breadcrumb", [client](PluginCall call, PluginReply reply) {
        auto breadcrumb = call.args.find("breadcrumb");
        if (breadcrumb == call.args.end() || !breadcrumb->is_object()) {
            return reply(support::fail("invalid args `breadcrumb`: expected an object"));
        }
        if (client != nullptr) {
            client->add_breadcrumb(*breadcrumb);
        }
        reply(Json(nullptr));
    });
}

} // namespace shell

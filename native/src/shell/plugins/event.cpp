#include "shell/plugins/builtin.h"

#include <atomic>

namespace shell {
namespace {

// Event names keep to letters, digits and "-/:_", so a name can never break
// out of the dispatch script or clash with the page's own keys.
support::Result<std::string> event_name_arg(const Json& args) {
    auto name = text_arg(args, "event");
    if (!name) {
        return name;
    }
    if (name->empty()) {
        return support::fail("invalid args `event`: an event name cannot be empty");
    }
    for (char c : *name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '/' && c != ':' &&
            c != '_') {
            return support::fail("invalid args `event`: event names may contain only letters, "
                                 "digits, \"-\", \"/\", \":\" and \"_\"");
        }
    }
    return name;
}

} // namespace

void add_event_plugin(PluginRegistry& registry, PluginContext& context) {
    auto next_id = std::make_shared<std::atomic<std::int64_t>>(1);
    registry.add("plugin:event|listen", [next_id](PluginCall call, PluginReply reply) {
        auto name = event_name_arg(call.args);
        if (!name) {
            return reply(support::fail(name.error()));
        }
        reply(Json(next_id->fetch_add(1)));
    });
    registry.add("plugin:event|unlisten", [](PluginCall call, PluginReply reply) {
        auto name = event_name_arg(call.args);
        if (!name) {
            return reply(support::fail(name.error()));
        }
        auto id = call.args.find("eventId");
        if (id == call.args.end() || !id->is_number_integer()) {
            return reply(support::fail("invalid args `eventId`: expected an integer"));
        }
        reply(Json(nullptr));
    });
    EventHub& events = context.events;
    registry.add("plugin:event|emit", [&events](PluginCall call, PluginReply reply) {
        auto name = event_name_arg(call.args);
        if (!name) {
            return reply(support::fail(name.error()));
        }
        auto payload = call.args.find("payload");
        events.emit(*name, payload == call.args.end() ? Json(nullptr) : *payload);
        reply(Json(nullptr));
    });
}

} // namespace shell

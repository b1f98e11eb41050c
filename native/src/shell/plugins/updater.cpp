#include "updater/updater.h"

#include "platform/process.h"
#include "shell/plugins/builtin.h"

#include <appconfig/identity.h>
#include <appconfig/updater.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace shell {
namespace {

// What check found, by the id the page holds, and the package once downloaded.
struct PendingUpdate {
    updater::Release release;
    std::optional<std::filesystem::path> package;
    bool downloading = false;
};

struct UpdaterState {
    explicit UpdaterState(updater::Settings settings) : updater(std::move(settings)) {}

    updater::Updater updater;
    std::mutex mutex;
    std::map<std::int64_t, PendingUpdate> pending;
    std::int64_t next_id = 1;
};

using State = std::shared_ptr<UpdaterState>;

const char* test_setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

support::Result<std::int64_t> rid_arg(const Json& args) {
    auto rid = args.find("rid");
    if (rid == args.end() || !rid->is_number_integer()) {
        return support::fail("invalid args `rid`: expected an integer");
    }
    return rid->get<std::int64_t>();
}

Json release_answer(std::int64_t rid, const updater::Release& release) {
    return Json{{"rid", rid},
                {"currentVersion", std::string(appconfig::package_version)},
                {"version", release.version_text},
                {"date", release.pub_date.empty() ? Json(nullptr) : Json(release.pub_date)},
                {"body", release.notes}};
}

// Download events as the page's updater expects them, to the event the call named.
updater::DownloadProgress progress_events(EventHub& events, std::optional<std::string> name) {
    if (!name) {
        return {};
    }
    return {
        [&events, name](std::optional<std::uint64_t> length) {
            events.emit(*name,
                        Json{{"event", "Started"},
                             {"data", {{"contentLength", length ? Json(*length) : Json()}}}});
        },
        [&events, name](std::size_t chunk) {
            events.emit(*name, Json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
        },
    };
}

// Takes the pending update `rid` for a download; fails when there is none or
// it is downloading already.
support::Result<updater::Release> begin_download(const State& state, std::int64_t rid) {
    std::lock_guard lock(state->mutex);
    auto found = state->pending.find(rid);
    if (found == state->pending.end()) {
        return support::fail("no update with rid " + std::to_string(rid) + "; call check first");
    }
    if (found->second.downloading) {
        return support::fail("the update is being downloaded already");
    }
    found->second.downloading = true;
    return found->second.release;
}

void end_download(const State& state, std::int64_t rid,
                  std::optional<std::filesystem::path> package) {
    std::lock_guard lock(state->mutex);
    auto& pending = state->pending[rid];
    pending.downloading = false;
    pending.package = std::move(package);
}

support::Result<void> download(const State& state, EventHub& events, std::int64_t rid,
                               std::optional<std::string> on_event) {
    auto release = begin_download(state, rid);
    if (!release) {
        return support::fail(release.error());
    }
    auto package = state->updater.download(*release, progress_events(events, on_event));
    end_download(state, rid, package ? std::optional(*package) : std::nullopt);
    if (!package) {
        return support::fail(package.error());
    }
    if (on_event) {
        events.emit(*on_event, Json{{"event", "Finished"}});
    }
    return {};
}

support::Result<void> install(const State& state, std::int64_t rid) {
    updater::Release release;
    std::filesystem::path package;
    {
        std::lock_guard lock(state->mutex);
        auto found = state->pending.find(rid);
        if (found == state->pending.end() || !found->second.package) {
            return support::fail("no downloaded update to install; download it first");
        }
        release = found->second.release;
        package = *found->second.package;
        state->pending.erase(found);
    }
    return state->updater.install(release, package);
}

// Runs `work` on a worker and answers with null or its failure.
void on_worker(PluginContext& context, PluginReply reply,
               std::function<support::Result<void>()> work) {
    context.workers.post([reply = std::move(reply), work = std::move(work)] {
        auto done = work();
        reply(done ? PluginAnswer(Json(nullptr)) : PluginAnswer(support::fail(done.error())));
    });
}

} // namespace

support::Result<updater::Settings> updater_settings() {
    auto version = updater::parse_version(appconfig::package_version);
    auto executable = platform::current_executable();
    if (!version || !executable) {
        return support::fail(!version ? version.error() : executable.error());
    }
    updater::Settings settings;
    settings.endpoint = std::string(appconfig::updater_endpoint);
    settings.public_key = std::string(appconfig::updater_pubkey);
    settings.current_version = std::move(*version);
#ifdef _WIN32
    settings.target = "windows-x86_64";
#else
    settings.target = "linux-x86_64";
#endif
    settings.executable = std::move(*executable);
    if (const char* endpoint = test_setting("CROPLINK_UPDATER_ENDPOINT")) {
        settings.endpoint = endpoint;
    }
    if (const char* key = test_setting("CROPLINK_UPDATER_PUBKEY")) {
        settings.public_key = key;
    }
    settings.transport.allow_loopback_http =
        test_setting("CROPLINK_UPDATER_LOOPBACK_HTTP") != nullptr;
    return settings;
}

void add_updater_plugin(PluginRegistry& registry, PluginContext& context,
                        updater::Settings settings) {
    State state = std::make_shared<UpdaterState>(std::move(settings));
    registry.add("plugin:updater|check", [state, &context](PluginCall, PluginReply reply) {
        context.workers.post([state, reply = std::move(reply)] {
            auto found = state->updater.check();
            if (!found) {
                return reply(support::fail(found.error()));
            }
            if (!found->has_value()) {
                return reply(Json(nullptr));
            }
            std::lock_guard lock(state->mutex);
            std::int64_t rid = state->next_id++;
            state->pending[rid] = PendingUpdate{**found, std::nullopt, false};
            reply(release_answer(rid, **found));
        });
    });
    auto downloading = [state, &context](bool then_install) {
        return [state, &context, then_install](PluginCall call, PluginReply reply) {
            auto rid = rid_arg(call.args);
            auto on_event = optional_text_arg(call.args, "onEvent");
            if (!rid || !on_event) {
                return reply(support::fail(!rid ? rid.error() : on_event.error()));
            }
            EventHub& events = context.events;
            on_worker(context, std::move(reply),
                      [state, &events, rid = *rid, on_event = *on_event, then_install] {
                          auto downloaded = download(state, events, rid, on_event);
                          if (!downloaded || !then_install) {
                              return downloaded;
                          }
                          return install(state, rid);
                      });
        };
    };
    registry.add("plugin:updater|download", downloading(false));
    registry.add("plugin:updater|download_and_install", downloading(true));
    registry.add("plugin:updater|install", [state, &context](PluginCall call, PluginReply reply) {
        auto rid = rid_arg(call.args);
        if (!rid) {
            return reply(support::fail(rid.error()));
        }
        on_worker(context, std::move(reply), [state, rid = *rid] { return install(state, rid); });
    });
}

} // namespace shell

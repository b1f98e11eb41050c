#pragma once

#include "app/app_handle.h"
#include "dispatch/worker_pool.h"
#include "shell/application.h"
#include "shell/events.h"
#include "shell/fs_scope.h"
#include "shell/plugin_registry.h"
#include "updater/updater.h"

// The shell's own plugins. Each add_* puts one plugin's commands into the
// registry; their bodies are called on the main thread and keep file work on
// the workers.
namespace shell {

// PluginContext
//
// What the plugins act on. Outlives every call.
struct PluginContext {
    app::AppHandle app;
    Application& application;
    EventHub& events;
    dispatch::WorkerPool& workers;
    FsScope fs_scope;
};

void add_app_plugin(PluginRegistry& registry, PluginContext& context);
void add_autostart_plugin(PluginRegistry& registry, PluginContext& context);
void add_dialog_plugin(PluginRegistry& registry, PluginContext& context);
void add_event_plugin(PluginRegistry& registry, PluginContext& context);
void add_fs_plugin(PluginRegistry& registry, PluginContext& context);
void add_log_plugin(PluginRegistry& registry, PluginContext& context);
void add_opener_plugin(PluginRegistry& registry, PluginContext& context);
void add_path_plugin(PluginRegistry& registry, PluginContext& context);
void add_process_plugin(PluginRegistry& registry, PluginContext& context);
void add_window_plugin(PluginRegistry& registry, PluginContext& context);

// updater_settings
//
// The updater's settings from the build (endpoint, release key), this program
// and the test settings CROPLINK_UPDATER_ENDPOINT, CROPLINK_UPDATER_PUBKEY and
// CROPLINK_UPDATER_LOOPBACK_HTTP. Read it at start-up, before any update.
support::Result<updater::Settings> updater_settings();

// add_updater_plugin
//
// check, download, install and download_and_install; the page keeps the id
// (`rid`) that check answers for the other three.
void add_updater_plugin(PluginRegistry& registry, PluginContext& context,
                        updater::Settings settings);

// base_directory_arg
//
// The base folder named by the text "Document", "Config" or "AppLocalData".
support::Result<app::BaseDirectory> base_directory_arg(std::string_view name);

// opener_admits
//
// Whether the opener's address scope admits `url` (its scheme compared
// without regard to case).
bool opener_admits(std::string_view url);

} // namespace shell

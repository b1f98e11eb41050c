/*
 * Brings the desktop program up in a fixed order and then gives the thread to the event loop.
 * Crash reporting starts first, followed by the application context, the single-instance guard,
 * the application object, its plugins and the IPC bridge; window and tray are created inside the
 * callback passed to run. Handlers and plugins are given references to locals of start_app, which
 * stay valid because that function leaves through exec, exit or abort and does not return.
 */
#include "desktop/start_app.h"

#include "app/logging.h"
#include "commands/app_commands.h"
#include "desktop/app_context.h"
#include "desktop/context_thread.h"
#include "desktop/crash_reporting.h"
#include "desktop/fatal.h"
#include "desktop/release.h"
#include "desktop/run_event.h"
#include "desktop/second_instance.h"
#include "desktop/tray.h"
#include "desktop/window_event.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "shell/backend.h"
#include "shell/ipc.h"
#include "shell/plugins/builtin.h"
#include "shell/plugins/sentry.h"

#include <algorithm>
#include <appconfig/identity.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace desktop {
namespace {

// WebKitWebDriver passes this when it starts the app for a test session.
constexpr std::string_view automation_switch = "--automation";

// One guard per user and app-data folder, so test runs with their own HOME
// do not meet the user's running app.
std::string instance_name(const app::AppHandle& app) {
    // Each byte is XORed in and then multiplied, wrapping modulo 2^64. The same folder text gives
    // the same value in every process, which two starts need to meet under one name. Without a
    // folder the start value itself is used, so the name then depends on the user alone.
    std::uint64_t hash = 14695981039346656037ull;
    if (auto folder = app.base_folder(app::BaseDirectory::AppLocalData)) {
        for (unsigned char c : folder->string()) {
            hash = (hash ^ c) * 1099511628211ull;
        }
    }
    // A dash, 16 hex digits and the terminator take 18 bytes, so the text is not cut off.
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "-%016llx", static_cast<unsigned long long>(hash));
    return std::string(appconfig::identifier) + "-" + platform::current_user() + suffix;
}

// Comes back only in the first instance, with the guard the caller must keep. A later start hands
// its arguments and working folder to the running instance and exits here, with 0 when that worked
// and 1 when it did not.
std::unique_ptr<platform::SingleInstance>
guard_single_instance(const app::AppHandle& app, const std::vector<std::string>& args) {
    auto guard = platform::SingleInstance::acquire(platform::SingleInstance::default_folder(),
                                                   instance_name(app));
    if (!guard) {
        fatal("error while running application: " + guard.error());
    }
    if ((*guard)->is_first()) {
        return std::move(*guard);
    }
    char cwd[4096];
    // The working folder becomes an empty text when getcwd fails, for instance on a path longer
    // than the buffer.
    platform::SecondStart start{args, getcwd(cwd, sizeof cwd) != nullptr ? cwd : ""};
    if (auto handed = (*guard)->hand_over(start); !handed) {
        std::fprintf(stderr, "%s\n", handed.error().c_str());
        std::exit(1);
    }
    std::exit(0);
}

// Runs the program file again, which an update may have replaced meanwhile.
[[noreturn]] void restart(const std::filesystem::path& executable,
                          const std::vector<std::string>& args) {
    // The pointers refer to the strings in args without copying them, so args must stay unchanged
    // until execv. The array has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // On success execv does not return, so the line after it is reached only on failure.
    execv(executable.c_str(), argv.data());
    fatal("failed to restart: cannot start " + executable.string() + " again");
}

} // namespace

void start_app(std::vector<std::string> args) {
    crash_report::Reporting* crash_reporting = start_crash_reporting();

    // Filled on the context thread and read after run_on_context_thread has joined it, so no lock
    // is needed. A failed build exits in there, so past that call the optional holds a value.
    std::optional<AppContext> context;
    run_on_context_thread([&context]() -> support::Result<void> {
        auto built = application_context();
        if (!built) {
            return support::fail(built.error());
        }
        context = std::move(*built);
        return {};
    });

    // The event hub does not exist yet, so this handle has no emitter; it serves only to find the
    // folder for the guard's name. Guarding before create_application lets a later start exit
    // without creating an application.
    auto guard = guard_single_instance(app::AppHandle(platform::known_folders(), nullptr), args);
    auto updater_settings = shell::updater_settings();
    if (!updater_settings) {
        fatal("error while running application: " + updater_settings.error());
    }
    // Copied now because the settings are moved into the updater plugin below, while restart needs
    // the path after the loop.
    const std::filesystem::path executable = updater_settings->executable;

    const bool automation = std::find(args.begin(), args.end(), automation_switch) != args.end();
    auto created = shell::create_application({automation});
    if (!created) {
        fatal("error while running application: " + created.error());
    }
    shell::Application& application = **created;
    shell::EventHub events(application);
    app::AppHandle handle(platform::known_folders(),
                          [&events](std::string_view name, const app::Json& payload) {
                              events.emit(name, payload);
                              return support::Result<void>();
                          });
    dispatch::WorkerPool workers(dispatch::WorkerPool::default_size());
    dispatch::Dispatcher dispatcher(handle, commands::app_commands(), workers);
    shell::PluginRegistry plugins;
    shell::PluginContext plugin_context{handle, application, events, workers,
                                        shell::FsScope::of_app(handle)};

    // Registered in the order they are set up.
    shell::add_autostart_plugin(plugins, plugin_context);
    application.set_window_event_handler(handle_window_event);
    shell::add_sentry_plugin(plugins, crash_reporting ? &crash_reporting->client() : nullptr);
    if (auto logging = app::init_logging(handle); !logging) {
        fatal("error while running application: " + logging.error());
    }
    shell::add_log_plugin(plugins, plugin_context);
    shell::add_process_plugin(plugins, plugin_context);
    shell::add_updater_plugin(plugins, plugin_context, std::move(*updater_settings));
    shell::add_fs_plugin(plugins, plugin_context);
    shell::add_dialog_plugin(plugins, plugin_context);
    shell::add_opener_plugin(plugins, plugin_context);
    shell::add_app_plugin(plugins, plugin_context);
    shell::add_event_plugin(plugins, plugin_context);
    shell::add_path_plugin(plugins, plugin_context);
    shell::add_window_plugin(plugins, plugin_context);
    shell::IpcBridge bridge(
        [&dispatcher](dispatch::Call call) { return dispatcher.dispatch(std::move(call)); },
        plugins);
    application.set_ipc(&bridge);
    application.set_assets(context->assets);
    application.set_run_event_handler(handle_run_event);
    // The request is passed on to the main loop, so the window is touched there and not where the
    // listener is called. The start data moves along because it must outlive this callback.
    guard->listen([&application](platform::SecondStart start) {
        application.run_on_main([&application, start = std::move(start)] {
            handle_second_instance(application, start.args, start.cwd);
        });
    });

    int code = application.run([&application, &context] {
        auto window = application.create_window(*context->window, context->default_window_icon);
        if (!window) {
            fatal("Failed to setup app: " + window.error());
        }
        if (auto tray = setup_tray(application, context->default_window_icon); !tray) {
            fatal("Failed to setup app: " + tray.error());
        }
    });
    // Given up before the restart, so that the new run can become the first instance instead of
    // handing over to this one.
    guard.reset();
    if (application.restart_requested()) {
        restart(executable, args);
    }
    // exit skips the destructors of the locals above but runs those of statics, among them the
    // crash reporting object.
    std::exit(code);
}

} // namespace desktop

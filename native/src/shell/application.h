#pragma once

#include "common/result/result.h"
#include "shell/assets.h"
#include "shell/run_event.h"
#include "shell/tray.h"
#include "shell/window.h"

#include <appconfig/window.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class IpcBridge;

// ApplicationOptions
//
// `automation` lets WebKitWebDriver drive the app's window (a test switch,
// not a user option).
struct ApplicationOptions {
    bool automation = false;
};

using WindowEventHandler = std::function<void(Window&, const WindowEvent&)>;
using RunEventHandler = std::function<void(const RunEvent&)>;

enum class DialogKind { Info, Warning, Error };
enum class DialogButtons { Ok, OkCancel, YesNo };

// MessageDialog
//
// A native message box; the answer is true for Ok or Yes.
struct MessageDialog {
    std::string message;
    std::string title;
    DialogKind kind = DialogKind::Info;
    DialogButtons buttons = DialogButtons::Ok;
};

// FileDialog
//
// A native picker for one folder (or one file); no answer when cancelled.
struct FileDialog {
    bool directory = false;
    std::string title;
    std::string default_path;
};

// Application
//
// The running desktop application: its windows, the main-thread queue, exit
// requests, the tray, native dialogs and the system opener. Start-up wires it
// up and runs it; plugins and handlers see this API; a backend (create_application
// in shell/backend.h) fills in the *_impl side.
class Application {
  public:
    virtual ~Application() = default;

    // set_assets / set_ipc / set_window_event_handler / set_run_event_handler
    //
    // What the app's origin serves, the bridge that answers calls below
    // "/__ipc/", and the handlers of window and run events. Set before run.
    void set_assets(AssetSource assets) { assets_ = std::move(assets); }
    void set_ipc(const IpcBridge* bridge) { ipc_ = bridge; }
    void set_window_event_handler(WindowEventHandler handler) {
        on_window_event_ = std::move(handler);
    }
    void set_run_event_handler(RunEventHandler handler) { on_run_event_ = std::move(handler); }

    // create_window
    //
    // Opens a window from its configuration entry, with `icon` as its icon,
    // loading the entry's page from the app's origin. Main thread only.
    support::Result<Window*> create_window(const appconfig::WindowEntry& entry,
                                           const std::optional<Icon>& icon) {
        return create_window_impl(entry, icon);
    }

    // run
    //
    // Runs the event loop; `on_ready` runs once it has started, before the
    // ready event reaches the run-event handler. Gives the exit code.
    int run(std::function<void()> on_ready) { return run_impl(std::move(on_ready)); }

    // restart_requested
    //
    // After run: the loop ended through request_restart.
    bool restart_requested() const { return restart_requested_impl(); }

    // window / windows
    //
    // The window with `label`, or null. Main thread only.
    Window* window(std::string_view label) { return window_impl(label); }
    std::vector<Window*> windows() { return windows_impl(); }

    // run_on_main
    //
    // Queues `task` for the main thread. Safe from any thread; tasks run in the
    // order they were queued.
    void run_on_main(std::function<void()> task) { run_on_main_impl(std::move(task)); }

    // request_exit
    //
    // Asks the event loop to end; the run-event handler sees the request. The
    // process then ends with `code` (0 without one).
    void request_exit(std::optional<int> code) { request_exit_impl(code); }

    // request_restart
    //
    // Ends the event loop like an exit and starts the program again with the
    // same arguments.
    void request_restart() { request_restart_impl(); }

    // create_tray
    //
    // Builds the tray icon; the first error of the tray facility otherwise.
    support::Result<void> create_tray(TraySpec spec) { return create_tray_impl(std::move(spec)); }

    // show_message / pick_file
    //
    // Shows a native dialog without blocking the event loop; `done` runs on the
    // main thread with the answer.
    void show_message(MessageDialog dialog, std::function<void(bool)> done) {
        show_message_impl(std::move(dialog), std::move(done));
    }
    void pick_file(FileDialog dialog, std::function<void(std::optional<std::string>)> done) {
        pick_file_impl(std::move(dialog), std::move(done));
    }

    // open_url
    //
    // Opens an address in the system's default program. The caller checks it.
    support::Result<void> open_url(std::string_view url) { return open_url_impl(url); }

  protected:
    virtual support::Result<Window*> create_window_impl(const appconfig::WindowEntry& entry,
                                                        const std::optional<Icon>& icon) = 0;
    virtual int run_impl(std::function<void()> on_ready) = 0;
    virtual bool restart_requested_impl() const = 0;
    virtual Window* window_impl(std::string_view label) = 0;
    virtual std::vector<Window*> windows_impl() = 0;
    virtual void run_on_main_impl(std::function<void()> task) = 0;
    virtual void request_exit_impl(std::optional<int> code) = 0;
    virtual void request_restart_impl() = 0;
    virtual support::Result<void> create_tray_impl(TraySpec spec) = 0;
    virtual void show_message_impl(MessageDialog dialog, std::function<void(bool)> done) = 0;
    virtual void pick_file_impl(FileDialog dialog,
                                std::function<void(std::optional<std::string>)> done) = 0;
    virtual support::Result<void> open_url_impl(std::string_view url) = 0;

    AssetSource assets_;
    const IpcBridge* ipc_ = nullptr;
    WindowEventHandler on_window_event_;
    RunEventHandler on_run_event_;
};

} // namespace shell

#pragma once

#include "common/result/result.h"
#include "shell/tray.h"
#include "shell/window.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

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
// requests, the tray, native dialogs and the system opener. Plugins and
// handlers see this API; a backend fills in the *_impl side.
class Application {
  public:
    virtual ~Application() = default;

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
};

} // namespace shell

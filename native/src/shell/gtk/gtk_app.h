#pragma once

#include "shell/application.h"
#include "shell/assets.h"
#include "shell/ipc.h"
#include "shell/run_event.h"

#include <appconfig/window.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The GTK 3 + WebKitGTK 4.1 backend of the shell.
namespace shell::gtk {

class WebWindow;

// GtkApp
//
// The application on GTK: one web context whose "croplink" scheme serves the
// embedded files and the calls below "/__ipc/", the windows, the tray and the
// dialogs. Created and used on the main thread, except run_on_main.
class GtkApp : public Application {
  public:
    // create
    //
    // Connects to the display; fails when there is none.
    static support::Result<std::unique_ptr<GtkApp>> create(ApplicationOptions options);
    ~GtkApp() override;

    // The tray icon's GTK side (tray_icon.h).
    struct TrayIcon;

    // Backend internals, used by the window and scheme code.
    void window_event(Window& window, const WindowEvent& event);
    void window_destroyed(WebWindow* window);
    void serve(void* scheme_request);
    void* main_web_view_for_automation();

  protected:
    support::Result<Window*> create_window_impl(const appconfig::WindowEntry& entry,
                                                const std::optional<Icon>& icon) override;
    int run_impl(std::function<void()> on_ready) override;
    bool restart_requested_impl() const override { return restart_; }
    Window* window_impl(std::string_view label) override;
    std::vector<Window*> windows_impl() override;
    void run_on_main_impl(std::function<void()> task) override;
    void request_exit_impl(std::optional<int> code) override;
    void request_restart_impl() override;
    support::Result<void> create_tray_impl(TraySpec spec) override;
    void show_message_impl(MessageDialog dialog, std::function<void(bool)> done) override;
    void pick_file_impl(FileDialog dialog,
                        std::function<void(std::optional<std::string>)> done) override;
    support::Result<void> open_url_impl(std::string_view url) override;

  private:
    explicit GtkApp(ApplicationOptions options);
    void* parent_window();

    ApplicationOptions options_;
    void* context_ = nullptr; // WebKitWebContext*
    std::vector<std::unique_ptr<WebWindow>> windows_;
    std::unique_ptr<TrayIcon> tray_;
    int exit_code_ = 0;
    bool restart_ = false;
    bool running_ = false;
};

} // namespace shell::gtk

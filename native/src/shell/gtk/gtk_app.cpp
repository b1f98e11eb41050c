/*
 * Runs the application on GTK's main loop: create sets up the web context and its scheme,
 * create_window_impl adds windows, and run_impl blocks in gtk_main until an exit is requested. The
 * windows belong to windows_, and each reports its events and its destruction back here; when the
 * last one goes while the loop runs, the exit is requested. Work given to run_on_main waits in
 * GLib's queue for a turn of the loop.
 */
#include "shell/gtk/gtk_app.h"

#include "shell/gtk/origin.h"
#include "shell/gtk/tray_icon.h"
#include "shell/gtk/web_window.h"

#include <algorithm>
#include <appconfig/identity.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::gtk {
namespace {

WebKitWebContext* web_context(void* context) {
    return static_cast<WebKitWebContext*>(context);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer app) {
    static_cast<GtkApp*>(app)->serve(request);
}

// Answers WebDriver's request for a view with the first window's existing one instead of making
// another; null while there is no window.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer app) {
    return static_cast<WebKitWebView*>(static_cast<GtkApp*>(app)->main_web_view_for_automation());
}

// The driver's capabilities name the browser; the session must answer with
// the same name for WebDriver to accept it.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer app) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(appconfig::package_name).c_str());
    webkit_application_info_set_version(info, 0, 5, 5);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), app);
}

} // namespace

GtkApp::GtkApp(ApplicationOptions options) : options_(options) {}

support::Result<std::unique_ptr<GtkApp>> GtkApp::create(ApplicationOptions options) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return support::fail("cannot open the display");
    }
    // A plain new, since make_unique cannot reach the private constructor. The callbacks
    // registered below keep the raw pointer, so the app has to stay at this address.
    std::unique_ptr<GtkApp> app(new GtkApp(options));
    WebKitWebContext* context = webkit_web_context_get_default();
    app->context_ = context;
    webkit_web_context_register_uri_scheme(context, app_scheme, on_scheme_request, app.get(),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                         app.get());
    }
    return app;
}

// The context outlives the app, so its handlers go first. Clearing the windows does not come back
// into window_destroyed, because each window disconnects its handlers before it destroys its
// widget.
GtkApp::~GtkApp() {
    if (context_ != nullptr) {
        g_signal_handlers_disconnect_by_data(context_, this);
    }
    windows_.clear();
}

support::Result<Window*> GtkApp::create_window_impl(const appconfig::WindowEntry& entry,
                                               const std::optional<Icon>& icon) {
    // window_impl returns the first match, so a second window with the same label could not be
    // reached by it.
    if (window(entry.label) != nullptr) {
        return support::fail("a window with the label " + std::string(entry.label) +
                             " already exists");
    }
    auto created =
        std::make_unique<WebWindow>(*this, entry, web_context(context_), options_.automation, icon);
    created->load(entry.url);
    windows_.push_back(std::move(created));
    return static_cast<Window*>(windows_.back().get());
}

void* GtkApp::main_web_view_for_automation() {
    return windows_.empty() ? nullptr : windows_.front()->web_view();
}

Window* GtkApp::window_impl(std::string_view label) {
    for (auto& window : windows_) {
        if (window->label() == label) {
            return window.get();
        }
    }
    return nullptr;
}

// The pointers are borrowed: each holds only until its window is destroyed.
std::vector<Window*> GtkApp::windows_impl() {
    std::vector<Window*> all;
    for (auto& window : windows_) {
        all.push_back(window.get());
    }
    return all;
}

void GtkApp::window_event(Window& window, const WindowEvent& event) {
    if (on_window_event_) {
        on_window_event_(window, event);
    }
}

void GtkApp::window_destroyed(WebWindow* window) {
    // The GtkWindow is gone already; drop our side after this signal returns.
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [window](const auto& owned) { return owned.get() == window; });
    if (found == windows_.end()) {
        return;
    }
    // This runs inside the window's own destroy handler, so deleting it here would pull the object
    // away under its caller. It leaves windows_ at once, and the last shared_ptr goes with the
    // queued task. A unique_ptr would not do, as std::function needs a copyable lambda.
    std::shared_ptr<WebWindow> closing(std::move(*found));
    windows_.erase(found);
    run_on_main([closing] {});
    if (windows_.empty() && running_) {
        request_exit(std::nullopt);
    }
}

void GtkApp::run_on_main_impl(std::function<void()> task) {
    // Always through the queue, even from the main thread, so work queued
    // together (events) runs together and callers never re-enter themselves.
    auto* owned = new std::function<void()>(std::move(task));
    // GLib calls the last function to free the task, whether it ran or its source was removed
    // first. G_PRIORITY_DEFAULT ranks above the usual idle priority, so redraws do not hold the
    // tasks back.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkApp::request_exit_impl(std::optional<int> code) {
    if (on_run_event_) {
        on_run_event_({RunEventKind::ExitRequested, code});
    }
    // A missing code, as after the last window closes, becomes 0. The running_ test keeps
    // gtk_main_quit from being called without a loop or twice for the same one.
    exit_code_ = code.value_or(0);
    if (running_) {
        running_ = false;
        gtk_main_quit();
    }
}

void GtkApp::request_restart_impl() {
    // Set before the request, so a callback that handles ExitRequested already finds
    // restart_requested_impl true.
    restart_ = true;
    request_exit(0);
}

int GtkApp::run_impl(std::function<void()> on_ready) {
    running_ = true;
    // Queued before the loop starts, so on_ready and then the Ready event run inside it. Exit is
    // reported after gtk_main has returned, with the code that request_exit_impl stored.
    run_on_main([this, on_ready = std::move(on_ready)] {
        on_ready();
        if (on_run_event_) {
            on_run_event_({RunEventKind::Ready, std::nullopt});
        }
    });
    gtk_main();
    if (on_run_event_) {
        on_run_event_({RunEventKind::Exit, exit_code_});
    }
    return exit_code_;
}

support::Result<void> GtkApp::open_url_impl(std::string_view url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, &error)) {
        std::string text = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        return support::fail("Failed to open " + std::string(url) + ": " + text);
    }
    return {};
}

// Dialogs attach to the oldest open window, or to none.
void* GtkApp::parent_window() {
    return windows_.empty() ? nullptr : windows_.front()->gtk_window();
}

} // namespace shell::gtk

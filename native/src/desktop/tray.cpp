/*
 * Creates the tray icon and turns its menu and pointer events into requests to the application.
 * setup_tray installs two lambdas that hold the application by reference and forward to the
 * handlers below, so the application has to outlive the tray.
 */
#include "desktop/tray.h"

#include "desktop/fatal.h"

namespace desktop {

support::Result<void> setup_tray(shell::Application& app, const std::optional<shell::Icon>& icon) {
    if (!icon) {
        return support::fail("error encountered during setup hook: the app has no default "
                             "window icon");
    }
    shell::TraySpec spec;
    spec.icon = *icon;
    spec.tooltip = "Croplink 2025";
    // The first text is the id that handle_tray_menu_event compares, so both must change together.
    spec.menu = {{"quit", "Quit", true}};
    spec.on_menu_item = [&app](const std::string& id) { handle_tray_menu_event(app, id); };
    spec.on_icon_event = [&app](const shell::TrayIconEvent& event) {
        handle_tray_icon_event(app, event);
    };
    if (auto created = app.create_tray(std::move(spec)); !created) {
        return support::fail("error encountered during setup hook: " + created.error());
    }
    return {};
}

void handle_tray_menu_event(shell::Application& app, std::string_view item_id) {
    if (item_id == "quit") {
        app.request_exit(quit_exit_code);
    }
}

void handle_tray_icon_event(shell::Application& app, const shell::TrayIconEvent& event) {
    // Acting on the release alone keeps one click, a press and a release, from raising the window
    // twice.
    if (event.kind != shell::TrayIconEventKind::Click || event.button != shell::MouseButton::Left ||
        event.state != shell::ButtonState::Up) {
        return;
    }
    shell::Window* window = app.window("main");
    // A missing window is ignored here, while handle_second_instance treats it as fatal.
    if (window == nullptr) {
        return;
    }
    if (!window->show()) {
        fatal("failed to show window");
    }
    if (!window->unminimize()) {
        fatal("failed to unminimize window");
    }
    if (!window->set_focus()) {
        fatal("failed to focus window");
    }
}

} // namespace desktop

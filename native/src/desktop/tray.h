#pragma once

#include "shell/application.h"

#include <optional>
#include <string_view>

namespace desktop {

// The tray's Quit ends the program with this code.
inline constexpr int quit_exit_code = 666;

// setup_tray
//
// Builds the tray icon: the default window icon, the tooltip "Croplink 2025",
// one menu item "Quit" and the two handlers below. Without an icon, or on the
// tray facility's error, fails with "error encountered during setup hook: "
// and the reason.
support::Result<void> setup_tray(shell::Application& app, const std::optional<shell::Icon>& icon);

// handle_tray_menu_event
//
// "quit" requests the exit with quit_exit_code; every other item is ignored.
void handle_tray_menu_event(shell::Application& app, std::string_view item_id);

// handle_tray_icon_event
//
// The release of a left click shows, unminimises and focuses the window
// `main`; every other pointer event is ignored. A failed request is fatal.
void handle_tray_icon_event(shell::Application& app, const shell::TrayIconEvent& event);

} // namespace desktop

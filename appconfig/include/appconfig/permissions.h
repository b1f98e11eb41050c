#pragma once

#include <array>
#include <string_view>

// The resolved permission set: the plugin commands the page may call, the
// window and origin they are granted to, and the scopes of the fs and opener
// plugins. The app's own commands are not subject to it.
namespace appconfig {

// The only window whose pages may call plugin commands.
inline constexpr std::string_view permitted_window = "main";

// The only origin that may call plugin commands: the embedded files.
inline constexpr std::string_view permitted_origin = "croplink://localhost";

// allowed_commands
//
// Every granted command as "plugin:<plugin>|<command>". Nothing is denied; a
// command that is not listed is refused.
inline constexpr std::array<std::string_view, 135> allowed_commands = {
    "plugin:app|name",
    "plugin:app|version",
    "plugin:app|framework_version",

    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",

    "plugin:dialog|ask",
    "plugin:dialog|confirm",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",

    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",

    "plugin:fs|copy_file",
    "plugin:fs|create",
    "plugin:fs|exists",
    "plugin:fs|fstat",
    "plugin:fs|ftruncate",
    "plugin:fs|lstat",
    "plugin:fs|mkdir",
    "plugin:fs|open",
    "plugin:fs|read",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    "plugin:fs|remove",
    "plugin:fs|rename",
    "plugin:fs|seek",
    "plugin:fs|stat",
    "plugin:fs|truncate",
    "plugin:fs|unwatch",
    "plugin:fs|watch",
    "plugin:fs|write",
    "plugin:fs|write_file",
    "plugin:fs|write_text_file",
    // Names of scope sets; no call carries them.
    "plugin:fs|scope-app-index",
    "plugin:fs|scope-app-recursive",

    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",

    "plugin:log|log",

    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",

    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",

    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",

    "plugin:process|exit",
    "plugin:process|restart",

    "plugin:resources|close",

    "plugin:sentry|breadcrumb",
    "plugin:sentry|envelope",

    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",

    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",

    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",

    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|minimize",
    "plugin:window|request_user_attention",
    "plugin:window|set_focus",
    "plugin:window|set_icon",
    "plugin:window|set_title",
    "plugin:window|show",
    "plugin:window|unminimize",
};

// fs_scope
//
// The trees the page's file-system calls may reach. "$DOCUMENT" is the
// Documents folder, "$CONFIG" the roaming configuration folder, "$APPLOCALDATA"
// the app's own local data folder; "/**" admits everything below at any depth.
// The Documents pair stands twice, as it was granted by two permissions.
inline constexpr std::array<std::string_view, 8> fs_scope = {
    "$DOCUMENT", "$DOCUMENT/**", "$DOCUMENT",     "$DOCUMENT/**",
    "$CONFIG",   "$CONFIG/**",   "$APPLOCALDATA", "$APPLOCALDATA/**",
};

// opener_url_scope
//
// The addresses the opener may open: "*" stands for any rest of the address.
inline constexpr std::array<std::string_view, 4> opener_url_scope = {"mailto:*", "tel:*",
                                                                     "http://*", "https://*"};

} // namespace appconfig

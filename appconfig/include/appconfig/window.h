#pragma once

#include <optional>
#include <string_view>

// The window entry of the compiled-in configuration: the app's one window.
namespace appconfig {

// WindowEntry
//
// Every setting of a window, in logical pixels. Unset sizes have no limit;
// unset positions are chosen by the system.
struct WindowEntry {
    std::string_view label;
    std::string_view url; // a path of the embedded files
    std::string_view title;
    int width = 800;
    int height = 600;
    std::optional<int> min_width = std::nullopt;
    std::optional<int> min_height = std::nullopt;
    std::optional<int> max_width = std::nullopt;
    std::optional<int> max_height = std::nullopt;
    bool maximizable = true;
    bool resizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool center = false;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    // Handed to WebView2 when its web view is created; WebKitGTK has no use for it.
    std::string_view additional_browser_args;
};

// main_window
//
// The window `main`: 500 x 750, at least 400 x 400, not maximizable.
inline constexpr WindowEntry main_window{
    .label = "main",
    .url = "index.html",
    .title = "Croplink 25",
    .width = 500,
    .height = 750,
    .min_width = 400,
    .min_height = 400,
    .maximizable = false,
    .additional_browser_args = "--enable-features=OverlayScrollbar,msOverlayScrollbarWinStyle,"
                               "msOverlayScrollbarWinStyleAnimation",
};

} // namespace appconfig

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shell {

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };
enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };

// TrayIconEvent
//
// A pointer event on the tray icon; button and state belong to clicks.
struct TrayIconEvent {
    TrayIconEventKind kind = TrayIconEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

struct TrayMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
};

// Icon
//
// Straight 8-bit RGBA pixels, rows from the top.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// TraySpec
//
// Everything a tray icon is built from. The handlers run on the main thread.
struct TraySpec {
    Icon icon;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
    std::function<void(const std::string& item_id)> on_menu_item;
    std::function<void(const TrayIconEvent&)> on_icon_event;
};

} // namespace shell

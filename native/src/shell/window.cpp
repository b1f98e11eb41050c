#include "shell/window.h"

namespace shell {

std::string debug_text(const PhysicalPosition& position) {
    return "PhysicalPosition { x: " + std::to_string(position.x) +
           ", y: " + std::to_string(position.y) + " }";
}

std::string debug_text(const WindowEvent& event) {
    switch (event.kind) {
    case WindowEventKind::Moved:
        return "Moved(" + debug_text(event.position) + ")";
    case WindowEventKind::Resized:
        return "Resized(PhysicalSize { width: " + std::to_string(event.size.width) +
               ", height: " + std::to_string(event.size.height) + " })";
    case WindowEventKind::Focused:
        return std::string("Focused(") + (event.focused ? "true" : "false") + ")";
    case WindowEventKind::CloseRequested:
        return "CloseRequested";
    case WindowEventKind::Destroyed:
        return "Destroyed";
    }
    return "Unknown";
}

} // namespace shell

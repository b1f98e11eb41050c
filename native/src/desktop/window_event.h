#pragma once

#include "shell/window.h"

#include <chrono>
#include <functional>

namespace desktop {

// A window moved beyond both limits (strictly) is taken for minimised.
inline constexpr int hide_below_x = -1960;
inline constexpr int hide_below_y = -1080;
inline constexpr std::chrono::milliseconds hide_pause{100};

// handle_window_event
//
// Prints "Event: " and the event; for a move also "position " and the
// position, without a line break. A visible window moved to x < -1960 and
// y < -1080 is hidden after a 100 ms pause; a hidden one is left alone. A
// failure to ask for or change the visibility is fatal.
void handle_window_event(shell::Window& window, const shell::WindowEvent& event);

} // namespace desktop

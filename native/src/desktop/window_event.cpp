/*
 * Logs each window event and hides a visible window once a move puts it beyond both limits.
 */
#include "desktop/window_event.h"

#include "common/log/log.h"
#include "desktop/fatal.h"

#include <cstdio>
#include <thread>

namespace desktop {

void handle_window_event(shell::Window& window, const shell::WindowEvent& event) {
    support::log::print("Event: " + shell::debug_text(event));
    if (event.kind != shell::WindowEventKind::Moved) {
        return;
    }
    std::string position = "position " + shell::debug_text(event.position);
    std::fwrite(position.data(), 1, position.size(), stdout);
    // The text has no line break, so without the flush it could sit in the buffer.
    std::fflush(stdout);
    // Both coordinates must lie below their limits: x -2000 with y -1080 returns here, as -1080 is
    // not below itself.
    if (event.position.x >= hide_below_x || event.position.y >= hide_below_y) {
        return;
    }
    auto visible = window.is_visible();
    if (!visible) {
        fatal("failed to check window visibility: " + visible.error());
    }
    if (!*visible) {
        return;
    }
    std::this_thread::sleep_for(hide_pause);
    if (auto hidden = window.hide(); !hidden) {
        fatal("failed to hide window: " + hidden.error());
    }
}

} // namespace desktop

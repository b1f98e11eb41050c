/*
 * Emits a named event with no payload and turns a failed send into a report, so callers have no
 * result to handle.
 */
#include "game/game_events.h"

#include "app/report.h"

#include <string>

namespace game {

void send_game_event(const app::AppHandle& app, std::string_view name) {
    if (auto sent = app.emit(name, nullptr); !sent) {
        app::report(app::target_lib,
                    "Error emitting " + std::string(name) + " event: ", sent.error());
    }
}

} // namespace game

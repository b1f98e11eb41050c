/*
 * Starts the game detached and announces it, unless it already runs.
 */
#include "app/report.h"
#include "common/log/log.h"
#include "game/game_events.h"
#include "game/game_process.h"
#include "platform/process.h"

namespace game {

void start_farming_simulator_25(const app::AppHandle& app) {
    support::log::info(app::target_lib, "start_farming_simulator_25");
    // By default the image looked for, FarmingSimulator2025Game.exe, is not the file started
    // below, FarmingSimulator2025.exe.
    if (platform::is_process_running(game_image_name())) {
        return;
    }
    if (auto started = platform::start_detached(game_executable()); !started) {
        app::report(app::target_lib, "Failed to start process: ", started.error());
        return;
    }
    send_game_event(app, event_process_started);
}

} // namespace game

#include "app/report.h"
#include "common/log/log.h"
#include "game/game_events.h"
#include "game/game_process.h"
#include "platform/process.h"

#include <mutex>
#include <thread>

namespace lib {

std::atomic<bool> WAS_RUNNING{false};
std::atomic<bool> GAME_EXITED{false};

void check_game_process(const app::AppHandle& app) {
    // One tick at a time: a watch that saw the game alive must not set the
    // flag again after another watch has already reported its exit.
    static std::mutex tick;
    std::lock_guard lock(tick);
    if (platform::is_process_running(game_image_name())) {
        WAS_RUNNING = true;
        send_game_event(app, event_process_running);
        return;
    }
    if (WAS_RUNNING.exchange(false)) {
        send_game_event(app, event_process_exited);
        GAME_EXITED = true;
    }
    send_game_event(app, event_process_not_running);
}

void watch_farming_simulator_25(const app::AppHandle& app, std::chrono::milliseconds interval) {
    support::log::info(app::target_lib, "watch_farming_simulator_25");
    check_game_process(app);
    // Checking and clearing the exit in one step ends exactly one watch per exit.
    while (!GAME_EXITED.exchange(false)) {
        check_game_process(app);
        std::this_thread::sleep_for(interval);
    }
}

} // namespace lib

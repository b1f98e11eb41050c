#include "app/report.h"
#include "common/log/log.h"
#include "game/game_events.h"
#include "game/game_process.h"
#include "platform/process.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace game {
namespace {

// Shared by every watch, as the page may start more than one.
std::atomic<bool> was_running{false};
std::atomic<bool> exit_pending{false};

} // namespace

bool game_was_running() {
    return was_running;
}

bool game_exit_pending() {
    return exit_pending;
}

void forget_game_sightings() {
    was_running = false;
    exit_pending = false;
}

void check_game_process(const app::AppHandle& app) {
    // One tick at a time: a watch that saw the game alive must not set the
    // flag again after another watch has already reported its exit.
    static std::mutex tick;
    std::lock_guard lock(tick);
    if (platform::is_process_running(game_image_name())) {
        was_running = true;
        send_game_event(app, event_process_running);
        return;
    }
    if (was_running.exchange(false)) {
        send_game_event(app, event_process_exited);
        exit_pending = true;
    }
    send_game_event(app, event_process_not_running);
}

void watch_farming_simulator_25(const app::AppHandle& app, std::chrono::milliseconds interval) {
    support::log::info(app::target_lib, "watch_farming_simulator_25");
    check_game_process(app);
    // Checking and clearing the exit in one step ends exactly one watch per exit.
    while (!exit_pending.exchange(false)) {
        check_game_process(app);
        std::this_thread::sleep_for(interval);
    }
}

} // namespace game

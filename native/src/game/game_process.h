#pragma once

#include "app/app_handle.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

// Starting the game and watching its process; the front end learns of it
// through four events with a null payload.
namespace game {

inline constexpr std::string_view event_process_started = "process-started";
inline constexpr std::string_view event_process_running = "process-running";
inline constexpr std::string_view event_process_exited = "process-exited";
inline constexpr std::string_view event_process_not_running = "process-not-running";

// The pause between watcher ticks.
inline constexpr std::chrono::milliseconds watch_interval = std::chrono::seconds(3);

// game_was_running
//
// The game was running at the last tick of any watch.
bool game_was_running();

// game_exit_pending
//
// A tick has reported the game's exit and no watch has taken note of it yet.
bool game_exit_pending();

// forget_game_sightings
//
// Clears both flags, as at start.
void forget_game_sightings();

// game_image_name
//
// "FarmingSimulator2025Game.exe", or the test setting CROPLINK_GAME_IMAGE.
std::string game_image_name();

// game_executable
//
// The game's fixed install path, or the test setting CROPLINK_GAME_EXE.
std::filesystem::path game_executable();

// check_game_process
//
// One watcher tick: "process-running" while the game runs; once it is gone,
// "process-exited" (only after it was seen running) and "process-not-running".
void check_game_process(const app::AppHandle& app);

// watch_farming_simulator_25
//
// Ticks twice, then every `interval`, until a tick has seen the game run and
// end; returns one interval after that tick. Blocks its thread throughout.
void watch_farming_simulator_25(const app::AppHandle& app, std::chrono::milliseconds interval);

// start_farming_simulator_25
//
// Starts the game's executable unless the game already runs, then sends
// "process-started". A start that fails is reported and sends nothing.
void start_farming_simulator_25(const app::AppHandle& app);

} // namespace game

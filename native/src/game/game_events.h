#pragma once

#include "app/app_handle.h"

#include <string_view>

namespace game {

// send_game_event
//
// Sends one game-process event with a null payload to every web view; a send
// that fails is reported as "Error emitting NAME event: ..." and not retried.
void send_game_event(const app::AppHandle& app, std::string_view name);

} // namespace game

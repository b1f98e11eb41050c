/*
 * Supplies the game's process image name and executable path, each a default that an environment
 * variable can override.
 */
#include "game/game_process.h"

#include <cstdlib>

namespace game {
namespace {

// A variable that is set but empty counts as unset.
std::string setting_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

} // namespace

std::string game_image_name() {
    return setting_or("CROPLINK_GAME_IMAGE", "FarmingSimulator2025Game.exe");
}

std::filesystem::path game_executable() {
    return std::filesystem::path(
        setting_or("CROPLINK_GAME_EXE",
                   R"(C:\Program Files (x86)\Farming Simulator 2025\FarmingSimulator2025.exe)"));
}

} // namespace game

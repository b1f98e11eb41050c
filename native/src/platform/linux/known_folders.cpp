#include "platform/known_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// An XDG base variable must be absolute to count; otherwise HOME + fallback.
std::optional<fs::path> xdg_base(const char* name, const std::optional<fs::path>& home,
                                 const char* fallback) {
    if (auto value = env(name); value && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    if (!home) {
        return std::nullopt;
    }
    return *home / fallback;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Docs".
std::optional<fs::path> documents_from_user_dirs(const fs::path& config_home,
                                                 const std::optional<fs::path>& home) {
    std::ifstream in(config_home / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            return std::nullopt;
        }
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (!home) {
                return std::nullopt;
            }
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/') {
                rest.erase(0, 1);
            }
            return rest.empty() ? *home : *home / rest;
        }
        if (fs::path(value).is_absolute()) {
            return fs::path(value);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

KnownFolders known_folders() {
    std::optional<fs::path> home;
    if (auto value = env("HOME")) {
        home = fs::path(*value);
    }
    KnownFolders folders;
    folders.roaming_app_data = xdg_base("XDG_CONFIG_HOME", home, ".config");
    folders.local_app_data = xdg_base("XDG_DATA_HOME", home, ".local/share");
    if (auto value = env("XDG_DOCUMENTS_DIR"); value && fs::path(*value).is_absolute()) {
        folders.documents = fs::path(*value);
    } else if (folders.roaming_app_data) {
        folders.documents = documents_from_user_dirs(*folders.roaming_app_data, home);
    }
    if (!folders.documents && home) {
        folders.documents = *home / "Documents";
    }
    return folders;
}

} // namespace platform

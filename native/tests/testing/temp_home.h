#pragma once

#include "platform/known_folders.h"
#include "testing/environment.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

// TempHome
//
// A fresh folder that stands in for the user's HOME for one test: HOME points
// at it and the XDG variables are cleared, then everything is put back and the
// folder removed. On Windows the known folders follow no variable, so
// folders() names the three below it there.
class TempHome {
  public:
    TempHome() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("croplink-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            unsetenv(name);
        }
        setenv("HOME", path_.string().c_str(), 1);
    }
    ~TempHome() {
        for (auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
#ifdef _WIN32
    platform::KnownFolders folders() const {
        return {documents(), config(), path_ / ".local/share"};
    }
#else
    platform::KnownFolders folders() const {
        return platform::known_folders();
    }
#endif
    std::filesystem::path documents() const {
        return path_ / "Documents";
    }
    std::filesystem::path config() const {
        return path_ / ".config";
    }
    std::filesystem::path app_local_data() const {
        return path_ / ".local/share/de.croplink-25.app";
    }

  private:
    std::filesystem::path path_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

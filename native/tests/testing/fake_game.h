#pragma once

#include <csignal>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// unique_image_name
//
// An image name no other test (or other run) uses, so parallel runs never see
// each other's stand-in games.
inline std::string unique_image_name() {
    std::random_device rd;
    return "FarmingSimulator2025Game-" + std::to_string(rd()) + std::to_string(rd()) + ".exe";
}

// copy_under_image_name
//
// /bin/sleep copied into `folder` as `image_name`: a harmless program that
// shows up in the process list under the game's name.
inline std::filesystem::path copy_under_image_name(const std::filesystem::path& folder,
                                                   const std::string& image_name) {
    std::filesystem::create_directories(folder);
    auto copy = folder / image_name;
    std::filesystem::copy_file("/bin/sleep", copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// FakeGame
//
// Runs `executable` (a sleep) for ten minutes with `first_argument` as its
// argv[0], until stop() or the end of the object. stop() kills and reaps it.
class FakeGame {
  public:
    FakeGame(const std::filesystem::path& executable, std::string first_argument) {
        std::string seconds = "600";
        char* argv[] = {first_argument.data(), seconds.data(), nullptr};
        if (posix_spawn(&pid_, executable.c_str(), nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
    }
    explicit FakeGame(const std::filesystem::path& executable)
        : FakeGame(executable, executable.string()) {}
    ~FakeGame() { stop(); }
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;

    pid_t pid() const { return pid_; }

    // kill_only
    //
    // Ends the process but leaves it unreaped, as an ended process whose
    // parent has not yet collected it.
    void kill_only() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
        }
    }

    void stop() {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

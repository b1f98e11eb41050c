#pragma once

#include "common/result/result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// SecondStart
//
// What a second start of the program hands to the running one.
struct SecondStart {
    std::vector<std::string> args;
    std::string cwd;
};

// SingleInstance
//
// The per-user guard that keeps one instance running: a lock file and a local
// socket, both in `folder`, named after `name`. Linux only for now. The first instance holds the
// lock and listens; a later start finds the lock taken and hands its arguments
// over through the socket. Only a peer of the same user is heard.
class SingleInstance {
  public:
    // acquire
    //
    // Takes the lock, or learns that another instance holds it.
    static support::Result<std::unique_ptr<SingleInstance>>
    acquire(const std::filesystem::path& folder, const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // is_first
    //
    // True for the instance that holds the lock.
    bool is_first() const { return listen_fd_ >= 0; }

    // listen
    //
    // First instance: calls `on_second` on a thread of the guard for every
    // later start, until the guard is destroyed.
    void listen(std::function<void(SecondStart)> on_second);

    // hand_over
    //
    // Later instance: sends its start to the first one.
    support::Result<void> hand_over(const SecondStart& start) const;

    // default_folder
    //
    // $XDG_RUNTIME_DIR when it is set, the temporary folder otherwise.
    static std::filesystem::path default_folder();

  private:
    SingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path);
    void serve(const std::function<void(SecondStart)>& on_second);

    int lock_fd_ = -1;
    int listen_fd_ = -1;
    std::filesystem::path socket_path_;
    std::thread listener_;
};

} // namespace platform

#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string errno_text(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

support::Result<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path)) {
        return support::fail("socket path too long: " + path.string());
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

bool peer_is_same_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // A start is a few arguments; anything larger is not one of ours.
        if (text.size() > (1 << 20)) {
            return {};
        }
    }
}

} // namespace

fs::path SingleInstance::default_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && fs::is_directory(runtime)) {
        return runtime;
    }
    return fs::temp_directory_path();
}

SingleInstance::SingleInstance(int lock_fd, int listen_fd, fs::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}

support::Result<std::unique_ptr<SingleInstance>> SingleInstance::acquire(const fs::path& folder,
                                                                         const std::string& name) {
    fs::path lock_path = folder / (name + ".lock");
    fs::path socket_path = folder / (name + ".sock");
    auto address = socket_address(socket_path);
    if (!address) {
        return support::fail(address.error());
    }
    int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) {
        return support::fail(errno_text("cannot open " + lock_path.string()));
    }
    if (flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            auto error = errno_text("cannot lock " + lock_path.string());
            close(lock_fd);
            return support::fail(error);
        }
        close(lock_fd);
        return std::unique_ptr<SingleInstance>(new SingleInstance(-1, -1, socket_path));
    }
    // We hold the lock, so a socket file left behind is stale.
    unlink(socket_path.c_str());
    int listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) {
        close(lock_fd);
        return support::fail(errno_text("cannot create socket"));
    }
    mode_t old_mask = umask(0077);
    int bound = bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un));
    umask(old_mask);
    if (bound != 0 || ::listen(listen_fd, 8) != 0) {
        auto error = errno_text("cannot listen on " + socket_path.string());
        close(listen_fd);
        close(lock_fd);
        return support::fail(error);
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(lock_fd, listen_fd, socket_path));
}

SingleInstance::~SingleInstance() {
    if (listen_fd_ >= 0) {
        // Wakes the accept() of the listener thread.
        shutdown(listen_fd_, SHUT_RDWR);
        if (listener_.joinable()) {
            listener_.join();
        }
        close(listen_fd_);
        unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) {
        close(lock_fd_);
    }
}

void SingleInstance::listen(std::function<void(SecondStart)> on_second) {
    if (!is_first() || listener_.joinable()) {
        return;
    }
    listener_ = std::thread([this, on_second = std::move(on_second)] { serve(on_second); });
}

void SingleInstance::serve(const std::function<void(SecondStart)>& on_second) {
    for (;;) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        std::string text = peer_is_same_user(fd) ? read_all(fd) : std::string();
        close(fd);
        auto message = nlohmann::json::parse(text, nullptr, false);
        if (!message.is_object() || !message["args"].is_array() || !message["cwd"].is_string()) {
            continue;
        }
        SecondStart start;
        for (const auto& arg : message["args"]) {
            if (arg.is_string()) {
                start.args.push_back(arg.get<std::string>());
            }
        }
        start.cwd = message["cwd"].get<std::string>();
        on_second(std::move(start));
    }
}

support::Result<void> SingleInstance::hand_over(const SecondStart& start) const {
    auto address = socket_address(socket_path_);
    if (!address) {
        return support::fail(address.error());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return support::fail(errno_text("cannot create socket"));
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) != 0) {
        auto error = errno_text("cannot reach the running instance at " + socket_path_.string());
        close(fd);
        return support::fail(error);
    }
    std::string text = nlohmann::json{{"args", start.args}, {"cwd", start.cwd}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::size_t sent = 0;
    while (sent < text.size()) {
        ssize_t wrote = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            auto error = errno_text("cannot hand over to the running instance");
            close(fd);
            return support::fail(error);
        }
        sent += static_cast<std::size_t>(wrote);
    }
    close(fd);
    return {};
}

} // namespace platform

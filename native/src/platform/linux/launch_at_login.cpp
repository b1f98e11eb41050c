#include "platform/launch_at_login.h"

#include <appconfig/identity.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace platform {
namespace fs = std::filesystem;
namespace {

// ~/.config/autostart/<identifier>.desktop, as the XDG autostart rules place it.
std::optional<fs::path> entry_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    if (config != nullptr && *config != '\0') {
        base = config;
    } else if (home != nullptr && *home != '\0') {
        base = fs::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / "autostart" / (std::string(appconfig::identifier) + ".desktop");
}

// Exec= quoting of the desktop entry rules: the path in double quotes, the
// reserved characters escaped, "%" doubled.
std::string quoted_exec(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '\\') {
            out += "\\\\\\\\"; // escaped for the quoting, then again for the string
        } else if (c == '"' || c == '`' || c == '$') {
            out += "\\\\";
            out += c;
        } else if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

support::Result<void> enable_launch_at_login() {
    auto path = entry_path();
    if (!path) {
        return support::fail("cannot find the autostart folder: HOME is not set");
    }
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return support::fail("cannot find the running executable: " + ec.message());
    }
    fs::create_directories(path->parent_path(), ec);
    if (ec) {
        return support::fail("cannot create " + path->parent_path().string() + ": " + ec.message());
    }
    std::ofstream out(*path, std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=" << appconfig::product_name << "\n"
        << "Comment=" << appconfig::product_name << " startup script\n"
        << "Exec=" << quoted_exec(executable.string()) << "\n"
        << "StartupNotify=false\n"
        << "Terminal=false\n";
    out.close();
    if (!out) {
        return support::fail("cannot write " + path->string());
    }
    return {};
}

support::Result<void> disable_launch_at_login() {
    auto path = entry_path();
    if (!path) {
        return {};
    }
    std::error_code ec;
    fs::remove(*path, ec);
    if (ec) {
        return support::fail("cannot remove " + path->string() + ": " + ec.message());
    }
    return {};
}

bool launch_at_login_enabled() {
    auto path = entry_path();
    std::error_code ec;
    return path && fs::exists(*path, ec);
}

} // namespace platform

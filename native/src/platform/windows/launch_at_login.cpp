#include "platform/launch_at_login.h"

#include <appconfig/identity.h>
#include <string>
#include <windows.h>

namespace platform {
namespace {

constexpr const wchar_t* run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring value_name() {
    std::string_view name = appconfig::product_name;
    return std::wstring(name.begin(), name.end());
}

support::Result<void> registry_error(const char* what, LSTATUS status) {
    return support::fail(std::string(what) + " (error " + std::to_string(status) + ")");
}

} // namespace

support::Result<void> enable_launch_at_login() {
    wchar_t path[32768];
    DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    if (length == 0 || length >= 32768) {
        return support::fail("cannot find the running executable");
    }
    std::wstring command = L"\"" + std::wstring(path, length) + L"\"";
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, run_key, 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return registry_error("cannot open the Run key", status);
    }
    status = RegSetValueExW(key, value_name().c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return registry_error("cannot write the Run entry", status);
    }
    return {};
}

support::Result<void> disable_launch_at_login() {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_SET_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        return {};
    }
    if (status != ERROR_SUCCESS) {
        return registry_error("cannot open the Run key", status);
    }
    status = RegDeleteValueW(key, value_name().c_str());
    RegCloseKey(key);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return registry_error("cannot remove the Run entry", status);
    }
    return {};
}

bool launch_at_login_enabled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    LSTATUS status =
        RegQueryValueExW(key, value_name().c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace platform

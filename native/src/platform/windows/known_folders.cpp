#include "platform/known_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {
namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(hr) && raw != nullptr) {
        folder = std::filesystem::path(raw);
    }
    CoTaskMemFree(raw);
    return folder;
}

} // namespace

KnownFolders known_folders() {
    KnownFolders folders;
    folders.documents = known_folder(FOLDERID_Documents);
    folders.roaming_app_data = known_folder(FOLDERID_RoamingAppData);
    folders.local_app_data = known_folder(FOLDERID_LocalAppData);
    return folders;
}

} // namespace platform

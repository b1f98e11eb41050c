#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// KnownFolders
//
// The current user's folders that paths are resolved against. A folder that
// cannot be determined is empty.
struct KnownFolders {
    std::optional<std::filesystem::path> documents;
    std::optional<std::filesystem::path> roaming_app_data;
    std::optional<std::filesystem::path> local_app_data;
};

// known_folders
//
// Reads them from the system each call (Linux: the XDG variables, falling back
// to HOME; Windows: the known-folder API).
KnownFolders known_folders();

} // namespace platform

#pragma once

#include "common/result/result.h"

#include <filesystem>

namespace support::files {

// create_private_folders
//
// Creates `folder` and every missing folder above it, each readable by its
// owner only (0700), as the XDG base-directory rules ask of the base folders
// an app writes into (~/.config on a fresh account). Folders that exist are
// left as they are.
Result<void> create_private_folders(const std::filesystem::path& folder);

} // namespace support::files

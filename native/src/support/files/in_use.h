#pragma once

#include "common/result/result.h"

#include <filesystem>

namespace support::files {

// check_not_in_use
//
// Fails, naming it, when another program holds a file below `folder` open.
// On Windows such a file cannot be deleted (unless opened with
// FILE_SHARE_DELETE, and even then its folder keeps it until it is closed),
// and Windows refuses to rename a folder that holds it: swapping the folder
// would fail or leave old files behind. On Linux open files stop neither, so
// this always succeeds there.
Result<void> check_not_in_use(const std::filesystem::path& folder);

} // namespace support::files

#pragma once

#include "common/result/result.h"

#include <filesystem>

namespace updater {

// replace_executable
//
// Puts the executable of `package` in place of `target` in one step: it is
// unpacked into a new file beside `target`, made executable and synced, then
// renamed over it. Until that rename `target` is untouched, so a failure at
// any point leaves the old program in place; the new file is removed then.
// The caller has verified the package.
support::Result<void> replace_executable(const std::filesystem::path& package,
                                         const std::filesystem::path& target);

} // namespace updater

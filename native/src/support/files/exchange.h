#pragma once

#include "common/result/result.h"

#include <filesystem>

namespace support::files {

// exchange
//
// Swaps what the two paths name (two folders, or two files), both on one
// file system. On Linux one atomic step: at no moment is either name missing,
// so a process killed during the swap leaves one or the other content at each
// name. Elsewhere, or where the file system cannot, three renames through a
// temporary name beside `a` (temporary_sibling(a)), undone on a failure; a
// process killed between them can leave `a`'s content under that name.
Result<void> exchange(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace support::files

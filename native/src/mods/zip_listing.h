#pragma once

#include <filesystem>
#include <vector>

namespace mods {

// get_zip_file_paths
//
// The files of `folder` (links followed) whose extension is exactly "zip",
// in the order the file system lists them; no sub-folders. Problems are
// reported and leave the list short; a path that is no folder gives none.
std::vector<std::filesystem::path> get_zip_file_paths(const std::filesystem::path& folder);

} // namespace mods

#pragma once

#include "app/app_handle.h"

#include <string_view>

namespace file_utils {

// get_folder_content
//
// The savegame folders of `dir` (relative to Documents, or absolute): the
// folder itself and its direct entries, in the file system's order, kept when
// they are real folders (not links) named "savegame" and a decimal digit.
// Null, after reporting, when `dir` cannot be resolved or is missing.
app::Json get_folder_content(const app::AppHandle& app, std::string_view dir);

} // namespace file_utils

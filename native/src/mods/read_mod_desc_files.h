#pragma once

#include "app/app_handle.h"

#include <filesystem>
#include <optional>

namespace mods {

// read_mod_desc_files
//
// The mods of the game's mods folder (Documents/My Games/FarmingSimulator2025/
// mods) as an array of SimplifiedModDesc objects, or null after reporting when
// the folder cannot be resolved, is missing or the scan fails.
app::Json read_mod_desc_files(const app::AppHandle& app);

// parse_mod_desc_files
//
// Scans the archives of `folder` through the mods.json cache there: an archive
// whose name and modification stamp match an entry is answered from it
// unopened, any other has its modDesc.xml read and converted. Archives whose
// names begin with "FS25_" are answered; one without title, description or
// version, or whose modDesc.xml cannot be read or converted (too deep, too
// large, not UTF-8), is reported and left out. The cache is rewritten at the
// end when its bytes change; when that fails, the error to report.
support::Result<app::Json> parse_mod_desc_files(const std::filesystem::path& folder);

} // namespace mods

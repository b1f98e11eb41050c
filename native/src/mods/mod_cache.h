#pragma once

#include "mods/mod_records.h"

#include <filesystem>

namespace mods {

// load_cache
//
// The entries of mods.json in `folder`; none when the file is absent. A file
// that cannot be read or parsed is reported ("Error reading cached response
// file: " / "Error parsing cached response file: ") and the scan starts from
// an empty cache, which rewrites it.
CachedModDescriptions load_cache(const std::filesystem::path& folder);

// save_cache
//
// Replaces mods.json in `folder` with the cache as compact JSON, atomically.
support::Result<void> save_cache(const std::filesystem::path& folder,
                                 const CachedModDescriptions& cache);

} // namespace mods

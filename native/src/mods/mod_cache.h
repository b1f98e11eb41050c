#pragma once

#include "mods/mod_records.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace mods {

// LoadedCache
//
// The entries of mods.json and the bytes they were read from, so that a scan
// that would write the same bytes leaves the file alone.
struct LoadedCache {
    CachedModDescriptions descriptions;
    std::string text; // empty when the file is absent or unusable
    // the text is exactly what writing `descriptions` back gives, so a scan
    // that changes no entry need not write it to compare
    bool as_written = false;
};

// load_cache
//
// The entries of mods.json in `folder`; none when the file is absent. A file
// that cannot be read or parsed is reported ("Error reading cached response
// file: " / "Error parsing cached response file: ") and the scan starts from
// an empty cache, which rewrites it.
LoadedCache load_cache(const std::filesystem::path& folder);

// save_cache
//
// Replaces mods.json in `folder` with `text`, the cache as compact JSON,
// atomically; when the file was loaded holding exactly these bytes
// (`loaded`), it is not written at all.
support::Result<void> save_cache(const std::filesystem::path& folder, std::string_view text,
                                 std::string_view loaded);

} // namespace mods

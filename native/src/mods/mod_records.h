#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

using support::Json;

// SimplifiedModDesc
//
// One mod as the scan answers it and as the cache keeps it.
struct SimplifiedModDesc {
    std::string filename; // the archive's file name
    std::string version;
    std::string modName; // the file name without any ".zip"
    Json titles;         // the `title` member of the converted modDesc.xml
    Json description;    // its `description` member
};

// CachedModDesc
//
// One cache entry: the mod as answered when the entry was made, the file name
// it is looked up by, and the archive's modification stamp then.
struct CachedModDesc {
    SimplifiedModDesc mods;
    std::string filename;
    std::uint32_t modifiedAt = 0;
};

// CachedModDescriptions
//
// The whole cache, entries in file order.
struct CachedModDescriptions {
    std::vector<CachedModDesc> mods;
};

// to_json
//
// The cache as an object with its fields in declared order, its texts and
// values moved into it.
Json to_json(CachedModDescriptions&& cache);

// read_cache
//
// Reads the cache from JSON text strictly: each record from an object (exact
// names, others skipped, none twice, none missing) or from an array of its
// field values; the error names what is wrong and, for bad JSON, where.
// `as_written`, when given, tells whether the text is exactly what writing
// the cache back gives.
support::Result<CachedModDescriptions> read_cache(std::string_view text,
                                                  bool* as_written = nullptr);

} // namespace mods

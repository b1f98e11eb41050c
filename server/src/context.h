#pragma once

#include "blob_store.h"
#include "catalog.h"
#include "cors.h"

#include <cstdint>

namespace sync_server {

// Limits
//
// The largest archive accepted of each kind, in bytes.
struct Limits {
    std::uint64_t max_savegame_size = 0;
    std::uint64_t max_mod_size = 0;
};

// Context
//
// What every handler works with: the index, the archive bytes, the size
// limits and the CORS rules.
struct Context {
    Catalog& catalog;
    BlobStore& blobs;
    Limits limits;
    Cors cors;
};

} // namespace sync_server

#pragma once

#include "blob_store.h"
#include "catalog.h"
#include "client_address.h"
#include "code_checks.h"
#include "cors.h"
#include "throttle.h"

#include <cstdint>

namespace sync_server {

// Limits
//
// The largest archive accepted of each kind, and the most a team may store
// of both together, in bytes.
struct Limits {
    std::uint64_t max_savegame_size = 0;
    std::uint64_t max_mod_size = 0;
    std::uint64_t team_quota = 0;
};

// Context
//
// What every handler works with: the index, the archive bytes, the size
// limits, the CORS rules, who a request comes from, the throttled code checks
// and the limit on team creations per client address.
struct Context {
    Catalog& catalog;
    BlobStore& blobs;
    Limits limits;
    Cors cors;
    ClientAddresses clients;
    CodeChecks& codes;
    WindowLimit& team_creations;
};

} // namespace sync_server

#pragma once

#include "appconfig/assets.h"

// The tables that croplink-embed-assets generates.
namespace appconfig::detail {

extern const Asset embedded_assets[];
extern const std::size_t embedded_asset_count;
extern const CspHash embedded_script_hashes[];
extern const std::size_t embedded_script_hash_count;

} // namespace appconfig::detail

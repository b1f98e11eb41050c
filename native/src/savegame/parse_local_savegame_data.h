#pragma once

#include "app/app_handle.h"

#include <string_view>

namespace savegame {

// parse_local_savegame_data
//
// Reads the savegame folder `savegame_path` (resolved against Documents):
// careerSavegame.xml into the career record, with `farms` taken from
// farms.xml, and answers the record as JSON. Any failure is logged (and
// reported, for the "Error" ones) and answered as null.
app::Json parse_local_savegame_data(const app::AppHandle& app, std::string_view savegame_path);

} // namespace savegame

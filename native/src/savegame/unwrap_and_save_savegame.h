#pragma once

#include "app/app_handle.h"

#include <cstdint>
#include <span>
#include <string_view>

// Unpacking a downloaded savegame archive into a savegame folder.
namespace savegame {

// unwrap_and_save_savegame
//
// Writes the entries of the archive `data` into the folder `dir` (below
// Documents, or absolute). Every entry is first unpacked and checked into a
// staging folder beside the target; only when all succeeded are the files
// moved in, replacing files of the same names and leaving others in place.
// Entries without a safe enclosed name are skipped. Answers true, or null
// after reporting, with the target as it was.
app::Json unwrap_and_save_savegame(const app::AppHandle& app, std::span<const std::uint8_t> data,
                                   std::string_view dir);

} // namespace savegame

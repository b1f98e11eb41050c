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
// staging folder beside the target, which then gets the target's other files
// and takes its place in one step: files of the same names are replaced,
// others kept. Entries without a safe enclosed name are skipped. Archives that
// claim more than 16 GiB, or more than 256 times their size (above 64 MiB),
// are refused. Answers true, or null after reporting, with the target as it was.
app::Json unwrap_and_save_savegame(const app::AppHandle& app, std::span<const std::uint8_t> data,
                                   std::string_view dir);

// unwrap_and_save_savegame (streamed)
//
// The same for an archive that is still arriving: it is written as it arrives
// into a scratch file on the target's file system, which no outcome leaves
// behind, and unpacked from there, so that it is never held in memory. A
// stream that fails is reported ("the archive stopped arriving: " and its
// reason) and nothing is written.
app::Json unwrap_and_save_savegame(const app::AppHandle& app, support::ByteStream data,
                                   std::string_view dir);

} // namespace savegame

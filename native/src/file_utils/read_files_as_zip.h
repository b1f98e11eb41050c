#pragma once

#include "app/app_handle.h"
#include "common/result/result.h"

#include <filesystem>
#include <string>
#include <string_view>

// Packing a savegame folder into the ZIP archive the front end uploads.
namespace file_utils {

// packing_threads
//
// How many threads a packing compresses on: one a core, up to 16.
unsigned packing_threads();

// create_zip_archive
//
// Packs every file below `source` (links to files followed, links into
// folders not) into a new archive at `archive`, in walk order, one Zstandard
// entry per file named by its path relative to `source`, compressing on
// `threads` threads (the archive is the same for any number). Answers the
// archive's path as text. A failed walk, file read (a file that keeps changing
// while it is read included), entry or finish fails the call and leaves no
// archive at `archive`: it is written under a temporary name and renamed when
// complete.
support::Result<std::string> create_zip_archive(const std::filesystem::path& source,
                                                const std::filesystem::path& archive,
                                                unsigned threads = packing_threads());

// read_files_as_zip
//
// Packs the savegame folder `filename` of the game data folder `path` (below
// Documents, or absolute) into "<filename>.zip" in the app's local data
// folder. Answers the archive's path as a JSON text, or null after reporting.
app::Json read_files_as_zip(const app::AppHandle& app, std::string_view path,
                            std::string_view filename);

} // namespace file_utils

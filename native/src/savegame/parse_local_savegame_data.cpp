#include "savegame/parse_local_savegame_data.h"

#include "app/report.h"
#include "common/log/log.h"
#include "savegame_structs/career_savegame.h"

#include <filesystem>
#include <optional>
#include <string>

namespace savegame {
namespace {

namespace fs = std::filesystem;
using app::target_savegame;

// Whether the path's metadata can be read at all.
bool found(const fs::path& path) {
    std::error_code ec;
    return fs::status(path, ec).type() != fs::file_type::not_found && !ec;
}

// One of the two files of a savegame folder and the texts of its steps.
struct SavegameFile {
    const char* name;
    std::string_view missing;
    std::string_view not_opened;
    std::string_view opened;
    std::string_view not_read;
};

constexpr SavegameFile career_file{"careerSavegame.xml", "career_path does not exist: ",
                                   "Error opening career file: ", "career_file",
                                   "Error parsing career file: "};
constexpr SavegameFile farms_file{
    "farms.xml", "farms_path does not exist: ", "Error opening farms file: ", "farms_file",
    "Error parsing farms file: "};

// Finds, opens and reads one file of the folder; a failure is reported here.
template <typename R>
std::optional<R> read_savegame_file(const fs::path& folder, const SavegameFile& file,
                                    support::Result<R> (*read)(savegame_structs::FileHandle)) {
    fs::path path = folder / file.name;
    if (!found(path)) {
        app::report_missing(target_savegame, file.missing, path);
        return std::nullopt;
    }
    auto opened = savegame_structs::open_for_reading(path);
    if (!opened) {
        app::report(target_savegame, file.not_opened, opened.error());
        return std::nullopt;
    }
    support::log::info(target_savegame, file.opened);
    auto record = read(std::move(opened).value());
    if (!record) {
        app::report(target_savegame, file.not_read, record.error());
        return std::nullopt;
    }
    return std::move(record).value();
}

} // namespace

app::Json parse_local_savegame_data(const app::AppHandle& app, std::string_view savegame_path) {
    support::log::info(target_savegame, "parse_local_savegame_data " + std::string(savegame_path));
    auto folder = app.resolve(savegame_path, app::BaseDirectory::Document);
    if (!folder) {
        app::report(target_savegame, "Error creating savegame path: ", folder.error());
        return nullptr;
    }
    if (!found(*folder)) {
        app::report_missing(target_savegame, "savegame_path does not exist: ", *folder);
        return nullptr;
    }
    auto career = read_savegame_file(*folder, career_file, &savegame_structs::read_career_savegame);
    if (!career) {
        return nullptr;
    }
    auto farms = read_savegame_file(*folder, farms_file, &savegame_structs::read_farms_xml);
    if (!farms) {
        return nullptr;
    }
    career->farms = std::move(farms).value();
    support::log::info(target_savegame, "done_parsing_local_savegame_data");
    return savegame_structs::career_savegame_to_json(std::move(career).value());
}

} // namespace savegame

#include "commands/app_commands.h"

#include "commands/get_version_number.h"
#include "file_utils/convert_xml_to_json.h"
#include "file_utils/get_folder_content.h"
#include "file_utils/load_config.h"
#include "file_utils/read_files_as_zip.h"
#include "file_utils/save_config.h"
#include "game/game_process.h"
#include "mods/read_mod_desc_files.h"
#include "savegame/parse_local_savegame_data.h"
#include "savegame/unwrap_and_save_savegame.h"

namespace commands {
namespace {

using dispatch::Args;
using dispatch::Json;
using dispatch::Runs;

// The body of a command that takes no arguments and answers null.
template <typename Command> auto answering_null(Command command) {
    return [command](const app::AppHandle& app, Args&) {
        command(app);
        return Json(nullptr);
    };
}

} // namespace

std::vector<dispatch::CommandSpec> app_commands() {
    constexpr auto text = dispatch::ArgType::Text;
    constexpr auto stream = dispatch::ArgType::Stream;
    return {
        {"get_version_number",
         {},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args&) { return Json(get_version_number(app)); }},
        {"watch_farming_simulator_25",
         {},
         Runs::OnWorkers,
         answering_null([](const app::AppHandle& app) {
             game::watch_farming_simulator_25(app, game::watch_interval);
         })},
        {"start_farming_simulator_25",
         {},
         Runs::OnWorkers,
         answering_null(game::start_farming_simulator_25)},
        {"parse_local_savegame_data",
         {{"savegamePath", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             return savegame::parse_local_savegame_data(app, args.take_text("savegamePath"));
         }},
        {"load_config",
         {{"gameDataDirectory", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             return file_utils::load_config(app, args.take_text("gameDataDirectory"));
         }},
        {"save_config",
         {{"config", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             return file_utils::save_config(app, args.take_text("config"));
         }},
        {"get_folder_content",
         {{"dir", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             return file_utils::get_folder_content(app, args.take_text("dir"));
         }},
        {"convert_xml_to_json",
         {{"xml", text}},
         Runs::Synchronously,
         [](const app::AppHandle&, Args& args) {
             return file_utils::convert_xml_to_json(args.take_text("xml"));
         }},
        {"read_mod_desc_files",
         {},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args&) { return mods::read_mod_desc_files(app); }},
        {"read_files_as_zip",
         {{"path", text}, {"filename", text}},
         Runs::OnWorkers,
         [](const app::AppHandle& app, Args& args) {
             return file_utils::read_files_as_zip(app, args.take_text("path"),
                                                  args.take_text("filename"));
         }},
        {"unwrap_and_save_savegame",
         {{"data", stream}, {"dir", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             // A raw body is unpacked as it arrives, never held whole; a JSON
             // number array is read in place where the call put it.
             dispatch::Payload data = args.take_payload("data");
             std::string dir = args.take_text("dir");
             if (auto* arriving = std::get_if<dispatch::ByteStream>(&data)) {
                 return savegame::unwrap_and_save_savegame(app, std::move(*arriving), dir);
             }
             return savegame::unwrap_and_save_savegame(app, std::get<dispatch::Bytes>(data), dir);
         }},
    };
}

} // namespace commands

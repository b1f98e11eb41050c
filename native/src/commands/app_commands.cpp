#include "commands/app_commands.h"

#include "commands/get_version_number.h"
#include "file_utils/config_file.h"
#include "file_utils/convert_xml_to_json.h"
#include "file_utils/get_folder_content.h"
#include "file_utils/read_files_as_zip.h"
#include "game/game_process.h"
#include "mods/read_mod_desc_files.h"
#include "savegame/parse_local_savegame_data.h"
#include "savegame/unwrap_and_save_savegame.h"

namespace lib {
namespace {

// The body of a command that takes only the handle and answers null.
template <typename Command> auto answering_null(Command command) {
    return [command](const app::AppHandle& app, Args&) {
        command(app);
        return Json(nullptr);
    };
}

} // namespace

std::vector<CommandSpec> app_commands() {
    constexpr auto handle = ArgType::Handle;
    constexpr auto text = ArgType::Text;
    constexpr auto bytes = ArgType::Bytes;
    return {
        {"get_version_number", {{"app", handle}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args&) { return Json(get_version_number(app)); }},
        {"watch_farming_simulator_25", {{"app", handle}}, Runs::OnWorkers,
         answering_null([](const app::AppHandle& app) { watch_farming_simulator_25(app, watch_interval); })},
        {"start_farming_simulator_25", {{"app", handle}}, Runs::OnWorkers,
         answering_null(start_farming_simulator_25)},
        {"parse_local_savegame_data", {{"app", handle}, {"savegamePath", text}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             return savegame::parse_local_savegame_data(app, args.take_text(1));
         }},
        {"load_config", {{"appHandle", handle}, {"gameDataDirectory", text}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args& a) { return file_utils::load_config(app, a.take_text(1)); }},
        {"save_config", {{"appHandle", handle}, {"config", text}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args& a) { return file_utils::save_config(app, a.take_text(1)); }},
        {"get_folder_content", {{"app", handle}, {"dir", text}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args& a) { return file_utils::get_folder_content(app, a.take_text(1)); }},
        {"convert_xml_to_json", {{"xml", text}}, Runs::Synchronously,
         [](const app::AppHandle&, Args& a) { return file_utils::convert_xml_to_json(a.take_text(0)); }},
        {"read_mod_desc_files", {{"appHandle", handle}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args&) { return mods::read_mod_desc_files(app); }},
        {"read_files_as_zip", {{"app", handle}, {"path", text}, {"filename", text}}, Runs::OnWorkers,
         [](const app::AppHandle& app, Args& args) {
             return file_utils::read_files_as_zip(app, args.take_text(1), args.take_text(2));
         }},
        {"unwrap_and_save_savegame", {{"app", handle}, {"data", bytes}, {"dir", text}},
         Runs::Synchronously,
         [](const app::AppHandle& app, Args& args) {
             // The archive stays where the call put it: read in place, never copied.
             Bytes data = args.take_bytes(1);
             return savegame::unwrap_and_save_savegame(app, data, args.take_text(2));
         }},
    };
}

} // namespace lib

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

namespace commands {
namespace {

// The body of a command that takes only the handle and answers null.
template <typename Command> auto answering_null(Command command) {
    return [command](const app::AppHandle& app, dispatch::Args&) {
        command(app);
        return dispatch::Json(nullptr);
    };
}

} // namespace

std::vector<dispatch::CommandSpec> app_commands() {
    constexpr auto handle = dispatch::ArgType::Handle;
    constexpr auto text = dispatch::ArgType::Text;
    constexpr auto bytes = dispatch::ArgType::Bytes;
    return {
        {"get_version_number", {{"app", handle}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args&) { return dispatch::Json(get_version_number(app)); }},
        {"watch_farming_simulator_25", {{"app", handle}}, dispatch::Runs::OnWorkers,
         answering_null([](const app::AppHandle& app) { game::watch_farming_simulator_25(app, game::watch_interval); })},
        {"start_farming_simulator_25", {{"app", handle}}, dispatch::Runs::OnWorkers,
         answering_null(game::start_farming_simulator_25)},
        {"parse_local_savegame_data", {{"app", handle}, {"savegamePath", text}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args& args) {
             return savegame::parse_local_savegame_data(app, args.take_text(1));
         }},
        {"load_config", {{"appHandle", handle}, {"gameDataDirectory", text}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args& a) { return file_utils::load_config(app, a.take_text(1)); }},
        {"save_config", {{"appHandle", handle}, {"config", text}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args& a) { return file_utils::save_config(app, a.take_text(1)); }},
        {"get_folder_content", {{"app", handle}, {"dir", text}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args& a) { return file_utils::get_folder_content(app, a.take_text(1)); }},
        {"convert_xml_to_json", {{"xml", text}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle&, dispatch::Args& a) { return file_utils::convert_xml_to_json(a.take_text(0)); }},
        {"read_mod_desc_files", {{"appHandle", handle}}, dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args&) { return mods::read_mod_desc_files(app); }},
        {"read_files_as_zip", {{"app", handle}, {"path", text}, {"filename", text}}, dispatch::Runs::OnWorkers,
         [](const app::AppHandle& app, dispatch::Args& args) {
             return file_utils::read_files_as_zip(app, args.take_text(1), args.take_text(2));
         }},
        {"unwrap_and_save_savegame", {{"app", handle}, {"data", bytes}, {"dir", text}},
         dispatch::Runs::Synchronously,
         [](const app::AppHandle& app, dispatch::Args& args) {
             // The archive stays where the call put it: read in place, never copied.
             dispatch::Bytes data = args.take_bytes(1);
             return savegame::unwrap_and_save_savegame(app, data, args.take_text(2));
         }},
    };
}

} // namespace commands

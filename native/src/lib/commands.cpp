/*
 * Builds the command table, in which each entry pairs a name and argument list with its handler.
 */
#include "lib/commands.h"

#include "lib/version.h"

namespace lib {

std::vector<CommandSpec> app_commands() {
    constexpr auto handle = ArgType::Handle;
    return {
        {"get_version_number", {{"app", handle}}, Runs::Synchronously,
         [](const app::AppHandle& app, Args&) { return Json(get_version_number(app)); }},
    };
}

} // namespace lib

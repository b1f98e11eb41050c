/*
 * Reads the stored settings and answers them as JSON, falling back to defaults at the first step
 * that fails. The file's text is parsed into settings and written out as JSON again, so the caller
 * gets what read_config made of it, not the raw text.
 */
#include "file_utils/load_config.h"

#include "app/report.h"
#include "common/log/log.h"
#include "config/config.h"
#include "file_utils/config_path.h"
#include "support/files/whole_file.h"

namespace file_utils {

app::Json load_config(const app::AppHandle& app, std::string gameDataDirectory) {
    support::log::info(app::target_file_utils, "start_loading_config");
    // Made first because the returns below need it; gameDataDirectory is moved away here and must
    // not be read afterwards.
    auto fallback = config::to_json(config::default_config(std::move(gameDataDirectory)));
    auto path = app.resolve(config_file_name, app::BaseDirectory::Config);
    if (!path) {
        app::report(app::target_file_utils, config_path_error, path.error());
        return fallback;
    }
    std::error_code ec;
    auto status = std::filesystem::status(*path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        support::log::info(app::target_file_utils,
                           "config_path_does_not_exist " + app::quoted(*path));
        return fallback;
    }
    // The file can still vanish or be unreadable after the status check, so this failure is
    // handled separately and reported.
    auto text = support::files::read_text(*path);
    if (!text) {
        app::report(app::target_file_utils, "Error reading config file: ", text.error());
        return fallback;
    }
    support::log::info(app::target_file_utils, "config_file_read");
    auto settings = config::read_config(*text);
    if (!settings) {
        app::report(app::target_file_utils, "Error parsing config file: ", settings.error());
        return fallback;
    }
    support::log::info(app::target_file_utils, "config_file_parsed");
    return config::to_json(*settings);
}

} // namespace file_utils

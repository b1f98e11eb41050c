/*
 * Loads and saves the settings kept in config.json under the Config base folder. Loading goes from
 * path to file status to text to parsed settings, and a failure on the way ends it with the
 * default settings. Saving passes the caller's text on unparsed, so nothing here checks its form
 * until load_config parses it.
 */
#include "file_utils/config_file.h"

#include "app/report.h"
#include "common/log/log.h"
#include "config/config.h"
#include "support/files/whole_file.h"

namespace file_utils {
namespace {

constexpr std::string_view config_file_name = "config.json";
constexpr std::string_view path_error = "Error creating config path: ";

} // namespace

app::Json load_config(const app::AppHandle& app, std::string gameDataDirectory) {
    support::log::info(app::target_file_utils, "start_loading_config");
    // Built before anything can fail, because the early returns below all answer with it; the
    // directory is moved from here on.
    auto fallback = config::to_json(config::default_config(std::move(gameDataDirectory)));
    auto path = app.resolve(config_file_name, app::BaseDirectory::Config);
    if (!path) {
        app::report(app::target_file_utils, path_error, path.error());
        return fallback;
    }
    std::error_code ec;
    auto status = std::filesystem::status(*path, ec);
    // A missing file is logged but not reported, as the defaults are a normal answer then; a
    // failed status call is treated the same.
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        support::log::info(app::target_file_utils,
                           "config_path_does_not_exist " + app::quoted(*path));
        return fallback;
    }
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

// Answers null on success and on failure alike, so a failure shows only in the report.
app::Json save_config(const app::AppHandle& app, std::string_view text) {
    support::log::info(app::target_file_utils, "save_config");
    auto path = app.resolve(config_file_name, app::BaseDirectory::Config);
    if (!path) {
        app::report(app::target_file_utils, path_error, path.error());
        return nullptr;
    }
    if (auto written = support::files::write_atomically(*path, text); !written) {
        app::report(app::target_file_utils, "Error writing config file: ", written.error());
    }
    return nullptr;
}

} // namespace file_utils

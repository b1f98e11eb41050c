#include "file_utils/save_config.h"

#include "app/report.h"
#include "common/log/log.h"
#include "file_utils/config_path.h"
#include "support/files/private_folders.h"
#include "support/files/whole_file.h"

namespace file_utils {

app::Json save_config(const app::AppHandle& app, std::string_view text) {
    support::log::info(app::target_file_utils, "save_config");
    auto path = app.resolve(config_file_name, app::BaseDirectory::Config);
    if (!path) {
        app::report(app::target_file_utils, config_path_error, path.error());
        return nullptr;
    }
    // A fresh account may have no ~/.config yet; a save killed before its
    // rename left a temporary file that nothing else would ever remove.
    auto written = support::files::create_private_folders(path->parent_path());
    if (written) {
        support::files::remove_stale_temporaries(*path);
        written = support::files::write_atomically(*path, text);
    }
    if (!written) {
        app::report(app::target_file_utils, "Error writing config file: ", written.error());
    }
    return nullptr;
}

} // namespace file_utils

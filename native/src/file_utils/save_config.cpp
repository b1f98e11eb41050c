#include "file_utils/save_config.h"

#include "app/report.h"
#include "common/log/log.h"
#include "file_utils/config_path.h"
#include "support/files/whole_file.h"

namespace file_utils {

app::Json save_config(const app::AppHandle& app, std::string_view text) {
    support::log::info(app::target_file_utils, "save_config");
    auto path = app.resolve(config_file_name, app::BaseDirectory::Config);
    if (!path) {
        app::report(app::target_file_utils, config_path_error, path.error());
        return nullptr;
    }
    if (auto written = support::files::write_atomically(*path, text); !written) {
        app::report(app::target_file_utils, "Error writing config file: ", written.error());
    }
    return nullptr;
}

} // namespace file_utils

#include "app/logging.h"

#include "common/log/log.h"

#include <appconfig/identity.h>

namespace app {

support::Result<void> init_logging(const app::AppHandle& app) {
    auto folder = app.resolve("logs", app::BaseDirectory::AppLocalData);
    if (!folder) {
        return support::fail(folder.error());
    }
    support::log::Settings settings;
    settings.folder = *folder;
    settings.file_name = std::string(appconfig::product_name) + ".log";
    settings.max_start_size = 50'000;
    return support::log::init(settings);
}

} // namespace app

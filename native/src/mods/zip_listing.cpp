#include "mods/zip_listing.h"

#include "app/report.h"
#include "common/log/log.h"
#include "common/text/utf8.h"
#include "support/files/path_text.h"

namespace mods {

std::vector<std::filesystem::path> get_zip_file_paths(const std::filesystem::path& folder) {
    support::log::info(app::target_file_utils, "get_zip_file_paths " + app::quoted(folder));
    std::vector<std::filesystem::path> archives;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return archives;
    }
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) {
        app::report(app::target_file_utils, "Error reading directory: ", ec.message());
        return archives;
    }
    for (; entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        if (ec) {
            app::report(app::target_file_utils, "Error reading entry: ", ec.message());
            break;
        }
        const auto& path = entries->path();
        std::error_code type_error;
        if (!entries->is_regular_file(type_error) || path.extension() != ".zip") {
            continue;
        }
        // the scan needs each name as text
        if (!support::text::is_valid_utf8(support::files::path_text(path.filename()))) {
            app::report(app::target_file_utils, "Error reading entry: ",
                        "file name is not valid UTF-8: " + app::quoted(path));
            continue;
        }
        archives.push_back(path);
    }
    return archives;
}

} // namespace mods

#include "mods/zip_listing.h"

#include "app/report.h"
#include "common/log/log.h"
#include "common/text/utf8.h"
#include "support/files/path_text.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace mods {
namespace {

// The scan needs each name as text: an archive whose name is not UTF-8 is
// reported and passed over.
bool named_as_text(std::string_view name, const std::filesystem::path& path) {
    if (!support::text::is_valid_utf8(name)) {
        app::report(app::target_file_utils,
                    "Error reading entry: ", "file name is not valid UTF-8: " + app::quoted(path));
        return false;
    }
    return true;
}

} // namespace

std::vector<std::filesystem::path> get_zip_file_paths(const std::filesystem::path& folder) {
    support::log::info(app::target_file_utils, "get_zip_file_paths " + app::quoted(folder));
    std::vector<std::filesystem::path> archives;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return archives;
    }
#ifdef _WIN32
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
        if (named_as_text(support::files::path_text(path.filename()), path)) {
            archives.push_back(path);
        }
    }
#else
    // Read directly rather than through std::filesystem, whose entries each
    // build the whole path part by part: a mods folder holds thousands.
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        app::report(app::target_file_utils, "Error reading directory: ",
                    std::error_code(errno, std::generic_category()).message());
        return archives;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(entries);
        if (entry == nullptr) {
            if (errno != 0) {
                app::report(app::target_file_utils, "Error reading entry: ",
                            std::error_code(errno, std::generic_category()).message());
            }
            break;
        }
        // the extension, the text after the last dot, is exactly "zip"; a
        // name that only begins with its dot has none
        std::string_view name = entry->d_name;
        if (name.size() <= 4 || !name.ends_with(".zip")) {
            continue;
        }
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // a link counts as what it leads to
            struct stat status;
            file = ::fstatat(::dirfd(entries), entry->d_name, &status, 0) == 0 &&
                   S_ISREG(status.st_mode);
        }
        if (!file) {
            continue;
        }
        auto path = folder / name;
        if (named_as_text(name, path)) {
            archives.push_back(std::move(path));
        }
    }
    ::closedir(entries);
#endif
    return archives;
}

} // namespace mods

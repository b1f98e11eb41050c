/*
 * Lists savegame folders by putting one test first to the requested folder, then to its direct
 * entries. A path passes when it is itself a directory and its last component matches a pattern
 * compiled once and shared by later calls.
 */
#include "file_utils/get_folder_content.h"

#include "app/report.h"
#include "common/log/log.h"
#include "common/text/utf8.h"
#include "support/files/path_text.h"

// Must stand before the include: pcre2.h reads it to map the unsuffixed names to the 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <memory>
#include <pcre2.h>

namespace file_utils {
namespace {

using Pattern = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;

// Any decimal digit of Unicode counts, so the pattern needs Unicode
// properties, which std::regex lacks.
const pcre2_code* savegame_pattern() {
    static const Pattern pattern = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // Only the start is anchored and case counts: "savegame1" and "savegame12_old" match,
        // "savegame" and "Savegame1" do not.
        return Pattern(pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^savegame\\d"),
                                     PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &error, &offset,
                                     nullptr),
                       pcre2_code_free);
    }();
    return pattern.get();
}

bool is_savegame_name(const std::string& name) {
    // a name that is not text cannot match; it is passed over like an
    // unreadable entry
    if (!support::text::is_valid_utf8(name)) {
        return false;
    }
    // Matching writes into this block, so it is made per call, while the compiled pattern is only
    // read.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(savegame_pattern(), nullptr), pcre2_match_data_free);
    // A match gives 1 here, as the pattern has no groups; no match and errors are negative and
    // count as false.
    return pcre2_match(savegame_pattern(), reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(),
                       0, 0, match.get(), nullptr) >= 0;
}

// The last component, also when the path ends in a separator.
std::string last_component(const std::filesystem::path& path) {
    auto name = path.filename();
    // For "a/savegame1/" filename() is empty, and the parent path "a/savegame1" yields
    // "savegame1".
    if (name.empty()) {
        name = path.parent_path().filename();
    }
    return support::files::path_text(name);
}

bool is_real_folder(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is no directory here; a failed
    // lookup gives false too.
    return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

} // namespace

app::Json get_folder_content(const app::AppHandle& app, std::string_view dir) {
    support::log::info(app::target_file_utils, "get_folder_content " + std::string(dir));
    auto resolved = app.resolve(dir, app::BaseDirectory::Document);
    if (!resolved) {
        app::report(app::target_file_utils, "Error resolving path: ", resolved.error());
        return nullptr;
    }
    const auto& root = *resolved;
    std::error_code ec;
    if (std::filesystem::status(root, ec).type() == std::filesystem::file_type::not_found || ec) {
        app::report_missing(app::target_file_utils, "Path does not exist: ", root);
        return nullptr;
    }
    app::Json names = app::Json::array();
    auto keep = [&](const std::filesystem::path& path) {
        auto name = last_component(path);
        if (is_real_folder(path) && is_savegame_name(name)) {
            names.push_back(std::move(name));
        }
    };
    keep(root);
    // A root that is a plain file gets this far and fails to open, which answers an empty array,
    // not null. An error while listing ends the loop and keeps the names found so far.
    std::filesystem::directory_iterator entries(root, ec);
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        keep(entries->path());
    }
    support::log::info(app::target_file_utils,
                       "get_folder_content " + std::to_string(names.size()));
    return names;
}

} // namespace file_utils

#include "mods/read_mod_desc_files.h"

#include "app/report.h"
#include "common/log/log.h"
#include "file_utils/convert_xml_to_json.h"
#include "mods/mod_cache.h"
#include "mods/modification_stamp.h"
#include "mods/read_file_in_zip.h"
#include "mods/zip_listing.h"
#include "support/files/path_text.h"

#include <algorithm>
#include <unordered_map>

namespace mods {
namespace {

constexpr std::string_view target = app::target_mods;
constexpr std::string_view mod_name_prefix = "FS25_";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The member `name` of the converted value's `modDesc` object, if both exist.
const Json* mod_desc_member(const Json& converted, const char* name) {
    if (!converted.is_object() || !converted.contains("modDesc")) {
        return nullptr;
    }
    const Json& mod_desc = converted["modDesc"];
    if (!mod_desc.is_object() || !mod_desc.contains(name)) {
        return nullptr;
    }
    return &mod_desc[name];
}

// The record of an FS25_ archive from its converted modDesc.xml, or nothing
// after reporting what it lacks.
std::optional<SimplifiedModDesc> describe_mod(const std::string& filename, const Json& converted) {
    const Json* titles = mod_desc_member(converted, "title");
    if (titles == nullptr) {
        app::report(target, "Error: title not found in modDesc", "");
        return std::nullopt;
    }
    const Json* description = mod_desc_member(converted, "description");
    if (description == nullptr) {
        app::report(target, "Error: description not found in modDesc", "");
        return std::nullopt;
    }
    const Json* version = mod_desc_member(converted, "version");
    if (version == nullptr) {
        app::report(target, "Error: version not found in modDesc", "");
        return std::nullopt;
    }
    if (!version->is_array() || version->empty()) {
        app::report(target, "Error: version is not an array", "");
        return std::nullopt;
    }
    std::string version_text = version->front().dump();
    std::erase(version_text, '"');
    return SimplifiedModDesc{filename, std::move(version_text), replace_all(filename, ".zip", ""),
                             *titles, *description};
}

} // namespace

support::Result<app::Json> parse_mod_desc_files(const std::filesystem::path& folder) {
    support::log::info(target, "parse_mod_desc_files " + app::quoted(folder));
    CachedModDescriptions cache = load_cache(folder);
    auto archives = get_zip_file_paths(folder);
    support::log::print("Found " + std::to_string(archives.size()) + " files");
    support::log::print("Cached mods: " + std::to_string(cache.mods.size()));

    // the first entry of each file name, so a large cache is not searched per archive
    std::unordered_map<std::string, std::size_t> first_entry;
    for (std::size_t i = 0; i < cache.mods.size(); ++i) {
        first_entry.try_emplace(cache.mods[i].filename, i);
    }
    app::Json answer = app::Json::array();
    for (const auto& archive : archives) {
        std::string filename = support::files::path_text(archive.filename());
        auto found = first_entry.find(filename);
        CachedModDesc* cached = found == first_entry.end() ? nullptr : &cache.mods[found->second];
        auto stamp = modification_stamp(archive);
        if (!stamp) {
            // gone or unreadable since the listing
            app::report(app::target_file_utils, "Error reading entry: ", stamp.error());
            continue;
        }
        if (cached != nullptr && cached->modifiedAt == *stamp) {
            answer.push_back(to_json(cached->mods));
            support::log::print("Using cached mod: " + cached->filename);
            continue;
        }
        auto text = read_file_in_zip(archive, "modDesc.xml");
        if (!text || text->empty()) {
            continue;
        }
        // references the file writes reach the converter as literal text
        auto converted =
            file_utils::convert_xml_to_json(replace_all(std::move(*text), "&", "&amp;"));
        if (!filename.starts_with(mod_name_prefix)) {
            continue;
        }
        auto mod = describe_mod(filename, converted);
        if (!mod) {
            continue;
        }
        answer.push_back(to_json(*mod));
        CachedModDesc entry{*mod, filename, *stamp};
        if (cached != nullptr) {
            *cached = std::move(entry);
        } else {
            cache.mods.push_back(std::move(entry));
            first_entry.try_emplace(filename, cache.mods.size() - 1);
        }
    }
    if (auto saved = save_cache(folder, cache); !saved) {
        return support::fail("Error writing cached response file: " + saved.error());
    }
    return answer;
}

app::Json read_mod_desc_files(const app::AppHandle& app) {
    support::log::info(target, "read_mod_desc_files");
    auto folder = app.resolve("My Games/FarmingSimulator2025/mods", app::BaseDirectory::Document);
    if (!folder) {
        app::report(target, "Error creating zip archive: ", folder.error());
        return nullptr;
    }
    std::error_code ec;
    auto status = std::filesystem::status(*folder, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        app::report_missing(target, "DocPath to be read does not exist: ", *folder);
        return nullptr;
    }
    // A failed scan is reported as what happened; the scan's only failure is
    // a cache file it cannot write.
    auto answer = parse_mod_desc_files(*folder);
    if (!answer) {
        app::report(target, answer.error(), "");
        return nullptr;
    }
    return std::move(*answer);
}

} // namespace mods

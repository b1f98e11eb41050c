#include "mods/read_mod_desc_files.h"

#include "app/report.h"
#include "common/log/log.h"
#include "file_utils/convert_xml_to_json.h"
#include "mods/mod_cache.h"
#include "mods/modification_stamp.h"
#include "mods/read_file_in_zip.h"
#include "mods/zip_listing.h"
#include "support/files/path_text.h"
#include "support/json/write_compact.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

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
Json* mod_desc_member(Json& converted, const char* name) {
    if (!converted.is_object() || !converted.contains("modDesc")) {
        return nullptr;
    }
    Json& mod_desc = converted["modDesc"];
    if (!mod_desc.is_object() || !mod_desc.contains(name)) {
        return nullptr;
    }
    return &mod_desc[name];
}

// The record of an FS25_ archive from its converted modDesc.xml, or nothing
// after reporting what it lacks; the texts are moved out of `converted`.
std::optional<SimplifiedModDesc> describe_mod(const std::string& filename, Json& converted) {
    Json* titles = mod_desc_member(converted, "title");
    if (titles == nullptr) {
        app::report(target, "Error: title not found in modDesc", "");
        return std::nullopt;
    }
    Json* description = mod_desc_member(converted, "description");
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
                             std::move(*titles), std::move(*description)};
}

// CachedLines
//
// The "Using cached mod: " lines of consecutive cache hits, printed as one
// block: one write to standard output instead of one per archive.
class CachedLines {
  public:
    void add(std::string_view filename) {
        if (!block_.empty()) {
            block_ += '\n';
        }
        block_ += "Using cached mod: ";
        block_ += filename;
    }
    // Prints the lines so far; due before anything else is written.
    void print() {
        if (!block_.empty()) {
            support::log::print(block_);
            block_.clear();
        }
    }

  private:
    std::string block_;
};

} // namespace

support::Result<app::Json> parse_mod_desc_files(const std::filesystem::path& folder) {
    support::log::info(target, "parse_mod_desc_files " + app::quoted(folder));
    auto [cache, loaded_text, loaded_as_written] = load_cache(folder);
    auto archives = get_zip_file_paths(folder);
    support::log::print("Found " + std::to_string(archives.size()) + " files");
    support::log::print("Cached mods: " + std::to_string(cache.mods.size()));

    // the first entry of each file name, so a large cache is not searched per
    // archive; the names stay put, as entries are only appended within the
    // room reserved here and a changed entry keeps its name
    cache.mods.reserve(cache.mods.size() + archives.size());
    std::unordered_map<std::string_view, std::size_t> first_entry;
    first_entry.reserve(cache.mods.size());
    for (std::size_t i = 0; i < cache.mods.size(); ++i) {
        first_entry.try_emplace(cache.mods[i].filename, i);
    }
    // the entry of each answered archive, in listing order
    std::vector<std::size_t> answered;
    answered.reserve(archives.size());
    bool changed = false; // an entry added or replaced
    CachedLines cached_lines;
    ModificationStamps stamps(folder);
    for (const auto& archive : archives) {
        auto name = archive.filename();
        std::string filename = support::files::path_text(name);
        auto found = first_entry.find(filename);
        auto stamp = stamps.of(name);
        if (found != first_entry.end() && stamp && cache.mods[found->second].modifiedAt == *stamp) {
            answered.push_back(found->second);
            cached_lines.add(cache.mods[found->second].filename);
            continue;
        }
        cached_lines.print();
        if (!stamp) {
            // gone or unreadable since the listing
            app::report(app::target_file_utils, "Error reading entry: ", stamp.error());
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
        changed = true;
        if (found != first_entry.end()) {
            CachedModDesc& entry = cache.mods[found->second];
            entry.mods = std::move(*mod);
            entry.modifiedAt = *stamp;
            answered.push_back(found->second);
        } else {
            cache.mods.push_back(CachedModDesc{std::move(*mod), filename, *stamp});
            first_entry.try_emplace(cache.mods.back().filename, cache.mods.size() - 1);
            answered.push_back(cache.mods.size() - 1);
        }
    }
    cached_lines.print();

    // The answered mods are taken from the cache's JSON once it is saved, so
    // no mod is copied.
    Json cache_json = to_json(std::move(cache));
    if (changed || !loaded_as_written) {
        std::string cache_text;
        cache_text.reserve(loaded_text.size());
        support::json::write_compact(cache_json, cache_text);
        if (auto saved = save_cache(folder, cache_text, loaded_text); !saved) {
            return support::fail("Error writing cached response file: " + saved.error());
        }
    }
    auto& entries = cache_json["mods"].get_ref<Json::array_t&>();
    app::Json answer = app::Json::array();
    auto& mods = answer.get_ref<app::Json::array_t&>();
    mods.reserve(answered.size());
    // where an entry went into the answer, for a name listed twice
    std::vector<std::size_t> answered_at(entries.size(), answered.size());
    for (std::size_t index : answered) {
        if (answered_at[index] < mods.size()) {
            mods.push_back(mods[answered_at[index]]);
            continue;
        }
        answered_at[index] = mods.size();
        mods.push_back(std::move(entries[index]["mods"]));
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

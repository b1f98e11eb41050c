#include "mods/mod_cache.h"

#include "app/report.h"
#include "support/files/whole_file.h"

namespace mods {
namespace {

constexpr std::string_view cache_file_name = "mods.json";

} // namespace

CachedModDescriptions load_cache(const std::filesystem::path& folder) {
    auto path = folder / cache_file_name;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        return {};
    }
    auto text = support::files::read_text(path);
    if (!text) {
        app::report(app::target_mods, "Error reading cached response file: ", text.error());
        return {};
    }
    auto cache = read_cache(*text);
    if (!cache) {
        app::report(app::target_mods, "Error parsing cached response file: ", cache.error());
        return {};
    }
    return std::move(cache).value();
}

support::Result<void> save_cache(const std::filesystem::path& folder,
                                 const CachedModDescriptions& cache) {
    return support::files::write_atomically(folder / cache_file_name, to_json(cache).dump());
}

} // namespace mods

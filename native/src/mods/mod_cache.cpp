/*
 * Loads and saves mods.json. load_cache turns any failure into an empty result so that its caller
 * can go on, while save_cache hands failures back. The text that load_cache returns is what
 * save_cache expects as `loaded`.
 */
#include "mods/mod_cache.h"

#include "app/report.h"
#include "support/files/whole_file.h"

namespace mods {
namespace {

constexpr std::string_view cache_file_name = "mods.json";

} // namespace

LoadedCache load_cache(const std::filesystem::path& folder) {
    auto path = folder / cache_file_name;
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A status that cannot be read is treated like an absent file: an empty cache and no report.
    if (ec || status.type() == std::filesystem::file_type::not_found) {
        return {};
    }
    if (std::filesystem::is_directory(status)) {
        app::report(app::target_mods,
                    "Error reading cached response file: ", app::quoted(path) + " is a folder");
        return {};
    }
    auto text = support::files::read_text(path);
    if (!text) {
        app::report(app::target_mods, "Error reading cached response file: ",
                    app::quoted(path) + ": " + text.error());
        return {};
    }
    bool as_written = false;
    auto cache = read_cache(*text, &as_written);
    if (!cache) {
        app::report(app::target_mods, "Error parsing cached response file: ", cache.error());
        return {};
    }
    return {std::move(cache).value(), std::move(text).value(), as_written};
}

support::Result<void> save_cache(const std::filesystem::path& folder, std::string_view text,
                                 std::string_view loaded) {
    // After a load that gave nothing, `loaded` is empty, which no JSON text equals, so the file is
    // written.
    if (text == loaded) {
        return {};
    }
    auto path = folder / cache_file_name;
    std::error_code ec;
    // An error here, such as an absent file, gives false and lets the write go ahead.
    if (std::filesystem::is_directory(path, ec)) {
        return support::fail(app::quoted(path) + " is a folder");
    }
    auto written = support::files::write_atomically(path, text);
    if (!written) {
        return support::fail(app::quoted(path) + ": " + written.error());
    }
    return {};
}

} // namespace mods

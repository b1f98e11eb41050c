/*
 * Finds, picks and decompresses the embedded web files. A request enters serve_asset, gets a table
 * entry from pick_served_asset, which tries several keys through find_asset, and has that entry
 * unpacked by decode_asset. The tables are constant, so calls share no changing state and need no
 * order.
 */
#include "appconfig/assets.h"

#include "asset_table.h"

#include <algorithm>
#include <brotli/decode.h>
#include <string>

namespace appconfig {

std::span<const Asset> assets() {
    return {detail::embedded_assets, detail::embedded_asset_count};
}

const Asset* find_asset(std::span<const Asset> table, std::string_view key) {
    // The search stops at the first key not less than `key`, so a miss lands on a neighbour or the
    // end; hence the equality check.
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [](const Asset& a, std::string_view k) { return a.key < k; });
    return it != table.end() && it->key == key ? &*it : nullptr;
}

std::optional<std::vector<std::uint8_t>> decode_asset(const Asset& asset) {
    std::vector<std::uint8_t> bytes(asset.size);
    // Capacity going in, decoded length coming out. Longer data fails in the decoder, shorter data
    // at the size comparison.
    std::size_t size = bytes.size();
    const auto result = BrotliDecoderDecompress(
        asset.compressed.size(), reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
        &size, bytes.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> asset_bytes(std::string_view key) {
    const Asset* asset = find_asset(assets(), key);
    if (asset == nullptr) {
        return std::nullopt;
    }
    return decode_asset(*asset);
}

const Asset* pick_served_asset(std::span<const Asset> table, std::string_view request_path) {
    std::string_view path = request_path;
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    if (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    const std::string key = "/" + std::string(path.empty() ? "index.html" : path);
    // "/about/" tries "/about", "/about.html", then "/about/index.html"; the exact key wins.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
        if (const Asset* asset = find_asset(table, candidate)) {
            return asset;
        }
    }
    // An unknown path gets the front page instead of an error.
    return find_asset(table, "/index.html");
}

std::optional<ServedAsset> serve_asset(std::string_view request_path) {
    const Asset* asset = pick_served_asset(assets(), request_path);
    if (asset == nullptr) {
        return std::nullopt;
    }
    auto bytes = decode_asset(*asset);
    if (!bytes) {
        return std::nullopt;
    }
    return ServedAsset{asset, std::move(*bytes)};
}

std::span<const CspHash> script_hashes() {
    return {detail::embedded_script_hashes, detail::embedded_script_hash_count};
}

} // namespace appconfig

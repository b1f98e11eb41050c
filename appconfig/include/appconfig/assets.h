#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The web front end, embedded in the program at build time.
namespace appconfig {

// Asset
//
// One embedded file: its key (its path below the front end's root, beginning
// with "/"), its brotli-compressed bytes, its decoded size and its media type
// (without parameters; the text types are UTF-8).
struct Asset {
    std::string_view key;
    std::string_view compressed;
    std::size_t size;
    std::string_view media_type;
};

// CspHash
//
// A content-security-policy source for one embedded file: kind "script" and the
// text "'sha256-" + base64 of the SHA-256 of the decoded file + "'".
struct CspHash {
    std::string_view kind;
    std::string_view value;
};

// ServedAsset
//
// The answer to one request: the asset that the serving rule picked and its
// decoded bytes.
struct ServedAsset {
    const Asset* asset;
    std::vector<std::uint8_t> bytes;
};

// assets
//
// Every embedded file, in ascending byte order of the keys. The data lives in
// the program image.
std::span<const Asset> assets();

// find_asset
//
// The asset with exactly `key` in `table` (sorted by key), or null.
const Asset* find_asset(std::span<const Asset> table, std::string_view key);

// decode_asset
//
// The decoded bytes of `asset`, decompressed afresh on every call; nothing when
// the stored data does not decode to the recorded size.
std::optional<std::vector<std::uint8_t>> decode_asset(const Asset& asset);

// asset_bytes
//
// The decoded bytes of the embedded file `key`; nothing for a key that is not
// in the table.
std::optional<std::vector<std::uint8_t>> asset_bytes(std::string_view key);

// pick_served_asset
//
// The asset the serving rule picks in `table` for `request_path` (a decoded URL
// path): the path without a trailing "/" loses its leading "/" ("index.html"
// when empty); then that key, else the key + ".html", else the key +
// "/index.html", else "index.html" itself. Null only when the table has no
// index.html.
const Asset* pick_served_asset(std::span<const Asset> table, std::string_view request_path);

// serve_asset
//
// The embedded file for `request_path` by the serving rule, decoded; nothing
// only when the picked file does not decode.
std::optional<ServedAsset> serve_asset(std::string_view request_path);

// script_hashes
//
// The CSP hashes of every embedded script (each key ending in ".js"), in the
// order of their keys. Pages have no inline scripts, so these are the hashes
// of every page.
std::span<const CspHash> script_hashes();

} // namespace appconfig

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Asset
//
// One embedded file, decoded, with its media type.
struct Asset {
    std::vector<std::uint8_t> body;
    std::string media_type;
};

// AssetSource
//
// The file to serve for a request path of the app's origin ("/", "/index.html",
// "/_app/..."), by the serving rule of the embedded files; nothing when no file
// answers.
using AssetSource = std::function<std::optional<Asset>(std::string_view path)>;

} // namespace shell

#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

// The value types every module passes around: JSON documents (members keep
// their order), raw bytes, and bytes that are still arriving.
namespace support {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// ByteStream
//
// Bytes that arrive in pieces, as a request body does: each call fills the
// start of `into` and gives how many bytes it put there, 0 once every byte has
// arrived, or the reason they stopped arriving.
using ByteStream = std::function<Result<std::size_t>(std::span<std::uint8_t> into)>;

} // namespace support

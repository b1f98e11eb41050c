#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

// The value types every module passes around: JSON documents (members keep
// their order) and raw bytes.
namespace support {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

} // namespace support

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace support::zip {

// entry_name
//
// The UTF-8 text of a stored name: as stored when `utf8_flag` is set, else the
// name of a valid Info-ZIP Unicode Path field in `extra` (its CRC-32 of the
// stored name must match), else the stored name read as code page 437.
std::string entry_name(std::span<const std::uint8_t> stored, bool utf8_flag,
                       std::span<const std::uint8_t> extra);

// is_ascii
//
// True when every byte is below 0x80.
bool is_ascii(std::string_view text);

} // namespace support::zip

/*
 * Reads and appends integers byte by byte, lowest byte first, so neither alignment nor the host's
 * byte order matters. The readers index the span directly: the caller makes sure that the whole
 * field lies inside it. put32 writes 0x06054b50 as the bytes 50 4b 05 06.
 */
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Little-endian fields of the format's records.
namespace support::zip {

inline std::uint16_t get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint64_t get64(std::span<const std::uint8_t> b, std::size_t at) {
    return get32(b, at) | (static_cast<std::uint64_t>(get32(b, at + 4)) << 32);
}

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

} // namespace support::zip

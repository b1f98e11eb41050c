#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace crash_report {

// build_id_from_notes
//
// The GNU build id found in a block of ELF notes, or nothing.
std::vector<std::uint8_t> build_id_from_notes(const std::uint8_t* notes, std::size_t size);

// hex_text
//
// Bytes as lower-case hexadecimal digits (the service's "code_id").
std::string hex_text(const std::vector<std::uint8_t>& bytes);

// debug_id
//
// The service's debug identifier of an ELF image: the first 16 bytes of its
// build id read as a little-endian GUID. Empty without a build id.
std::string debug_id(const std::vector<std::uint8_t>& build_id);

} // namespace crash_report

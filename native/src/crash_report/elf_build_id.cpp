/*
 * Finds the GNU build id in raw ELF notes and formats it as plain hex or in GUID form. The parser
 * works on a memory block, so it serves both loaded images and notes read from a file.
 */
#include "crash_report/elf_build_id.h"

#include <cstdio>
#include <cstring>
#include <elf.h>

namespace crash_report {
namespace {

// Rounds up to a multiple of 4, so 5 becomes 8 and 4 stays 4.
constexpr std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

} // namespace

std::vector<std::uint8_t> build_id_from_notes(const std::uint8_t* notes, std::size_t size) {
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= size) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes + at, sizeof header);
        std::size_t name_at = at + sizeof header;
        std::size_t desc_at = name_at + align4(header.n_namesz);
        std::size_t next = desc_at + align4(header.n_descsz);
        // The first test keeps the subtraction from wrapping below zero; a truncated note ends the
        // search.
        if (desc_at > size || header.n_descsz > size - desc_at) {
            break;
        }
        // The name size of 4 counts the terminating null of "GNU".
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 &&
            std::memcmp(notes + name_at, "GNU", 4) == 0) {
            return {notes + desc_at, notes + desc_at + header.n_descsz};
        }
        at = next;
    }
    return {};
}

std::string hex_text(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char pair[3];
    for (auto b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

std::string debug_id(const std::vector<std::uint8_t>& build_id) {
    if (build_id.empty()) {
        return {};
    }
    std::uint8_t g[16] = {};
    // A build id shorter than 16 bytes is padded with zeros, a longer one is cut.
    std::memcpy(g, build_id.data(), std::min<std::size_t>(16, build_id.size()));
    // The first three GUID fields are stored little-endian.
    std::uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string out;
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        std::snprintf(pair, sizeof pair, "%02x", g[order[i]]);
        out += pair;
    }
    return out;
}

} // namespace crash_report

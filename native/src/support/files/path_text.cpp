/*
 * Copies the UTF-8 units byte for byte, as u8string gives char8_t in C++20.
 */
#include "support/files/path_text.h"

namespace support::files {

std::string path_text(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

} // namespace support::files

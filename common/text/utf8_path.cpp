/*
 * Copies the bytes into char8_t text, which std::filesystem::path reads as UTF-8.
 */
#include "common/text/utf8_path.h"

#include <string>

namespace support::text {

std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

} // namespace support::text

#pragma once

#include "common/values/values.h"

#include <string>

namespace support::json {

// write_compact
//
// Appends the value as compact JSON text to `out`: byte for byte what the
// library's dump() writes with the same handler for text that is not UTF-8
// (strict throws as dump() does), in a fraction of its time and into room
// the caller may have reserved. Large files and answers are written this way.
void write_compact(const Json& value, std::string& out,
                   Json::error_handler_t not_utf8 = Json::error_handler_t::strict);

// compact_text
//
// write_compact into a fresh text.
std::string compact_text(const Json& value,
                         Json::error_handler_t not_utf8 = Json::error_handler_t::strict);

} // namespace support::json

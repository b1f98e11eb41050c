#pragma once

#include "common/result/result.h"

#include <string>
#include <string_view>

namespace support::xml {

// resolve_references
//
// `raw` with the five predefined entities and the decimal and hexadecimal
// character references replaced by what they stand for. Any other entity, a
// reference without its closing ";" or one naming no character fails.
Result<std::string> resolve_references(std::string_view raw);

} // namespace support::xml

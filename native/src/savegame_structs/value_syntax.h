#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <string_view>

// The value syntax of savegame fields, with the failure texts the front end
// and the logs have always shown.
namespace savegame_structs {

// parse_unsigned
//
// An optional single "+" and one or more decimal digits, at most `max`.
support::Result<std::uint32_t> parse_unsigned(std::string_view text, std::uint32_t max);

// parse_double
//
// A decimal number with optional sign, fraction and exponent, or "inf",
// "infinity" or "nan" in any case. The nearest double; a number beyond the
// range of doubles gives an infinity.
support::Result<double> parse_double(std::string_view text);

// parse_bool
//
// Exactly "true" or "1", "false" or "0".
support::Result<bool> parse_bool(std::string_view text);

} // namespace savegame_structs

#pragma once

#include <string>
#include <string_view>

namespace support::text {

// quoted
//
// `text` as a string literal: in double quotes, with backslashes, double quotes
// and control characters escaped; bytes that are not UTF-8 become \xNN.
std::string quoted(std::string_view text);

} // namespace support::text

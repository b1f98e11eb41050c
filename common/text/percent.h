#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace support::text {

// What percent_decode does with a "%" not followed by two hex digits.
enum class BadEscape {
    Keep, // copy it through as it stands
    Fail, // give up: the whole text is refused
};

// percent_decode
//
// `text` with every "%XY" escape replaced by its byte, decoded once. Empty
// only when `bad` is Fail and an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text, BadEscape bad);

} // namespace support::text

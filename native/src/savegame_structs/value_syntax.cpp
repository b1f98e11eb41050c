/*
 * Turns the text of a single value into an unsigned integer, a double or a boolean, or into a
 * failure text. Integers are accumulated digit by digit against a caller-supplied limit. Doubles
 * pass through three stages: the words for infinity and NaN, a syntax scan that also records where
 * the digits lie, and std::from_chars for the value itself. The recorded shape is needed again
 * only when std::from_chars reports a number out of range. No function trims its input, so
 * surrounding spaces make a value invalid.
 */
#include "savegame_structs/value_syntax.h"

#include "common/text/quoted.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace savegame_structs {
namespace {

constexpr std::string_view invalid_float = "ParseFloatError: invalid float literal";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// `lower` must already be in lower case, since only `text` is folded, and only its ASCII letters.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

// The shape of a decimal number: where its digits and exponent lie.
struct DecimalShape {
    // For "12.50e3" the scan leaves integer_digits 2, fraction_begin 3, fraction_digits 2 and
    // exponent 3.
    size_t integer_digits = 0;
    size_t fraction_begin = 0;
    size_t fraction_digits = 0;
    long exponent = 0;
};

// Checks `body` (the text after its sign) against the decimal syntax.
bool scan_decimal(std::string_view body, DecimalShape& shape) {
    size_t p = 0;
    while (p < body.size() && is_digit(body[p])) {
        ++p;
    }
    shape.integer_digits = p;
    if (p < body.size() && body[p] == '.') {
        shape.fraction_begin = ++p;
        while (p < body.size() && is_digit(body[p])) {
            ++p;
        }
        shape.fraction_digits = p - shape.fraction_begin;
    }
    // Digits may be missing on one side of the point but not on both: "5." and ".5" pass, "." does
    // not.
    if (shape.integer_digits + shape.fraction_digits == 0) {
        return false;
    }
    if (p < body.size() && (body[p] == 'e' || body[p] == 'E')) {
        ++p;
        bool negative = p < body.size() && body[p] == '-';
        if (p < body.size() && (body[p] == '-' || body[p] == '+')) {
            ++p;
        }
        size_t digits_begin = p;
        long exponent = 0;
        for (; p < body.size() && is_digit(body[p]); ++p) {
            // Far past the range of doubles either way; keep the count bounded.
            exponent = std::min(exponent * 10 + (body[p] - '0'), 1'000'000L);
        }
        if (p == digits_begin) {
            return false;
        }
        shape.exponent = negative ? -exponent : exponent;
    }
    return p == body.size();
}

// A decimal number outside the range of doubles: too large gives an infinity,
// too small a zero.
double out_of_range(std::string_view body, const DecimalShape& shape) {
    // Counts the places from the decimal point to the first non-zero digit. "123e400" has
    // magnitude 3, and 3 + 400 is positive, so it is an infinity; "0.001e-400" has magnitude -2,
    // and -2 - 400 gives zero.
    long magnitude = 0;
    for (size_t i = 0; i < shape.integer_digits; ++i) {
        if (body[i] != '0') {
            magnitude = static_cast<long>(shape.integer_digits - i);
            break;
        }
    }
    if (magnitude == 0) {
        for (size_t j = 0; j < shape.fraction_digits; ++j) {
            if (body[shape.fraction_begin + j] != '0') {
                magnitude = -static_cast<long>(j);
                break;
            }
        }
    }
    return magnitude + shape.exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace

support::Result<std::uint32_t> parse_unsigned(std::string_view text, std::uint32_t max) {
    if (text.empty()) {
        return support::fail("ParseIntError: cannot parse integer from empty string");
    }
    size_t i = text[0] == '+' ? 1 : 0;
    if (i == text.size()) {
        return support::fail("ParseIntError: invalid digit found in string");
    }
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) {
            return support::fail("ParseIntError: invalid digit found in string");
        }
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Checking after each digit keeps `value` at or below a 32-bit limit before the next
        // multiplication, so the 64-bit sum cannot wrap. It also decides which failure wins: with
        // a limit of 255, "300x" is too large before the "x" is seen.
        if (value > max) {
            return support::fail("ParseIntError: number too large to fit in target type");
        }
    }
    return static_cast<std::uint32_t>(value);
}

support::Result<double> parse_double(std::string_view text) {
    if (text.empty()) {
        return support::fail("ParseFloatError: cannot parse float from empty string");
    }
    bool negative = text[0] == '-';
    // The sign is taken off here because std::from_chars does not accept a leading "+". A second
    // sign stays in `body` and fails the scan.
    std::string_view body = text[0] == '-' || text[0] == '+' ? text.substr(1) : text;
    double sign = negative ? -1.0 : 1.0;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    DecimalShape shape;
    if (!scan_decimal(body, shape)) {
        return support::fail(std::string(invalid_float));
    }
    double value = 0;
    auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Multiplying by the sign keeps it even for a vanishing number, so "-1e-400" gives
        // negative zero.
        return sign * out_of_range(body, shape);
    }
    if (ec != std::errc() || end != body.data() + body.size()) {
        return support::fail(std::string(invalid_float));
    }
    return sign * value;
}

support::Result<bool> parse_bool(std::string_view text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return support::fail("custom: invalid value: string " + support::text::quoted(text) +
                         ", expected a boolean");
}

} // namespace savegame_structs

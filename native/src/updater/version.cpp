/*
 * Parses semantic versions strictly and orders them by precedence. Parsing works from the back of
 * the text: it cuts off the build metadata, then the pre-release, and reads what is left as three
 * numbers. Comparison relies on what parsing ensures, above all that numeric identifiers have no
 * leading zeros, so a `Version` filled in by hand must keep to the same rules.
 */
#include "updater/version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace updater {
namespace {

// Empty text does not count as digits, so numeric_part rejects a missing number such as the middle
// one in "1..3".
bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Splits at dots; every part must be a non-empty identifier.
bool split_identifiers(std::string_view text, std::vector<std::string>& parts) {
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('.', start);
        // At the last part `end` is npos, which substr takes as "up to the end". An empty part
        // fails, so "a..b", "a." and empty text are all rejected.
        std::string_view part =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || !std::all_of(part.begin(), part.end(), identifier_char)) {
            return false;
        }
        parts.emplace_back(part);
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

bool numeric_part(std::string_view text, std::uint64_t& value) {
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    // from_chars reports a number beyond 64 bits as an error instead of wrapping:
    // 18446744073709551615 is accepted, one more is not.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

support::Result<Version> parse_version(std::string_view text) {
    auto invalid = [text] {
        return support::fail("invalid version \"" + std::string(text) +
                             "\": expected a semantic version such as 1.2.3");
    };
    Version version;
    std::string_view rest = text;
    // The build part goes first because it may contain hyphens: in "1.2.3+a-b" the search for "-"
    // would otherwise find a pre-release.
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        std::vector<std::string> build;
        if (!split_identifiers(rest.substr(plus + 1), build)) {
            return invalid();
        }
        version.build = std::string(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
    }
    // Only the first hyphen separates; later ones belong to the identifiers, so "1.0.0-x-y.2"
    // gives "x-y" and "2".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        if (!split_identifiers(rest.substr(dash + 1), version.pre_release)) {
            return invalid();
        }
        // The ban on leading zeros applies to numeric pre-release identifiers only: "1.0.0-01"
        // fails, while "1.0.0+01" is accepted.
        for (const auto& id : version.pre_release) {
            if (all_digits(id) && id.size() > 1 && id[0] == '0') {
                return invalid();
            }
        }
        rest = rest.substr(0, dash);
    }
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        bool last = i == 2;
        if (last != (dot == std::string_view::npos)) {
            return invalid();
        }
        if (!numeric_part(rest.substr(0, dot), *numbers[i])) {
            return invalid();
        }
        rest = last ? std::string_view() : rest.substr(dot + 1);
    }
    return version;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
    if (auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
        c != 0) {
        return c;
    }
    if (a.pre_release.empty() || b.pre_release.empty()) {
        // A release ranks above every pre-release of it.
        return a.pre_release.empty() <=> b.pre_release.empty();
    }
    std::size_t n = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = a.pre_release[i];
        const std::string& y = b.pre_release[i];
        bool x_numeric = all_digits(x);
        bool y_numeric = all_digits(y);
        if (x_numeric && y_numeric) {
            // Without leading zeros the longer number is the larger one, so 9 ranks below 10 by
            // length alone. Equal lengths fall through to the text comparison, which orders digits
            // correctly; nothing is converted, so no length can overflow.
            if (auto c = x.size() <=> y.size(); c != 0) {
                return c;
            }
        } else if (x_numeric != y_numeric) {
            return x_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        }
        if (auto c = x.compare(y) <=> 0; c != 0) {
            return c;
        }
    }
    // When all shared identifiers are equal, the longer list ranks higher: 1.0.0-beta is below
    // 1.0.0-beta.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

} // namespace updater

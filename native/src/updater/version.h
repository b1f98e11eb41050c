#pragma once

#include "common/result/result.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// Version
//
// A semantic version (MAJOR.MINOR.PATCH, optional pre-release identifiers
// after "-", optional build metadata after "+").
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::string build;
};

// parse_version
//
// Reads `text` strictly: no leading zeros in numbers, no empty identifiers,
// nothing around it.
support::Result<Version> parse_version(std::string_view text);

// compare_versions
//
// Semantic-version precedence: numbers first, a pre-release ranks below its
// release, identifiers compared one by one (numeric ones as numbers and below
// alphanumeric ones); build metadata is ignored.
std::strong_ordering compare_versions(const Version& a, const Version& b);

} // namespace updater

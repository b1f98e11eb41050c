#pragma once

#include "common/result/result.h"

#include <string>
#include <string_view>
#include <vector>

namespace sync_server {

// split_target
//
// The path of a raw request target as its segments, each percent-decoded
// once, without the query. "/" gives no segment. Fails on a target that does
// not start with "/", on a malformed escape and on any segment that
// `is_valid_name` refuses, so an encoded slash, "..", "%2e%2e" or an empty
// segment never reaches a handler.
support::Result<std::vector<std::string>> split_target(std::string_view target);

// is_valid_name
//
// True for a name that can stand as one key segment: 1 to 255 bytes, not "."
// or "..", no "/" or "\", no control characters.
bool is_valid_name(std::string_view name);

// is_valid_team_name
//
// True for a team name that travels unchanged in a header value and a URL
// path: a valid name of printable ASCII, at most 64 characters, without
// "%", "?", "#" and without blanks at either end. Length below 3 is checked
// on its own, with its own reason.
bool is_valid_team_name(std::string_view name);

} // namespace sync_server

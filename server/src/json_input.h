#pragma once

#include "common/result/result.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace sync_server {

// The deepest nesting of arrays and objects the server reads. The records it
// keeps are a few levels deep; the JSON writer recurses once per level, so an
// unbounded depth would let one stored text overflow its stack.
constexpr size_t kMaxJsonDepth = 32;

// JsonRefusal
//
// Why a JSON text was not taken.
enum class JsonRefusal { TooDeep, Malformed };

// parse_json_input
//
// The JSON of a text from a client or from the index, or why not: nested
// deeper than kMaxJsonDepth (checked before parsing) or not JSON at all. The
// size of the text is bounded by whoever read it.
support::Result<nlohmann::ordered_json, JsonRefusal> parse_json_input(std::string_view text);

} // namespace sync_server

#pragma once

#include "common/result/result.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace support::xml {

using Json = nlohmann::ordered_json;

// to_json
//
// The JSON value of an XML text: an object whose one member is the root
// element's name. An element's attributes go under "$" (first), its children
// under their names, each name an array in the order of its first occurrence,
// and its own character data under "_" (last), or the element becomes that
// text when it has neither attributes nor children. Character data that is
// only white space (any Unicode white space) is dropped unless a CDATA section
// was seen in the element; an element left with nothing becomes that white
// space, or "". When several top-level elements follow each other the last to
// close wins; null when none closes. Fails on malformed markup, a mismatched
// end tag and bad references, with a text saying what and where.
Result<Json> to_json(std::string_view xml);

} // namespace support::xml

#pragma once

#include "common/result/result.h"
#include "common/values/values.h"

#include <cstddef>
#include <string_view>

namespace support::xml {

using support::Json;

// max_depth
//
// How deeply elements may nest. Deeper input is refused: the value would be
// too deep for the JSON writer and for anyone reading it after us.
inline constexpr std::size_t max_depth = 512;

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
// end tag, bad references and nesting deeper than max_depth, with a text
// saying what and where. Linear in the text's size.
Result<Json> to_json(std::string_view xml);

} // namespace support::xml

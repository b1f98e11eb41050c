/*
 * Checks nesting with a flat scan before handing the text to the parser, so that the parser never
 * sees text past the depth limit.
 */
#include "json_input.h"

#include <algorithm>

namespace sync_server {
namespace {

// The deepest nesting of `text`, counting brackets outside strings; stops
// counting once past `limit`.
size_t nesting_depth(std::string_view text, size_t limit) {
    size_t depth = 0;
    size_t deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size() && deepest <= limit; ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped character, so that the quote in \" does not end the string and
                // expose brackets inside it.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // For [{"a":[1]}] the depth climbs 1, 2, 3, and 3 is returned.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

} // namespace

support::Result<nlohmann::ordered_json, JsonRefusal> parse_json_input(std::string_view text) {
    if (nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        return JsonRefusal::TooDeep;
    }
    // The false turns exceptions off; bad text gives a discarded value instead.
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        return JsonRefusal::Malformed;
    }
    return parsed;
}

} // namespace sync_server

/*
 * Cuts a raw request target into decoded segments and decides which names are acceptable.
 * Splitting comes before decoding and validation after it, so an escaped slash cannot create a
 * segment and an escaped ".." is still recognized.
 */
#include "request_path.h"

#include "common/text/percent.h"

namespace sync_server {
namespace {

using support::fail;
using support::Result;

Result<std::string> percent_decode(std::string_view text) {
    auto decoded = support::text::percent_decode(text, support::text::BadEscape::Fail);
    if (!decoded) {
        return fail("malformed percent escape");
    }
    return std::move(*decoded);
}

} // namespace

bool is_valid_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") {
        return false;
    }
    // The bytes are taken as unsigned so that those of UTF-8 sequences, 0x80 and up, pass; as
    // signed chars they would be negative and look like control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

bool is_valid_team_name(std::string_view name) {
    // is_valid_name runs first and refuses an empty name, which front and back need.
    if (!is_valid_name(name) || name.size() > 64 || name.front() == ' ' || name.back() == ' ') {
        return false;
    }
    for (unsigned char c : name) {
        if (c > 0x7e || c == '%' || c == '?' || c == '#') {
            return false;
        }
    }
    return true;
}

Result<std::vector<std::string>> split_target(std::string_view target) {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path.front() != '/') {
        return fail("the path must start with /");
    }
    std::vector<std::string> segments;
    if (path == "/") {
        return segments;
    }
    size_t start = 1;
    while (true) {
        // For the last segment end is npos, and substr cuts the huge count down to what is left.
        // "/_mods/a%20b" gives "_mods" and "a b". A trailing slash leaves an empty last segment,
        // which is refused.
        size_t end = path.find('/', start);
        auto decoded = percent_decode(path.substr(start, end - start));
        if (!decoded) {
            return fail(decoded.error());
        }
        if (!is_valid_name(*decoded)) {
            return fail("invalid path segment");
        }
        segments.push_back(std::move(*decoded));
        if (end == std::string_view::npos) {
            return segments;
        }
        start = end + 1;
    }
}

} // namespace sync_server

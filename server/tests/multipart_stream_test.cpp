/*
 * Checks that MultipartStream finds the same parts however the body is cut, refuses bodies that
 * are malformed or unfinished, and that multipart_boundary reads the boundary from a content type.
 * The parse helper connects the stream's two callbacks to a list: the first starts a part, the
 * second adds bytes to it.
 */
#include "multipart_stream.h"

#include <gtest/gtest.h>

namespace {

using sync_server::multipart_boundary;
using sync_server::MultipartStream;

using Parts = std::vector<std::pair<std::string, std::string>>;

// Feeds `body` in pieces of `step` bytes; answers the parts seen, or nothing
// when the stream refused or did not reach its closing boundary.
std::optional<Parts> parse(const std::string& body, size_t step) {
    Parts parts;
    MultipartStream stream(
        "XyZ",
        [&](const std::string& name) {
            parts.push_back({name, ""});
            return true;
        },
        [&](const char* data, size_t size) {
            // Content may come in several calls, so it is appended to the part begun last. The
            // name callback must have run before, as back() needs an element.
            parts.back().second.append(data, size);
            return true;
        });
    // The last piece may be shorter: 10 bytes in steps of 7 are fed as 7 and 3.
    for (size_t at = 0; at < body.size(); at += step) {
        if (!stream.feed(body.data() + at, std::min(step, body.size() - at))) {
            return std::nullopt;
        }
    }
    // Each piece may be fine by itself and the body still lack its end, so this is asked once all
    // of it has been fed.
    if (!stream.complete()) {
        return std::nullopt;
    }
    return parts;
}

std::string part(const std::string& disposition, const std::string& content) {
    return "--XyZ\r\nContent-Disposition: " + disposition +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
}

TEST(MultipartStream, PartsArriveWholeWhateverTheChunking) {
    // Pieces of the delimiter that never complete it stay content.
    const std::string tricky = "a\r\n--XyYb\r\n--Xy\r\n-\r\n\r\n--X\r\n--Xy";
    // Besides the plain form, the cases cover text before the first and after the last boundary,
    // an unquoted name, other letter case, a semicolon inside a quoted filename, an empty part and
    // a body without parts.
    const std::pair<std::string, Parts> cases[] = {
        {part("form-data; name=\"file\"; filename=\"blob\"", "zip bytes") +
             part("form-data; name=\"savegameInfo\"", "{\"id\":1}") + "--XyZ--\r\n",
         {{"file", "zip bytes"}, {"savegameInfo", "{\"id\":1}"}}},
        {"preamble\r\n" + part("form-data; name=file", tricky) + "--XyZ--", {{"file", tricky}}},
        {part("FORM-DATA; filename=\"x;y.zip\"; NAME=\"modInfo\"", "") + "--XyZ--epilogue",
         {{"modInfo", ""}}},
        {"--XyZ--", {}},
    };
    for (const auto& [body, expected] : cases) {
        // Steps of one byte split each delimiter at all its positions, while body.size() delivers
        // everything in a single call.
        for (size_t step : {size_t(1), size_t(3), size_t(7), body.size()}) {
            auto parts = parse(body, step);
            ASSERT_TRUE(parts) << body << " in steps of " << step;
            EXPECT_EQ(*parts, expected) << body << " in steps of " << step;
        }
    }
}

TEST(MultipartStream, RefusesMalformedBodies) {
    // In order: no closing boundary, a part without a name, part headers that never end, other
    // text after the boundary, and no boundary at all.
    const std::string cases[] = {
        part("form-data; name=\"file\"", "cut off"),
        "--XyZ\r\nContent-Type: text/plain\r\n\r\nno name\r\n--XyZ--",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n" + std::string(20000, 'h'),
        "--XyZ junk\r\n",
        "no boundary at all",
    };
    for (const auto& body : cases) {
        EXPECT_FALSE(parse(body, 5)) << body.substr(0, 80);
    }
}

TEST(MultipartStream, BoundaryFromTheContentType) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"multipart/form-data; boundary=----WebKitFormBoundaryAbC", "----WebKitFormBoundaryAbC"},
        {"Multipart/Form-Data;boundary=\"quoted one\"", "quoted one"},
        {"multipart/form-data; charset=utf-8; boundary=b", "b"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"application/zip; boundary=b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [type, boundary] : cases) {
        EXPECT_EQ(multipart_boundary(type), boundary) << type;
    }
    // MIME allows a boundary at most 70 characters, so 71 is the first length to refuse.
    EXPECT_FALSE(multipart_boundary("multipart/form-data; boundary=" + std::string(71, 'b')));
}

} // namespace

// The server's multipart/form-data parser over an upload body from anyone who
// can reach the server, fed in chunks of a size the input chooses: the first
// line is the content type, the first byte after it the chunk size.
#include "multipart_stream.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto line_end = input.find('\n');
    if (line_end == std::string_view::npos || line_end + 1 >= input.size()) {
        return 0;
    }
    auto boundary = sync_server::multipart_boundary(input.substr(0, line_end));
    if (!boundary) {
        return 0;
    }
    std::size_t chunk = static_cast<unsigned char>(input[line_end + 1]) % 97 + 1;
    std::string_view body = input.substr(line_end + 2);
    std::size_t parts = 0;
    std::size_t bytes = 0;
    sync_server::MultipartStream stream(
        *boundary, [&](const std::string&) { return ++parts < 1000; },
        [&](const char*, size_t n) {
            bytes += n;
            return true;
        });
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        if (!stream.feed(body.data() + at, std::min(chunk, body.size() - at))) {
            break;
        }
    }
    (void)stream.complete();
    return 0;
}

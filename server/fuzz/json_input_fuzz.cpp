// The server's reading of the JSON clients send, and writing it back as the
// lists do: neither may crash on any text.
#include "json_input.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto parsed = sync_server::parse_json_input(text)) {
        (void)parsed->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return 0;
}

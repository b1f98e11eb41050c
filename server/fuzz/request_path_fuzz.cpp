// The server's reading of a raw request target and of the names in it.
#include "request_path.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view target(reinterpret_cast<const char*>(data), size);
    if (auto segments = sync_server::split_target(target)) {
        for (const auto& segment : *segments) {
            (void)sync_server::is_valid_name(segment);
            (void)sync_server::is_valid_team_name(segment);
        }
    }
    (void)sync_server::is_valid_team_name(target);
    return 0;
}

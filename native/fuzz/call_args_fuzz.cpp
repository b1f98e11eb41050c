// The reader of a command's arguments as the page sends them: any JSON text,
// then the text and bytes arguments taken out by key.
#include "dispatch/call_args.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto args =
        dispatch::CallArgs::from_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (args) {
        (void)args->take_text("dir", "unwrap_and_save_savegame");
        (void)args->take_bytes("data", "unwrap_and_save_savegame");
        (void)args->take_bytes("dir", "unwrap_and_save_savegame");
    }
    return 0;
}

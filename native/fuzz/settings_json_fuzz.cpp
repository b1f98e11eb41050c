// The strict JSON reader under the settings file and the mods.json cache, both
// files a user or another program may have broken, and the JSON written back;
// the strict reader and the compact writer against the library's own.
#include "config/config.h"
#include "mods/mod_records.h"
#include "support/json/strict_reader.h"
#include "support/json/write_compact.h"

#include <cstdint>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto replace = support::json::Json::error_handler_t::replace;
    if (auto document = support::json::parse_strict(text)) {
        (void)document->value.dump(-1, ' ', false, replace);
        // The library's own reader is the reference: a text it refuses is
        // refused, and what both read is the same value, member order included.
        support::json::Json reference;
        try {
            reference = support::json::Json::parse(text);
        } catch (const support::json::Json::parse_error&) {
            __builtin_trap();
        }
        if (document->value != reference) {
            __builtin_trap();
        }
        if (support::json::compact_text(document->value, replace) !=
            document->value.dump(-1, ' ', false, replace)) {
            __builtin_trap();
        }
    }
    if (auto settings = config::read_config(text)) {
        (void)config::to_json(*settings).dump(-1, ' ', false, replace);
    }
    if (auto cache = mods::read_cache(text)) {
        (void)mods::to_json(std::move(*cache)).dump(-1, ' ', false, replace);
    }
    return 0;
}

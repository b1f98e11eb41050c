// The lenient XML tokenizer and the XML-to-JSON converter over a modDesc.xml
// from someone else's mod, and the JSON text written from the result.
#include "support/xml/to_json.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = support::xml::to_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (json) {
        (void)json->dump(-1, ' ', false, support::xml::Json::error_handler_t::replace);
    }
    return 0;
}

/*
 * Collects items as a header and payload bytes, then joins them into one upload body, in the order
 * they were added.
 */
#include "crash_report/envelope.h"

namespace crash_report {

void Envelope::add_json(std::string_view type, const Json& payload) {
    // Invalid UTF-8 is replaced, since the default handler would throw. The compact form keeps the
    // document on one line.
    std::string bytes = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    Json header = {{"type", type}, {"length", bytes.size()}};
    items_.push_back({std::move(header), std::move(bytes)});
}

void Envelope::add_attachment(std::string_view filename, std::string_view attachment_type,
                              std::string bytes) {
    // The length must be taken before the bytes are moved away below.
    Json header = {{"type", "attachment"},
                   {"length", bytes.size()},
                   {"filename", filename},
                   {"attachment_type", attachment_type},
                   {"content_type", "application/octet-stream"}};
    items_.push_back({std::move(header), std::move(bytes)});
}

std::string Envelope::serialize() const {
    std::string out = header_.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    for (const auto& item : items_) {
        out += item.header.dump() + "\n";
        // Payloads go in unescaped and may contain newlines; the length in the header marks where
        // they end.
        out += item.payload;
        out += "\n";
    }
    return out;
}

} // namespace crash_report

#pragma once

#include "common/values/values.h"

#include <string>
#include <string_view>
#include <vector>

namespace crash_report {

using support::Json;

// Envelope
//
// The service's upload format: one JSON header line, then items, each a JSON
// header line with its "type" and "length" followed by that many payload bytes.
class Envelope {
  public:
    explicit Envelope(Json header) : header_(std::move(header)) {}

    // add_json
    //
    // Adds an "event" or "session" item whose payload is a JSON document.
    void add_json(std::string_view type, const Json& payload);

    // add_attachment
    //
    // Adds a file under `filename`; `attachment_type` tells the service how to
    // read it (for example "event.minidump").
    void add_attachment(std::string_view filename, std::string_view attachment_type,
                        std::string bytes);

    // serialize
    //
    // The envelope as it is posted.
    std::string serialize() const;

  private:
    struct Item {
        Json header;
        std::string payload;
    };
    Json header_;
    std::vector<Item> items_;
};

} // namespace crash_report

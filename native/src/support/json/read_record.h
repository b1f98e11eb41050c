#pragma once

#include "support/json/strict_reader.h"
#include "support/record/record.h"

#include <string_view>

// Records read from JSON by their description, strictly.
namespace support::json {

// read_record
//
// Reads the record described by `info` into `record` (value-initialised) from
// `value`, a value inside `document`, moving what it takes: from an object
// (members by exact name, others skipped, a known one twice or a required one
// missing fails; an optional one may also be null) or from an array (the field
// values in field order, exactly as many as there are fields). Anything else
// fails with "invalid type: ..., expected struct <name>". A field's error is
// handed back after its name. `as_written`, when given, tells whether the
// document's text was the record exactly as the JSON writer (record_to_json,
// then write_compact) writes it back.
Result<void> read_record(const Document& document, Json& value,
                         const support::record::RecordInfo& info, void* record,
                         bool* as_written = nullptr);

// read_document<R>
//
// Parses `text` strictly (parse_strict) and reads R from the whole document;
// `as_written` as for read_record.
template <typename R> Result<R> read_document(std::string_view text, bool* as_written = nullptr) {
    auto document = parse_strict(text);
    if (!document) {
        return Error{document.error()};
    }
    R record{};
    if (auto read = read_record(*document, document->value, support::record::record_info<R>(),
                                &record, as_written);
        !read) {
        return Error{read.error()};
    }
    return record;
}

} // namespace support::json

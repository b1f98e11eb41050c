#pragma once

#include "common/values/values.h"
#include "support/record/record.h"

#include <type_traits>

namespace support::record {

// record_to_json
//
// A record as an ordered JSON object, one member per field in declared order:
// strings, booleans and integers as such, a double as a number when finite and
// null otherwise, none as null, a list as an array of objects, a map as an
// object (its member order not fixed), a JSON value as it is.
Json record_to_json(const RecordInfo& info, const void* record);

// record_into_json
//
// record_to_json that moves the record's texts and JSON values into the
// answer instead of copying them; the record is left with them moved from.
Json record_into_json(const RecordInfo& info, void* record);

// to_json
//
// record_to_json for a record type with a description, or record_into_json
// for a record handed over as an rvalue.
template <typename R> Json to_json(const R& record) {
    return record_to_json(record_info<R>(), &record);
}
template <typename R>
requires(!std::is_reference_v<R> && !std::is_const_v<R>) Json to_json(R&& record) {
    return record_into_json(record_info<R>(), &record);
}

} // namespace support::record

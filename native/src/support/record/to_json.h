#pragma once

#include "support/record/record.h"

#include <nlohmann/json.hpp>

namespace savegame_structs {

// record_to_json
//
// A record as an ordered JSON object, one member per field in declared order:
// strings, booleans and integers as such, a double as a number when finite and
// null otherwise, none as null, a list as an array of objects.
nlohmann::ordered_json record_to_json(const RecordInfo& info, const void* record);

} // namespace savegame_structs

#include "support/record/record.h"

#include <cassert>

namespace support::record {

RecordInfo::RecordInfo(std::string_view name, std::initializer_list<FieldInfo> fields)
    : name(name), fields(fields) {
    // The reader keeps one bit per field of an open element.
    assert(this->fields.size() <= 64);
    for (int i = 0; i < static_cast<int>(this->fields.size()); ++i) {
        index_.emplace(this->fields[i].name, i);
    }
}

int RecordInfo::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

} // namespace support::record

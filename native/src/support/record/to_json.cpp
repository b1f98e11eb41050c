#include "support/record/to_json.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace support::record {
namespace {

Json field_to_json(const FieldInfo& field, const void* record) {
    if (field.type == FieldType::List) {
        std::size_t size = field.list_size(record);
        if (size == 0 && field.optional) {
            return nullptr;
        }
        Json items = Json::array();
        for (std::size_t i = 0; i < size; ++i) {
            items.push_back(record_to_json(*field.record, field.list_item(record, i)));
        }
        return items;
    }
    const void* value = field.get(record);
    if (value == nullptr) {
        return nullptr;
    }
    switch (field.type) {
    case FieldType::String:
        return *static_cast<const std::string*>(value);
    case FieldType::Bool:
        return *static_cast<const bool*>(value);
    case FieldType::U8:
        return *static_cast<const std::uint8_t*>(value);
    case FieldType::U32:
        return *static_cast<const std::uint32_t*>(value);
    case FieldType::Double: {
        double number = *static_cast<const double*>(value);
        return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case FieldType::Map: {
        Json object = Json::object();
        for (const auto& [key, text] :
             *static_cast<const std::unordered_map<std::string, std::string>*>(value)) {
            object[key] = text;
        }
        return object;
    }
    case FieldType::Value:
        return *static_cast<const Json*>(value);
    case FieldType::Record:
    case FieldType::List: // lists are written above
        break;
    }
    return record_to_json(*field.record, value);
}

} // namespace

Json record_to_json(const RecordInfo& info, const void* record) {
    Json object = Json::object();
    for (const FieldInfo& field : info.fields) {
        object[std::string(field.name)] = field_to_json(field, record);
    }
    return object;
}

} // namespace support::record

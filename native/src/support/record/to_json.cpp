/*
 * Turns a record in memory into a JSON value by walking the field descriptions in its RecordInfo.
 * record_json builds the object and calls field_to_json for each field, which calls record_json
 * again for a nested record or a list item. Both are templates on Consume, set by the two public
 * functions at the end, so one walk serves both copying and moving.
 */
#include "support/record/to_json.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace support::record {
namespace {

// The stored value of type T behind `value`: moved from when the record is
// consumed, copied otherwise.
template <bool Consume, typename T> decltype(auto) take(const void* value) {
    // Both branches return a reference, so nothing is moved or copied until the caller builds its
    // Json from it. The const_cast relies on Consume being true only when the walk began in
    // record_into_json, which takes a non-const record.
    if constexpr (Consume) {
        return std::move(*const_cast<T*>(static_cast<const T*>(value)));
    } else {
        return *static_cast<const T*>(value);
    }
}

template <bool Consume> Json record_json(const RecordInfo& info, const void* record);

template <bool Consume> Json field_to_json(const FieldInfo& field, const void* record) {
    // Lists are read through list_size and list_item, not through get, so they are handled before
    // the null check below.
    if (field.type == FieldType::List) {
        std::size_t size = field.list_size(record);
        // Only an optional list turns into null when empty; any other empty list gives [].
        if (size == 0 && field.optional) {
            return nullptr;
        }
        Json items = Json::array();
        auto& elements = items.get_ref<Json::array_t&>();
        elements.reserve(size);
        for (std::size_t i = 0; i < size; ++i) {
            elements.push_back(record_json<Consume>(*field.record, field.list_item(record, i)));
        }
        return items;
    }
    const void* value = field.get(record);
    if (value == nullptr) {
        return nullptr;
    }
    switch (field.type) {
    case FieldType::String:
        return take<Consume, std::string>(value);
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
        return take<Consume, Json>(value);
    case FieldType::Record:
    case FieldType::List: // lists are written above
        break;
    }
    // Only Record reaches this point, since the other cases return and lists were answered at the
    // top.
    return record_json<Consume>(*field.record, value);
}

template <bool Consume> Json record_json(const RecordInfo& info, const void* record) {
    Json object = Json::object();
    // the members go in declared order, each name once, so no lookup is needed
    Json::object_t::Container& members = object.get_ref<Json::object_t&>();
    members.reserve(info.fields.size());
    for (const FieldInfo& field : info.fields) {
        members.emplace_back(std::string(field.name), field_to_json<Consume>(field, record));
    }
    return object;
}

} // namespace

Json record_to_json(const RecordInfo& info, const void* record) {
    return record_json<false>(info, record);
}

Json record_into_json(const RecordInfo& info, void* record) {
    return record_json<true>(info, record);
}

} // namespace support::record

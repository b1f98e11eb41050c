#pragma once

#include "common/values/values.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The one description of a record that drives its readers (XML for savegames,
// strict JSON for the settings and the mod cache) and the JSON writer: a
// record names itself and lists its fields in declared order, each with its
// name, its type and whether it is optional.
namespace support::record {

// Map is a text-to-text map; Value holds any JSON value, null included.
enum class FieldType { String, Bool, U8, U32, Double, Record, List, Map, Value };

struct RecordInfo;

// FieldInfo
//
// One field of a record. The access functions work on the record as an untyped
// pointer so that one reader and one writer serve every record.
struct FieldInfo {
    std::string_view name;
    FieldType type;
    bool optional;
    // The nested record, or the element record of a list; null for scalars.
    const RecordInfo* record;
    // Storage for a value being read: the scalar (an optional is engaged
    // first), the nested record, or a freshly appended list element.
    void* (*make)(void* owner);
    // The stored scalar or nested record, or null when an optional holds none.
    const void* (*get)(const void* owner);
    // For lists: the number of elements (0 for none) and one element.
    std::size_t (*list_size)(const void* owner);
    const void* (*list_item)(const void* owner, std::size_t index);
};

// RecordInfo
//
// A record type: its name (as error texts spell it) and its fields in declared
// order, with a lookup by name.
struct RecordInfo {
    RecordInfo(std::string_view name, std::initializer_list<FieldInfo> fields);

    // find
    //
    // The index of the field called `name`, or -1.
    int find(std::string_view name) const;

    std::string_view name;
    std::vector<FieldInfo> fields;

  private:
    std::unordered_map<std::string_view, int> index_;
};

// describe_record
//
// Each record module describes its record R by defining, in R's namespace,
//     const RecordInfo& describe_record(std::type_identity<R>);
// (found by argument-dependent lookup). record_info<R>() gives it.
template <typename R> const RecordInfo& record_info() {
    return describe_record(std::type_identity<R>{});
}

namespace detail {

template <typename T> struct is_optional : std::false_type {};
template <typename T> struct is_optional<std::optional<T>> : std::true_type { using type = T; };
template <typename T> struct is_vector : std::false_type {};
template <typename T> struct is_vector<std::vector<T>> : std::true_type { using type = T; };

template <typename M> struct member_traits;
template <typename O, typename V> struct member_traits<V O::*> {
    using owner = O;
    using value = V;
};

template <typename V> constexpr FieldType scalar_type() {
    if constexpr (std::is_same_v<V, Json>) {
        return FieldType::Value;
    } else if constexpr (std::is_same_v<V, std::unordered_map<std::string, std::string>>) {
        return FieldType::Map;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return FieldType::String;
    } else if constexpr (std::is_same_v<V, bool>) {
        return FieldType::Bool;
    } else if constexpr (std::is_same_v<V, std::uint8_t>) {
        return FieldType::U8;
    } else if constexpr (std::is_same_v<V, std::uint32_t>) {
        return FieldType::U32;
    } else if constexpr (std::is_same_v<V, double>) {
        return FieldType::Double;
    } else {
        return FieldType::Record;
    }
}

} // namespace detail

// field<&R::member>(name)
//
// Describes one member of a record; its type word follows from the member's
// C++ type: std::string, bool, std::uint8_t, std::uint32_t, double, a record,
// std::vector of a record (a list), std::unordered_map of text to text (a
// map), Json (any value), or std::optional of any of these.
template <auto Member> FieldInfo field(std::string_view name) {
    using Traits = detail::member_traits<decltype(Member)>;
    using Owner = typename Traits::owner;
    using Declared = typename Traits::value;
    constexpr bool optional = detail::is_optional<Declared>::value;
    using Value = typename std::conditional_t<optional, detail::is_optional<Declared>,
                                              std::type_identity<Declared>>::type;

    FieldInfo info{name, FieldType::Record, optional, nullptr, nullptr, nullptr, nullptr, nullptr};
    if constexpr (detail::is_vector<Value>::value) {
        using Element = typename detail::is_vector<Value>::type;
        info.type = FieldType::List;
        info.record = &record_info<Element>();
        info.make = [](void* owner) -> void* {
            Declared& slot = static_cast<Owner*>(owner)->*Member;
            if constexpr (optional) {
                if (!slot) {
                    slot.emplace();
                }
                return &slot->emplace_back();
            } else {
                return &slot.emplace_back();
            }
        };
        info.list_size = [](const void* owner) -> std::size_t {
            const Declared& slot = static_cast<const Owner*>(owner)->*Member;
            if constexpr (optional) {
                return slot ? slot->size() : 0;
            } else {
                return slot.size();
            }
        };
        info.list_item = [](const void* owner, std::size_t index) -> const void* {
            const Declared& slot = static_cast<const Owner*>(owner)->*Member;
            if constexpr (optional) {
                return &(*slot)[index];
            } else {
                return &slot[index];
            }
        };
    } else {
        info.type = detail::scalar_type<Value>();
        if constexpr (detail::scalar_type<Value>() == FieldType::Record) {
            info.record = &record_info<Value>();
        }
        info.make = [](void* owner) -> void* {
            Declared& slot = static_cast<Owner*>(owner)->*Member;
            if constexpr (optional) {
                return &slot.emplace();
            } else {
                return &slot;
            }
        };
        info.get = [](const void* owner) -> const void* {
            const Declared& slot = static_cast<const Owner*>(owner)->*Member;
            if constexpr (optional) {
                return slot ? &*slot : nullptr;
            } else {
                return &slot;
            }
        };
    }
    return info;
}

} // namespace support::record

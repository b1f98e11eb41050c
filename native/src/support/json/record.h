#pragma once

#include "support/json/describe.h"
#include "support/json/strict_reader.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// Records described once, field by field: the description drives both the
// strict reader and the writer.
namespace support::json {

// Field
//
// One field of record R: its JSON name, whether it must be present (an
// optional field may also be null), how its value is read into the record
// (it may be moved out of the document) and how it is written. A read error
// is handed back after the field's name.
template <typename R> struct Field {
    std::string_view name;
    bool required;
    Result<void> (*read)(R& record, const Document& document, Json& value);
    Json (*write)(const R& record);
};

// read_record
//
// Reads R from `value`, a value inside `document`, moving what it takes:
// from an object (members by exact name, others skipped, a known one
// twice or a required one missing fails) or from an array (the field values
// in field order, exactly as many as there are fields). Anything else fails
// with "invalid type: ..., expected " + `kind`, as "struct Config".
template <typename R, std::size_t N>
Result<R> read_record(const Document& document, Json& value, std::string_view kind,
                      const std::array<Field<R>, N>& fields) {
    R record{};
    if (value.is_array()) {
        if (value.size() != N) {
            return fail("invalid length " + std::to_string(value.size()) + ", expected " +
                        std::string(kind) + " with " + std::to_string(N) + " elements");
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!fields[i].required && value[i].is_null()) {
                continue;
            }
            if (auto read = fields[i].read(record, document, value[i]); !read) {
                return fail("`" + std::string(fields[i].name) + "`: " + read.error());
            }
        }
        return record;
    }
    if (!value.is_object()) {
        return fail(invalid_type(describe(value), kind));
    }
    for (const auto& repeated : document.repeated_keys(value)) {
        for (const auto& field : fields) {
            if (field.name == repeated) {
                return fail("duplicate field `" + repeated + "`");
            }
        }
    }
    for (const auto& field : fields) {
        auto member = value.find(std::string(field.name));
        if (member == value.end() || (!field.required && member->is_null())) {
            if (field.required) {
                return fail("missing field `" + std::string(field.name) + "`");
            }
            continue;
        }
        if (auto read = field.read(record, document, *member); !read) {
            return fail("`" + std::string(field.name) + "`: " + read.error());
        }
    }
    return record;
}

// write_record
//
// The record as an object with every field in field order.
template <typename R, std::size_t N>
Json write_record(const R& record, const std::array<Field<R>, N>& fields) {
    Json out = Json::object();
    for (const auto& field : fields) {
        out[std::string(field.name)] = field.write(record);
    }
    return out;
}

// read_text
//
// A JSON string into the text (or optional text) member `Member`.
template <typename R, auto Member> Result<void> read_text(R& record, const Document&, Json& value) {
    if (!value.is_string()) {
        return fail(invalid_type(describe(value), "a string"));
    }
    record.*Member = std::move(value.get_ref<std::string&>());
    return {};
}

// write_text
//
// The text member `Member`; an absent optional text as null.
template <typename R, auto Member> Json write_text(const R& record) {
    const auto& text = record.*Member;
    if constexpr (std::is_same_v<std::decay_t<decltype(text)>, std::optional<std::string>>) {
        return text ? Json(*text) : Json(nullptr);
    } else {
        return Json(text);
    }
}

} // namespace support::json

/*
 * Fills a record from parsed JSON, guided by a RecordInfo table instead of code per type.
 * read_record starts read_fields, which matches members to fields and passes each through
 * read_named to read_field; nested records and lists lead back to read_fields. Strings and raw
 * values are moved out, so the JSON is used up by reading. One as_written flag travels through all
 * calls and is never raised again once cleared. The first error stops the read, leaving the record
 * partly filled.
 */
#include "support/json/read_record.h"

#include "support/json/describe.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace support::json {
namespace {

using support::record::FieldInfo;
using support::record::FieldType;
using support::record::RecordInfo;

// An unsigned integer up to `max`, named `kind` ("u8", "u32") in errors.
Result<std::uint64_t> read_unsigned(const Json& value, std::uint64_t max, std::string_view kind) {
    // is_number_integer is true for both signed and unsigned numbers, so this picks those stored
    // as signed: -1 is an invalid value for "u8", while 1.5 falls to the next check as an invalid
    // type.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return fail(invalid_value(describe(value), kind));
    }
    if (!value.is_number_unsigned()) {
        return fail(invalid_type(describe(value), kind));
    }
    auto number = value.get<std::uint64_t>();
    // For "u8" the limit is 255, so 255 passes and 256 is refused; callers rely on this when they
    // narrow the result.
    if (number > max) {
        return fail(invalid_value(describe(value), kind));
    }
    return number;
}

// Declared ahead because read_field and read_fields call each other for nested records.
Result<void> read_fields(const Document& document, Json& value, const RecordInfo& info,
                         void* record, bool& as_written);

// `as_written` is cleared when the writer would give the value another form.
Result<void> read_field(const Document& document, Json& value, const FieldInfo& field, void* owner,
                        bool& as_written) {
    // field.make(owner) gives the address to write to as an untyped pointer, so the cast in each
    // case has to match the field's declared type. It is called after the value's own type has
    // been checked, so a mismatch leaves the field untouched.
    switch (field.type) {
    case FieldType::String:
        if (!value.is_string()) {
            return fail(invalid_type(describe(value), "a string"));
        }
        *static_cast<std::string*>(field.make(owner)) = std::move(value.get_ref<std::string&>());
        return {};
    case FieldType::Bool:
        if (!value.is_boolean()) {
            return fail(invalid_type(describe(value), "a boolean"));
        }
        *static_cast<bool*>(field.make(owner)) = value.get<bool>();
        return {};
    case FieldType::U8: {
        auto number = read_unsigned(value, 0xff, "u8");
        if (!number) {
            return Error{number.error()};
        }
        *static_cast<std::uint8_t*>(field.make(owner)) = static_cast<std::uint8_t>(*number);
        return {};
    }
    case FieldType::U32: {
        auto number = read_unsigned(value, 0xffffffff, "u32");
        if (!number) {
            return Error{number.error()};
        }
        *static_cast<std::uint32_t*>(field.make(owner)) = static_cast<std::uint32_t>(*number);
        return {};
    }
    case FieldType::Double:
        // Integers are accepted too, so 5 is read as 5.0.
        if (!value.is_number()) {
            return fail(invalid_type(describe(value), "f64"));
        }
        as_written = false; // an integer would come back with a fraction
        *static_cast<double*>(field.make(owner)) = value.get<double>();
        return {};
    case FieldType::Map: {
        if (!value.is_object()) {
            return fail(invalid_type(describe(value), "a map"));
        }
        as_written = false; // its member order is not kept
        auto& map = *static_cast<std::unordered_map<std::string, std::string>*>(field.make(owner));
        for (auto& [key, member] : value.items()) {
            if (!member.is_string()) {
                return fail(invalid_type(describe(member), "a string"));
            }
            map[key] = std::move(member.get_ref<std::string&>());
        }
        return {};
    }
    case FieldType::Value:
        *static_cast<Json*>(field.make(owner)) = std::move(value);
        return {};
    case FieldType::Record:
        return read_fields(document, value, *field.record, field.make(owner), as_written);
    case FieldType::List:
        if (!value.is_array()) {
            return fail(invalid_type(describe(value), "a sequence"));
        }
        // make is called once per element and has to give a new element's address each time; an
        // empty array never calls it. An element's error carries the list's name but not its
        // index.
        for (auto& element : value) {
            if (auto read =
                    read_fields(document, element, *field.record, field.make(owner), as_written);
                !read) {
                return read;
            }
        }
        return {};
    }
    return {};
}

Result<void> read_named(const Document& document, Json& value, const FieldInfo& field, void* record,
                        bool& as_written) {
    // Each level puts its name in front as the error travels outward, so a bad id inside owner
    // reads "`owner`: `id`: invalid type: ...".
    if (auto read = read_field(document, value, field, record, as_written); !read) {
        return fail("`" + std::string(field.name) + "`: " + read.error());
    }
    return {};
}

Result<void> read_fields(const Document& document, Json& value, const RecordInfo& info,
                         void* record, bool& as_written) {
    const auto& fields = info.fields;
    auto kind = [&] { return "struct " + std::string(info.name); };
    // A record may also come as an array with its values in declared order. The length must match
    // exactly, so an optional field left out still needs a null in its place.
    if (value.is_array()) {
        as_written = false; // the writer writes objects
        if (value.size() != fields.size()) {
            return fail("invalid length " + std::to_string(value.size()) + ", expected " + kind() +
                        " with " + std::to_string(fields.size()) + " elements");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].optional && value[i].is_null()) {
                continue;
            }
            if (auto read = read_named(document, value[i], fields[i], record, as_written); !read) {
                return read;
            }
        }
        return {};
    }
    if (!value.is_object()) {
        return fail(invalid_type(describe(value), kind()));
    }
    // A repeated key is an error only when it names a field; unknown members are ignored, repeated
    // or not.
    for (const auto& repeated : document.repeated_keys(value)) {
        if (info.find(repeated) >= 0) {
            return fail("duplicate field `" + repeated + "`");
        }
    }
    // as written: exactly the fields, in declared order; an optional one may
    // be written otherwise than it was read
    const Json::object_t::Container& members = value.get_ref<const Json::object_t&>();
    // An unknown member or an omitted optional one changes the count. If both occur and the counts
    // agree, the comparison of names below finds it.
    if (members.size() != fields.size()) {
        as_written = false;
    }
    // The condition on as_written also guards fields[i]: the loop runs only when both lists have
    // the same length.
    for (std::size_t i = 0; as_written && i < members.size(); ++i) {
        as_written = members[i].first == fields[i].name && !fields[i].optional;
    }
    // Going by the declared fields, not the members, makes the first error reported follow the
    // declared order.
    for (const auto& field : fields) {
        auto member = value.find(std::string(field.name));
        // For an optional field null means the same as absence, and the record keeps what it held.
        // A required field given as null goes on to read_field, which refuses it unless the field
        // takes any value.
        if (member == value.end() || (field.optional && member->is_null())) {
            if (!field.optional) {
                return fail("missing field `" + std::string(field.name) + "`");
            }
            continue;
        }
        if (auto read = read_named(document, *member, field, record, as_written); !read) {
            return read;
        }
    }
    return {};
}

} // namespace

Result<void> read_record(const Document& document, Json& value, const RecordInfo& info,
                         void* record, bool* as_written) {
    // A document that is not compact can never count as written by the writer, whatever its fields
    // hold. After a failed read the answer is false too.
    bool written_so = document.compact();
    auto read = read_fields(document, value, info, record, written_so);
    if (as_written != nullptr) {
        *as_written = read && written_so;
    }
    return read;
}

} // namespace support::json

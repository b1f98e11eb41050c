#include "mods/mod_records.h"

#include "support/json/record.h"

#include <limits>

namespace mods {
namespace {

using namespace support::json;
using support::Result;

// Titles and descriptions take any value, null included.
template <auto Member> Result<void> read_any(SimplifiedModDesc& mod, const Document&, Json& value) {
    mod.*Member = std::move(value);
    return {};
}
template <auto Member> Json write_any(const SimplifiedModDesc& mod) {
    return mod.*Member;
}

const std::array<Field<SimplifiedModDesc>, 5> mod_fields = {{
    {"filename", true, read_text<SimplifiedModDesc, &SimplifiedModDesc::filename>,
     write_text<SimplifiedModDesc, &SimplifiedModDesc::filename>},
    {"version", true, read_text<SimplifiedModDesc, &SimplifiedModDesc::version>,
     write_text<SimplifiedModDesc, &SimplifiedModDesc::version>},
    {"modName", true, read_text<SimplifiedModDesc, &SimplifiedModDesc::modName>,
     write_text<SimplifiedModDesc, &SimplifiedModDesc::modName>},
    {"titles", true, read_any<&SimplifiedModDesc::titles>, write_any<&SimplifiedModDesc::titles>},
    {"description", true, read_any<&SimplifiedModDesc::description>,
     write_any<&SimplifiedModDesc::description>},
}};

Result<void> read_mod(CachedModDesc& entry, const Document& document, Json& value) {
    auto mod = read_record(document, value, "struct SimplifiedModDesc", mod_fields);
    if (!mod) {
        return support::Error{mod.error()};
    }
    entry.mods = std::move(mod).value();
    return {};
}

Result<void> read_stamp(CachedModDesc& entry, const Document&, Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return support::fail(invalid_value(describe(value), "u32"));
    }
    if (!value.is_number_unsigned()) {
        return support::fail(invalid_type(describe(value), "u32"));
    }
    auto stamp = value.get<std::uint64_t>();
    if (stamp > std::numeric_limits<std::uint32_t>::max()) {
        return support::fail(invalid_value(describe(value), "u32"));
    }
    entry.modifiedAt = static_cast<std::uint32_t>(stamp);
    return {};
}

const std::array<Field<CachedModDesc>, 3> entry_fields = {{
    {"mods", true, read_mod, [](const CachedModDesc& e) { return to_json(e.mods); }},
    {"filename", true, read_text<CachedModDesc, &CachedModDesc::filename>,
     write_text<CachedModDesc, &CachedModDesc::filename>},
    {"modifiedAt", true, read_stamp, [](const CachedModDesc& e) { return Json(e.modifiedAt); }},
}};

Result<void> read_entries(CachedModDescriptions& cache, const Document& document, Json& value) {
    if (!value.is_array()) {
        return support::fail(invalid_type(describe(value), "a sequence"));
    }
    for (auto& element : value) {
        auto entry = read_record(document, element, "struct CachedModDesc", entry_fields);
        if (!entry) {
            return support::Error{entry.error()};
        }
        cache.mods.push_back(std::move(entry).value());
    }
    return {};
}

Json write_entries(const CachedModDescriptions& cache) {
    Json out = Json::array();
    for (const auto& entry : cache.mods) {
        out.push_back(write_record(entry, entry_fields));
    }
    return out;
}

const std::array<Field<CachedModDescriptions>, 1> cache_fields = {{
    {"mods", true, read_entries, write_entries},
}};

} // namespace

Json to_json(const SimplifiedModDesc& mod) {
    return write_record(mod, mod_fields);
}

Json to_json(const CachedModDescriptions& cache) {
    return write_record(cache, cache_fields);
}

Result<CachedModDescriptions> read_cache(std::string_view text) {
    auto document = parse_strict(text);
    if (!document) {
        return support::Error{document.error()};
    }
    return read_record(*document, document->value, "struct CachedModDescriptions", cache_fields);
}

} // namespace mods

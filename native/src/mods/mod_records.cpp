/*
 * Ties the cache's record types to their JSON form. Each describe_record overload lists the fields
 * of one type with their JSON names, and the empty type_identity argument selects the overload
 * without needing an object of that type. to_json and read_cache then hand the outermost type to
 * the generic writer and reader.
 */
#include "mods/mod_records.h"

#include "support/json/read_record.h"
#include "support/record/to_json.h"

namespace mods {

using support::record::field;
using support::record::RecordInfo;

const RecordInfo& describe_record(std::type_identity<SimplifiedModDesc>) {
    // Built on the first call and shared afterwards. The names are the file's format: as a missing
    // field is refused, renaming one makes existing cache files unreadable.
    static const RecordInfo info("SimplifiedModDesc",
                                 {
                                     field<&SimplifiedModDesc::filename>("filename"),
                                     field<&SimplifiedModDesc::version>("version"),
                                     field<&SimplifiedModDesc::modName>("modName"),
                                     field<&SimplifiedModDesc::titles>("titles"),
                                     field<&SimplifiedModDesc::description>("description"),
                                 });
    return info;
}

const RecordInfo& describe_record(std::type_identity<CachedModDesc>) {
    // `mods` is a single record here but a list in CachedModDescriptions, so the file nests as
    // {"mods":[{"mods":{...},"filename":"a.zip","modifiedAt":100}]}.
    static const RecordInfo info("CachedModDesc",
                                 {
                                     field<&CachedModDesc::mods>("mods"),
                                     field<&CachedModDesc::filename>("filename"),
                                     field<&CachedModDesc::modifiedAt>("modifiedAt"),
                                 });
    return info;
}

const RecordInfo& describe_record(std::type_identity<CachedModDescriptions>) {
    static const RecordInfo info("CachedModDescriptions",
                                 {
                                     field<&CachedModDescriptions::mods>("mods"),
                                 });
    return info;
}

Json to_json(CachedModDescriptions&& cache) {
    return support::record::to_json(std::move(cache));
}

support::Result<CachedModDescriptions> read_cache(std::string_view text, bool* as_written) {
    return support::json::read_document<CachedModDescriptions>(text, as_written);
}

} // namespace mods

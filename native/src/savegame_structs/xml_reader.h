#pragma once

#include "common/result/result.h"
#include "savegame_structs/file_handle.h"
#include "support/record/record.h"

#include <utility>

// The streaming savegame reader: expat events fill a record as they arrive,
// guided by the record's description. No document tree is built.
namespace savegame_structs {

// The savegame records are described with the shared record description.
using support::record::field;
using support::record::FieldInfo;
using support::record::FieldType;
using support::record::record_info;
using support::record::RecordInfo;

// read_record
//
// Reads the document's root element from `file` as a record described by
// `info` into `root`, a value-initialised record of that type. Reading stops
// at the root's end tag; nothing after it is looked at. The file is closed
// when the call returns. The first failure in document order ends the read.
support::Result<void> read_record(FileHandle file, const RecordInfo& info, void* root);

// read_document<R>
//
// read_record for a record type with a description.
template <typename R> support::Result<R> read_document(FileHandle file) {
    R record{};
    auto read = read_record(std::move(file), record_info<R>(), &record);
    if (!read) {
        return support::fail(read.error());
    }
    return record;
}

} // namespace savegame_structs

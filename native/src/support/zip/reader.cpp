/*
 * Finds the central directory from the end of the archive, turns it into a list of entries and
 * unpacks single entries. Opening goes from find_directory through read_directory, which checks
 * counts, offsets and lengths before using them, to an Archive that owns the source and holds the
 * list. Reading goes from locate, which computes where the data begins, through Input and decode
 * into a wrapper around the caller's sink that checks size and CRC-32. The list does not change
 * after opening, so several readers share it, each with a source of its own.
 */
#include "support/zip/codecs.h"
#include "support/zip/errors.h"
#include "support/zip/little_endian.h"
#include "support/zip/names.h"
#include "support/zip/source.h"
#include "support/zip/zip.h"

#include <algorithm>
#include <zlib.h>

namespace support::zip {
namespace {

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::size_t end_size = 22;
constexpr std::size_t central_size = 46;
constexpr std::size_t local_size = 30;

// Where the central directory is and how many entries it holds.
struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
    std::uint64_t end = 0; // where the records after it begin
};

Error several_disks() {
    return unsupported("archives spread over several disks are not supported");
}

Result<Directory> zip64_directory(Source& source, std::uint64_t locator_at) {
    auto locator = read_range(source, locator_at, 20);
    if (!locator) {
        return locator.error();
    }
    if (get32(*locator, 16) > 1 || get32(*locator, 4) != 0) {
        return several_disks();
    }
    std::uint64_t record_at = get64(*locator, 8);
    auto record = read_range(source, record_at, 56);
    if (!record || get32(*record, 0) != zip64_end_signature) {
        return invalid("bad ZIP64 end of central directory record");
    }
    auto& r = *record;
    if (get32(r, 16) != 0 || get32(r, 20) != 0 || get64(r, 24) != get64(r, 32)) {
        return several_disks();
    }
    // `end` is the start of the ZIP64 record rather than of the classic end record, since the
    // directory has to lie before both.
    return Directory{get64(r, 48), get64(r, 40), get64(r, 32), record_at};
}

Result<Directory> find_directory(Source& source) {
    if (source.size() < end_size) {
        return invalid("too short for an end of central directory record");
    }
    // A comment of up to 0xFFFF bytes may follow the end record, so the record starts within the
    // last 22 + 65535 = 65557 bytes.
    std::uint64_t tail_length = std::min<std::uint64_t>(source.size(), end_size + 0xFFFF);
    std::uint64_t tail_start = source.size() - tail_length;
    auto tail = read_range(source, tail_start, tail_length);
    if (!tail) {
        return tail.error();
    }
    std::span<const std::uint8_t> t = *tail;
    // Searches backwards from the last place where a whole record fits, so the last match wins.
    // The signature can also occur by chance, so a match counts only if its comment fits in the
    // bytes that follow; further bytes after the comment are allowed.
    for (std::size_t at = t.size() - end_size + 1; at-- > 0;) {
        if (get32(t, at) != end_signature || at + end_size + get16(t, at + 20) > t.size()) {
            continue;
        }
        std::uint64_t end_at = tail_start + at;
        // A ZIP64 locator is the 20 bytes right before the end record. When it is there, the ZIP64
        // record is used whether or not the classic fields are saturated.
        if (end_at >= 20) {
            auto locator = read_range(source, end_at - 20, 4);
            if (locator && get32(*locator, 0) == zip64_locator_signature) {
                return zip64_directory(source, end_at - 20);
            }
        }
        if (get16(t, at + 4) != 0 || get16(t, at + 6) != 0 ||
            get16(t, at + 8) != get16(t, at + 10)) {
            return several_disks();
        }
        return Directory{get32(t, at + 16), get32(t, at + 12), get16(t, at + 10), end_at};
    }
    return invalid("no end of central directory record found");
}

// apply_zip64
//
// Replaces the fields saturated at their 32-bit (or 16-bit) maximum by the
// values of the ZIP64 extra field, in the order the format gives.
Result<void> apply_zip64(Entry& entry, std::span<const std::uint8_t> extra) {
    // The area is a sequence of 16-bit id, 16-bit length and data. A length that runs past its end
    // stops the search without an error and leaves the entry's values as they are.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        std::uint16_t id = get16(extra, at);
        std::size_t length = get16(extra, at + 2);
        if (at + 4 + length > extra.size()) {
            return {};
        }
        if (id == 0x0001) {
            auto field = extra.subspan(at + 4, length);
            std::size_t pos = 0;
            // Only saturated values are stored, so the position moves only for those. With size
            // and header offset saturated but not the compressed size, the size is at 0 and the
            // offset at 8.
            for (std::uint64_t* value :
                 {&entry.size, &entry.compressed_size, &entry.local_header_offset}) {
                if (*value != 0xFFFFFFFFu) {
                    continue;
                }
                if (pos + 8 > field.size()) {
                    return invalid("ZIP64 extra field is too short");
                }
                *value = get64(field, pos);
                pos += 8;
            }
            return {};
        }
        at += 4 + length;
    }
    return {};
}

// check_apart
//
// Refuses entries whose data overlap each other or the central directory:
// an archive that stores one piece of data once and lists it many times
// would unpack to many times its size. Each entry takes at least its local
// header and its compressed data.
Result<void> check_apart(const std::vector<Entry>& entries, std::uint64_t directory_at) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans; // begin, end
    spans.reserve(entries.size());
    for (const Entry& e : entries) {
        // Each subtraction is covered by the test before it, so huge values cannot wrap around.
        // With the directory at 100, offset 50 and 20 compressed bytes leave 30, just enough for
        // the local header.
        if (e.local_header_offset > directory_at ||
            e.compressed_size > directory_at - e.local_header_offset ||
            local_size > directory_at - e.local_header_offset - e.compressed_size) {
            return invalid("data of " + e.name + " runs into the central directory");
        }
        spans.emplace_back(e.local_header_offset,
                           e.local_header_offset + local_size + e.compressed_size);
    }
    // Once sorted by start, neighbours are enough: if no entry begins before the previous one
    // ends, no two overlap. Entries with the same offset always fail, as a span is at least 30
    // bytes long.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            return invalid("entries overlap at offset " + std::to_string(spans[i].first));
        }
    }
    return {};
}

Result<std::vector<Entry>> read_directory(Source& source, const Directory& dir) {
    if (dir.offset > dir.end || dir.size > dir.end - dir.offset) {
        return invalid("central directory lies outside the archive");
    }
    // A header takes at least 46 bytes, so a directory of 100 bytes holds at most 2. Together with
    // max_entries this bounds the reserve below, which uses the recorded count.
    if (dir.entries > dir.size / central_size) {
        return invalid("central directory is too small for its entries");
    }
    if (dir.entries > max_entries) {
        return Error{ErrorKind::TooLarge, "the archive holds " + std::to_string(dir.entries) +
                                              " entries, more than the " +
                                              std::to_string(max_entries) + " we read"};
    }
    auto bytes = read_range(source, dir.offset, dir.size);
    if (!bytes) {
        return bytes.error();
    }
    std::span<const std::uint8_t> cd = *bytes;
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(dir.entries));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < dir.entries; ++i) {
        if (at + central_size > cd.size() || get32(cd, at) != central_signature) {
            return invalid("bad central directory header");
        }
        std::size_t name_length = get16(cd, at + 28);
        std::size_t extra_length = get16(cd, at + 30);
        std::size_t comment_length = get16(cd, at + 32);
        // Name, extra field and comment follow the fixed header in this order; `next` is tested
        // before they are sliced.
        std::size_t next = at + central_size + name_length + extra_length + comment_length;
        if (next > cd.size()) {
            return invalid("central directory header runs past the directory");
        }
        // 0xFFFF is the saturated value of this field; apply_zip64 does not look up the real disk
        // number.
        if (get16(cd, at + 34) != 0 && get16(cd, at + 34) != 0xFFFF) {
            return several_disks();
        }
        Entry e;
        e.version_made_by = get16(cd, at + 4);
        e.flags = get16(cd, at + 8);
        e.method = get16(cd, at + 10);
        e.dos_time = get16(cd, at + 12);
        e.dos_date = get16(cd, at + 14);
        e.crc32 = get32(cd, at + 16);
        e.compressed_size = get32(cd, at + 20);
        e.size = get32(cd, at + 24);
        e.external_attributes = get32(cd, at + 38);
        e.local_header_offset = get32(cd, at + 42);
        auto stored_name = cd.subspan(at + central_size, name_length);
        auto extra = cd.subspan(at + central_size + name_length, extra_length);
        // Has to happen before check_apart, which needs the full 64-bit sizes and offsets.
        if (auto widened = apply_zip64(e, extra); !widened) {
            return widened.error();
        }
        e.name = entry_name(stored_name, (e.flags & 0x0800u) != 0, extra);
        entries.push_back(std::move(e));
        at = next;
    }
    if (auto apart = check_apart(entries, dir.offset); !apart) {
        return apart.error();
    }
    return entries;
}

} // namespace

Archive::Archive(std::unique_ptr<Source> source, std::shared_ptr<const std::vector<Entry>> entries)
    : source_(std::move(source)), entries_(std::move(entries)) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

namespace {
Result<std::vector<Entry>> read_entries(Source& source) {
    auto dir = find_directory(source);
    if (!dir) {
        return dir.error();
    }
    return read_directory(source, *dir);
}
} // namespace

// Parses the directory first and moves the source into the Archive only on success; otherwise the
// source is destroyed on return.
Result<Archive> Archive::open_source(std::unique_ptr<Source> source) {
    auto entries = read_entries(*source);
    if (!entries) {
        return entries.error();
    }
    return Archive(std::move(source),
                   std::make_shared<const std::vector<Entry>>(std::move(entries).value()));
}

Result<Archive> Archive::open_memory(std::span<const std::uint8_t> bytes) {
    return open_source(memory_source(bytes));
}

Result<Archive> Archive::open_file(const std::filesystem::path& path) {
    auto source = file_source(path);
    if (!source) {
        return source.error();
    }
    return open_source(std::move(source).value());
}

Result<Archive> Archive::open_read_at(std::uint64_t size, ReadAt read_at) {
    return open_source(read_at_source(size, std::make_shared<const ReadAt>(std::move(read_at))));
}

// Reopens the source but keeps the parsed list, so the directory is neither read nor checked
// again.
Result<Archive> Archive::another_reader() const {
    auto source = source_->reopen();
    if (!source) {
        return source.error();
    }
    return Archive(std::move(source).value(), entries_);
}

// A linear search; of several entries with the same name, the first in directory order is found.
std::optional<std::size_t> Archive::find(std::string_view name) const {
    auto it = std::find_if(entries_->begin(), entries_->end(),
                           [&](const Entry& e) { return e.name == name; });
    if (it == entries_->end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - entries_->begin());
}

// Gives the offset of the entry's compressed bytes. check and read_to both start here, so they
// refuse an entry for the same reasons before any data is decoded.
Result<std::uint64_t> Archive::locate(std::size_t index) {
    if (index >= entries_->size()) {
        return Error{ErrorKind::NotFound, "no entry " + std::to_string(index) + " in the archive"};
    }
    const Entry& entry = (*entries_)[index];
    if (entry.encrypted()) {
        return Error{ErrorKind::Encrypted,
                     "entry " + entry.name + " is encrypted; encrypted entries are not supported"};
    }
    if (!method_supported(entry.method)) {
        return unsupported("compression method " + std::to_string(entry.method) + " of " +
                           entry.name + " is not supported");
    }
    auto local = source_->view(entry.local_header_offset, local_size);
    if (!local || get32(*local, 0) != local_signature) {
        return invalid("bad local file header of " + entry.name);
    }
    // The lengths come from the local header, whose extra field may differ from the directory's.
    // Offset 100 with a 5-byte name and no extra field gives 100 + 30 + 5 = 135.
    std::uint64_t data_at =
        entry.local_header_offset + local_size + get16(*local, 26) + get16(*local, 28);
    // check_apart did not count the local name and extra field, so the exact range is tested here,
    // again by subtraction to avoid wrapping.
    if (data_at > source_->size() || entry.compressed_size > source_->size() - data_at) {
        return invalid("data of " + entry.name + " runs past the end of the archive");
    }
    return data_at;
}

Result<void> Archive::check(std::size_t index) {
    auto located = locate(index);
    if (!located) {
        return located.error();
    }
    return {};
}

Result<void> Archive::read_to(std::size_t index, const Sink& sink) {
    auto data_at = locate(index);
    if (!data_at) {
        return data_at.error();
    }
    const Entry& entry = (*entries_)[index];
    Input input(*source_, *data_at, entry.compressed_size);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t produced = 0;
    // Stands between the decoder and the sink. The size test comes before the sink call, so the
    // sink never gets more than entry.size bytes, however far the data would expand.
    auto checked = [&](std::span<const std::uint8_t> piece) -> Result<void> {
        produced += piece.size();
        if (produced > entry.size) {
            return invalid(entry.name + " holds more data than its recorded size");
        }
        crc = crc32_z(crc, piece.data(), piece.size());
        return sink(piece);
    };
    if (auto decoded = decode(entry, input, checked); !decoded) {
        return decoded;
    }
    // A short size or a wrong CRC-32 shows only at the end, when the sink already has the data, so
    // the caller must discard what it received if this fails.
    if (produced != entry.size) {
        return invalid(entry.name + " holds less data than its recorded size");
    }
    if (crc != entry.crc32) {
        return invalid("CRC-32 mismatch in " + entry.name);
    }
    return {};
}

Result<std::vector<std::uint8_t>> Archive::read(std::size_t index) {
    std::vector<std::uint8_t> out;
    // The test only guards the access to the recorded size; read_to reports an index out of range.
    if (index < entries_->size()) {
        // The recorded size may lie; grow past a modest reservation only as data arrives.
        out.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>((*entries_)[index].size, 64u << 20)));
    }
    auto done = read_to(index, [&](std::span<const std::uint8_t> piece) -> Result<void> {
        out.insert(out.end(), piece.begin(), piece.end());
        return {};
    });
    // The bytes gathered so far are dropped on failure, so the caller gets either the whole entry
    // or an error.
    if (!done) {
        return done.error();
    }
    return out;
}

} // namespace support::zip

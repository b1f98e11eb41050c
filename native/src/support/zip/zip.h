#pragma once

#include "common/result/result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ZIP archives: our reader (stored, deflate, deflate64, bzip2, LZMA, Zstandard
// and XZ entries, ZIP64, UTF-8 / Info-ZIP Unicode / code page 437 names) and our
// writer (Zstandard entries), over the codec libraries.
namespace support::zip {

// ErrorKind
//
// What went wrong, so callers can tell a damaged archive from other failures.
enum class ErrorKind {
    InvalidArchive, // no ZIP archive, or damaged (bad records, bad data, CRC-32 mismatch)
    Unsupported,    // a compression method we do not read, or an archive over several disks
    Encrypted,      // a traditionally or AES encrypted entry: never decrypted
    NotFound,       // no entry of that name or index
    Io,             // the file system failed (open, read, write)
    TooLarge,       // over the format's limits without ZIP64 (the writer), or over
                    // what an archive may cost us (the reader: max_entries, or a
                    // decoder that would need more than 256 MiB of memory)
};

// max_entries
//
// The most entries an archive may hold for the reader: archives reach us
// from other people, and each entry costs memory and time before any is read.
inline constexpr std::size_t max_entries = 100000;

// Error
//
// The kind and the whole text of a failure. An InvalidArchive text always
// contains "invalid Zip archive".
struct Error {
    ErrorKind kind;
    std::string text;
};

// Result<T>
//
// A value or the Error of its failure.
template <typename T> using Result = support::Result<T, Error>;

// Entry
//
// One central-directory record. `name` is UTF-8 text: as stored when the UTF-8
// flag is set, else from a valid Info-ZIP Unicode Path field, else decoded
// from code page 437.
struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_header_offset = 0;
    std::uint32_t external_attributes = 0;
    std::uint16_t version_made_by = 0;
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0;

    // is_folder
    //
    // True when the stored name ends with "/".
    bool is_folder() const { return !name.empty() && name.back() == '/'; }
    bool encrypted() const { return (flags & 1u) != 0 || method == 99; }
};

// Sink
//
// Receives the decompressed bytes of an entry, piece by piece; an error stops
// the reading and is handed back as it is.
using Sink = std::function<Result<void>(std::span<const std::uint8_t>)>;

class Source;

// ReadAt
//
// Reads an archive's bytes at `offset` into `into`, giving how many it read
// (fewer only at the end); the readers of one archive call it from their
// threads at once.
using ReadAt =
    std::function<support::Result<std::size_t>(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Archive
//
// An opened archive: its central directory is read at open, where archives
// with more than max_entries entries or with entries whose data overlap
// (one stored piece of data unpacked many times) are refused; entries are
// decompressed on demand, never past their recorded size, and their CRC-32 is
// checked at the end of each. Movable, not copyable; not for use by two
// threads at once (another_reader gives each thread its own).
class Archive {
  public:
    // open_memory
    //
    // Opens an archive held in memory. The bytes are not copied: they must
    // outlive the Archive.
    static Result<Archive> open_memory(std::span<const std::uint8_t> bytes);

    // open_file
    //
    // Opens an archive file; it is read through an 8,192-byte buffer and kept
    // open until the Archive is destroyed.
    static Result<Archive> open_file(const std::filesystem::path& path);

    // open_read_at
    //
    // Opens an archive of `size` bytes that `read_at` reads, through a buffer
    // of 64 KiB per reader. What it reads must outlive the Archive and every
    // other reader of it.
    static Result<Archive> open_read_at(std::uint64_t size, ReadAt read_at);

    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    // another_reader
    //
    // A second reader of the same archive that shares this one's entries, so
    // that several threads read entries without reading the directory again.
    Result<Archive> another_reader() const;

    // entries
    //
    // Every entry in central-directory order.
    const std::vector<Entry>& entries() const { return *entries_; }

    // find
    //
    // The index of the first entry whose name is exactly `name`.
    std::optional<std::size_t> find(std::string_view name) const;

    // check
    //
    // Opens entry `index` without reading its data: fails as read_to does for
    // an encrypted entry, an unknown method or a bad local header.
    Result<void> check(std::size_t index);

    // read_to
    //
    // Decompresses entry `index` into `sink`. Fails with Encrypted for an
    // encrypted entry, Unsupported for an unknown method, InvalidArchive for a
    // bad local header, bad data, a wrong size or a CRC-32 mismatch (found
    // after the last byte was handed to the sink).
    Result<void> read_to(std::size_t index, const Sink& sink);

    // read
    //
    // The whole decompressed content of entry `index`.
    Result<std::vector<std::uint8_t>> read(std::size_t index);

  private:
    Archive(std::unique_ptr<Source> source, std::shared_ptr<const std::vector<Entry>> entries);
    static Result<Archive> open_source(std::unique_ptr<Source> source);
    // Where the data of entry `index` begins, after the checks of check().
    Result<std::uint64_t> locate(std::size_t index);

    std::unique_ptr<Source> source_;
    std::shared_ptr<const std::vector<Entry>> entries_;
};

// DosDateTime
//
// A moment in the MS-DOS date and time fields of the format (two-second steps).
struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

// dos_date_time
//
// The UTC calendar time of `when`; a year outside 1980 to 2107 gives
// 1980-01-01 00:00:00.
DosDateTime dos_date_time(std::chrono::system_clock::time_point when);

// Compressed
//
// The Zstandard frame the writer stores for some content, with its CRC-32.
struct Compressed {
    std::vector<std::uint8_t> frame;
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
};

// Compressor
//
// The Zstandard (level 3) encoder of the writer's entries, keeping its state
// from one entry to the next: one a thread lets a packer compress entries on
// several and hand the results to Writer::write_compressed in order. Movable,
// not copyable.
class Compressor {
  public:
    Compressor();
    Compressor(Compressor&&) noexcept;
    Compressor& operator=(Compressor&&) noexcept;
    ~Compressor();

    // compress
    //
    // The frame and CRC-32 of `bytes`; fails for 4 GiB or more.
    Result<Compressed> compress(std::span<const std::uint8_t> bytes);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Pull
//
// Hands over the next bytes of a streamed entry into `buffer`: how many it
// filled, 0 at the end, or the error that stops the entry.
using Pull = std::function<Result<std::size_t>(std::span<std::uint8_t>)>;

// Writer
//
// Writes an archive of Zstandard (level 3) entries, one frame each, with one
// timestamp, Unix mode 0o100755, the UTF-8 flag on non-ASCII names that are
// valid UTF-8 (a name that is not would make other readers refuse the whole
// archive), no folder entries, no data descriptors and no ZIP64. Movable, not
// copyable.
class Writer {
  public:
    // create
    //
    // Creates (or truncates) the archive file; every entry gets `stamp`.
    static Result<Writer> create(const std::filesystem::path& path, DosDateTime stamp);

    Writer(Writer&&) noexcept;
    Writer& operator=(Writer&&) noexcept;
    ~Writer();

    // start_entry
    //
    // Begins an entry named `name` (UTF-8). Fails when the name cannot be
    // stored or the archive holds as many entries as the format allows.
    // Entries may be begun ahead; each write goes to the oldest begun entry.
    Result<void> start_entry(std::string name);

    // write_entry
    //
    // Compresses and writes the whole content of the oldest begun entry. On
    // failure the entry is left out and the archive can go on with the next.
    Result<void> write_entry(std::span<const std::uint8_t> bytes);

    // write_compressed
    //
    // As write_entry, for content compressed beforehand; a failed compression
    // leaves the oldest begun entry out and is handed back.
    Result<void> write_compressed(const Result<Compressed>& content);

    // write_streamed
    //
    // As write_entry, for content of `size` bytes that `pull` hands over piece
    // by piece: compressed on `workers` threads of the Zstandard library (0:
    // on this thread) into one frame that is written as it comes, so memory
    // stays bounded whatever the size. The CRC-32 and sizes are filled into
    // the local header at the end. A failed pull or write, or content of
    // another size, leaves the entry out and is handed back.
    Result<void> write_streamed(std::uint64_t size, const Pull& pull, int workers);

    // finish
    //
    // Writes the central directory and the end record and closes the file.
    Result<void> finish();

  private:
    struct State;
    explicit Writer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// enclosed_name
//
// The entry name as a relative path below a target folder, or nothing when it
// has no safe enclosed form: a NUL character, a drive or other prefix, a leading
// separator, or ".." parts that climb above the top. Both "/" and "\" separate
// parts; "." parts are dropped.
std::optional<std::filesystem::path> enclosed_name(std::string_view name);

} // namespace support::zip

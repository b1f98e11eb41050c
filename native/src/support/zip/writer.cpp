/*
 * Writes ZIP archives of Zstandard entries. Names are queued first, and each write takes the
 * oldest one, puts a local header and a frame at the current offset, and keeps a record for the
 * central directory. Content arrives whole, compressed beforehand, or streamed; a streamed entry
 * gets a header with zeros that is filled in once its sizes are known. A failed write goes back to
 * where its entry began, so the next entry overwrites it. finish comes last: it turns the records
 * into the directory, closes the file and cuts off leftover bytes.
 */
#include "common/text/utf8.h"
#include "support/zip/errors.h"
#include "support/zip/file_io.h"
#include "support/zip/little_endian.h"
#include "support/zip/names.h"
#include "support/zip/zip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>
#include <zlib.h>
#include <zstd.h>

namespace support::zip {
namespace {

constexpr int zstd_level = 3;
constexpr std::uint16_t version_needed = 63; // Zstandard entries
constexpr std::uint16_t made_by_unix = (3u << 8) | version_needed;
// A regular file with rwxr-xr-x permissions; the directory stores it in the upper 16 bits of the
// external attributes.
constexpr std::uint32_t unix_mode = 0100755;
constexpr std::uint16_t utf8_flag = 0x0800;
// Compared with >= throughout: the value 0xFFFFFFFF itself marks a ZIP64 field in the format, so
// the largest size stored is one less.
constexpr std::uint64_t limit32 = 0xFFFFFFFFu;
// The end record counts entries in 16 bits.
constexpr std::size_t max_written_entries = 0xFFFF;

// The UTF-8 flag tells readers how to decode the name; set on a name that is
// not valid UTF-8 it makes careful readers refuse the whole archive.
std::uint16_t name_flags(std::string_view name) {
    // An ASCII name reads the same with or without the flag. Both the local header and the
    // directory take their flags from here, so the two agree.
    return is_ascii(name) || !text::is_valid_utf8(name) ? 0 : utf8_flag;
}

Error too_large(std::string detail) {
    return Error{ErrorKind::TooLarge, std::move(detail) + " (ZIP64 is not used)"};
}

Error write_error(const std::filesystem::path& path) {
    return io_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

Error encoder_error(std::size_t code) {
    return io_error(std::string("Zstandard compression failed: ") + ZSTD_getErrorName(code));
}

using Encoder = std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)>;

// Streamed entries are compressed in jobs of this size, one a worker: small
// enough that a file of a few jobs keeps every worker busy, large enough that
// the ratio barely suffers.
constexpr int streamed_job_size = 1 << 20;
// The most bytes one pull can hand over.
constexpr std::size_t streamed_piece_size = 1 << 20;

// Where the CRC-32 and the two sizes stand in a local header.
constexpr std::uint64_t local_header_sizes_at = 14;

// One central-directory record, kept until the archive is finished.
struct Record {
    // The 32-bit fields are narrowed from 64-bit values, so a record is built after those have
    // been checked against limit32.
    std::string name;
    std::uint32_t crc32;
    std::uint32_t compressed_size;
    std::uint32_t size;
    std::uint32_t offset;
};

} // namespace

DosDateTime dos_date_time(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &t);
#else
    gmtime_r(&t, &utc);
#endif
    int year = utc.tm_year + 1900;
    if (year < 1980 || year > 2107) {
        // Month 1 and day 1 with year bits of 0; a plain zero date would have month 0 and day 0,
        // which is no calendar day.
        return DosDateTime{0, (1u << 5) | 1u};
    }
    // 2024-03-15 13:45:30 gives the time 13 << 11 | 45 << 5 | 15 = 28079 and the date 44 << 9 | 3
    // << 5 | 15 = 22639. Second 31 also gives 15. The year has seven bits, hence the last year
    // 2107 = 1980 + 127.
    return DosDateTime{
        static_cast<std::uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
        static_cast<std::uint16_t>(((year - 1980) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday)};
}

struct Compressor::Context {
    // Null when the library cannot allocate it; compress checks for that.
    Encoder encoder{ZSTD_createCCtx(), &ZSTD_freeCCtx};
    // Kept for the next entry: a fresh buffer an entry would leave the
    // allocator holding freed memory on every compressing thread.
    std::vector<std::uint8_t> output;
};

Compressor::Compressor() : context_(std::make_unique<Context>()) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Context.
Compressor::Compressor(Compressor&&) noexcept = default;
Compressor& Compressor::operator=(Compressor&&) noexcept = default;
Compressor::~Compressor() = default;

Result<Compressed> Compressor::compress(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= limit32) {
        return too_large("a file of 4 GiB or more cannot be stored");
    }
    // The context is also null in a Compressor that has been moved from.
    if (!context_ || !context_->encoder) {
        return io_error("cannot start the Zstandard encoder");
    }
    auto& output = context_->output;
    // The bound is the worst case for this input, so the encoder cannot run out of room. Shrinking
    // a vector keeps its capacity, so smaller entries that follow do not allocate here.
    output.resize(ZSTD_compressBound(bytes.size()));
    std::size_t n = ZSTD_compressCCtx(context_->encoder.get(), output.data(), output.size(),
                                      bytes.data(), bytes.size(), zstd_level);
    if (ZSTD_isError(n)) {
        return encoder_error(n);
    }
    // Frames wait for their turn in the archive: they hold only their size.
    Compressed out;
    out.frame.assign(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(n));
    // Taken over the uncompressed bytes, as the format wants; the _z variant accepts a size_t
    // length.
    out.crc32 =
        static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), bytes.data(), bytes.size()));
    out.size = bytes.size();
    return out;
}

struct Writer::State {
    std::filesystem::path path;
    std::FILE* file = nullptr;
    DosDateTime stamp;
    std::vector<Record> records;
    // Counted against the entry limit together with the records.
    std::deque<std::string> started; // entries begun and not yet written, oldest first
    // Where the next byte goes, counted here instead of asked from the file; headers, the
    // directory and the final file size rely on it.
    std::uint64_t offset = 0;
    // The stdio buffer of `file`, so it must live until the file is closed.
    std::vector<char> buffer = std::vector<char>(1 << 20);
    Compressor compressor;
    // The encoder of streamed entries, kept with its threads for the next one.
    Encoder streaming{nullptr, &ZSTD_freeCCtx};
    // The count asked for, even if the library refused it; otherwise each entry would build a new
    // encoder.
    int streaming_workers = 0;
    std::vector<std::uint8_t> piece, output;

    // Closing flushes through `buffer`, which still exists here because members are destroyed
    // after this body.
    ~State() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }

    // The offset moves only after a complete write. After a failure the file position may be ahead
    // of it, so the caller has to rewind.
    bool put(const void* data, std::size_t n) {
        if (n == 0) {
            return true;
        }
        if (std::fwrite(data, 1, n, file) != n) {
            return false;
        }
        offset += n;
        return true;
    }

    // The queue must not be empty. Callers take the name before their other checks, so a failing
    // entry uses up its own name and later content still meets the right one.
    std::string take_started() {
        std::string name = std::move(started.front());
        started.pop_front();
        return name;
    }

    // The fixed part is 30 bytes. The CRC-32 follows a 4-byte signature and five 2-byte fields,
    // which is the 14 of local_header_sizes_at; adding a field before it would break the later
    // patch.
    bool put_local_header(const std::string& name, std::uint32_t crc32,
                          std::uint64_t compressed_size, std::uint64_t size) {
        std::vector<std::uint8_t> header;
        header.reserve(30 + name.size());
        put32(header, 0x04034b50);
        put16(header, version_needed);
        put16(header, name_flags(name));
        put16(header, 93);
        put16(header, stamp.time);
        put16(header, stamp.date);
        put32(header, crc32);
        put32(header, static_cast<std::uint32_t>(compressed_size));
        put32(header, static_cast<std::uint32_t>(size));
        put16(header, static_cast<std::uint32_t>(name.size()));
        put16(header, 0);
        header.insert(header.end(), name.begin(), name.end());
        return put(header.data(), header.size());
    }

    // Leaves the entry begun at `start` out: the next one is written there.
    Error rewind(std::uint64_t start, Error error) {
        // The stream's error flag would otherwise outlast the failed write.
        std::clearerr(file);
        seek(file, start);
        // Bytes after `start` may remain in the file until later writes cover them or finish cuts
        // them off.
        offset = start;
        return error;
    }

    // The streaming encoder with `workers` threads; one the library cannot
    // give threads compresses on the caller's.
    ZSTD_CCtx* streaming_encoder(int workers) {
        // An encoder is reused only for the same worker count; its threads are then reused too.
        if (!streaming || streaming_workers != workers) {
            streaming.reset(ZSTD_createCCtx());
            if (!streaming) {
                return nullptr;
            }
            ZSTD_CCtx_setParameter(streaming.get(), ZSTD_c_compressionLevel, zstd_level);
            // A library built without threads rejects the worker count. The job size is then
            // skipped, as it has meaning only with workers.
            if (workers > 0 &&
                !ZSTD_isError(ZSTD_CCtx_setParameter(streaming.get(), ZSTD_c_nbWorkers, workers))) {
                ZSTD_CCtx_setParameter(streaming.get(), ZSTD_c_jobSize, streamed_job_size);
            }
            streaming_workers = workers;
            piece.resize(streamed_piece_size);
            output.resize(ZSTD_CStreamOutSize());
        }
        // Drops the session but keeps level, workers and job size, so those are set once per
        // encoder.
        ZSTD_CCtx_reset(streaming.get(), ZSTD_reset_session_only);
        return streaming.get();
    }
};

Writer::Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

Result<Writer> Writer::create(const std::filesystem::path& path, DosDateTime stamp) {
    auto state = std::make_unique<State>();
    state->path = path;
    state->stamp = stamp;
    state->file = open_file(path, true);
    if (state->file == nullptr) {
        return io_error("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    // Must come before the first write: setvbuf is valid only on a stream not yet used.
    std::setvbuf(state->file, state->buffer.data(), _IOFBF, state->buffer.size());
    return Writer(std::move(state));
}

Result<void> Writer::start_entry(std::string name) {
    // The name length is a 16-bit field in both headers.
    if (name.empty() || name.size() > 0xFFFF) {
        return Error{ErrorKind::TooLarge, "an entry name must have 1 to 65,535 bytes"};
    }
    // Queued names count as if written: with 65,530 records and 5 queued, the next is refused. An
    // entry that is left out gives its place back.
    if (state_->records.size() + state_->started.size() >= max_written_entries) {
        return too_large("the archive holds as many entries as the format allows");
    }
    state_->started.push_back(std::move(name));
    return {};
}

Result<void> Writer::write_entry(std::span<const std::uint8_t> bytes) {
    // Tested here as well as in write_compressed, so that nothing is compressed without a name to
    // store it under.
    if (state_->started.empty()) {
        return io_error("no entry was started");
    }
    return write_compressed(state_->compressor.compress(bytes));
}

Result<void> Writer::write_compressed(const Result<Compressed>& compressed) {
    State& s = *state_;
    if (s.started.empty()) {
        return io_error("no entry was started");
    }
    std::string name = s.take_started();
    if (!compressed) {
        return compressed.error();
    }
    const Compressed& content = *compressed;
    // Both sizes are tested, since content that does not compress gives a frame slightly larger
    // than itself.
    if (content.frame.size() >= limit32 || content.size >= limit32) {
        return too_large("an entry of 4 GiB or more cannot be stored");
    }
    // The directory stores the start of each entry in 32 bits. Only the start is tested here;
    // finish tests where the directory begins.
    if (s.offset >= limit32) {
        return too_large("the archive has grown past 4 GiB");
    }
    std::uint64_t start = s.offset;
    if (!s.put_local_header(name, content.crc32, content.frame.size(), content.size) ||
        !s.put(content.frame.data(), content.frame.size())) {
        // The error is built as an argument, so errno is read before rewind's own calls can change
        // it.
        return s.rewind(start, write_error(s.path));
    }
    // Added after header and frame are both written, so an entry left out does not appear in the
    // directory.
    s.records.push_back(
        Record{std::move(name), content.crc32, static_cast<std::uint32_t>(content.frame.size()),
               static_cast<std::uint32_t>(content.size), static_cast<std::uint32_t>(start)});
    return {};
}

Result<void> Writer::write_streamed(std::uint64_t size, const Pull& pull, int workers) {
    State& s = *state_;
    if (s.started.empty()) {
        return io_error("no entry was started");
    }
    std::string name = s.take_started();
    if (size >= limit32) {
        return too_large("a file of 4 GiB or more cannot be stored");
    }
    if (s.offset >= limit32) {
        return too_large("the archive has grown past 4 GiB");
    }
    // The returned encoder is fresh for a new frame; the pledged size must be set before any data
    // goes in.
    ZSTD_CCtx* encoder = s.streaming_encoder(workers);
    if (encoder == nullptr) {
        return io_error("cannot start the Zstandard encoder");
    }
    // The frame names its size, as the frames of write_entry do.
    ZSTD_CCtx_setPledgedSrcSize(encoder, size);
    std::uint64_t start = s.offset;
    // A frame left half-way is dropped with its encoder: the library's
    // workers may still hold jobs of it, and only freeing waits for them.
    auto leave_out = [&](Error error) {
        // The next streamed entry finds no encoder and builds a new one.
        s.streaming.reset();
        return s.rewind(start, std::move(error));
    };
    // Zeros hold the place of the CRC-32 and sizes, which are known after the last pull.
    if (!s.put_local_header(name, 0, 0, 0)) {
        return leave_out(write_error(s.path));
    }
    std::uint64_t data_start = s.offset;
    auto crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    for (bool ended = false; !ended;) {
        auto got = pull(s.piece);
        if (!got) {
            return leave_out(got.error());
        }
        total += *got;
        // An empty pull still goes through the encoder to close the frame, so content of 0 bytes
        // gets a valid empty frame.
        ended = *got == 0;
        // With a size of 5, pulls of 3 and 3 stop at 6 as "more"; pulls of 3 and 0 stop at 3 as
        // "fewer". Testing before compression keeps surplus bytes from reaching the encoder.
        if (total > size || (ended && total != size)) {
            return leave_out(io_error("the content of " + name + " has " +
                                      (ended ? "fewer" : "more") + " bytes than " +
                                      std::to_string(size)));
        }
        crc = crc32_z(crc, s.piece.data(), *got);
        ZSTD_inBuffer in{s.piece.data(), *got, 0};
        auto mode = ended ? ZSTD_e_end : ZSTD_e_continue;
        // One piece may need several output buffers. While content continues, the piece is done
        // once its input is consumed, even if the encoder still holds output; at the end, it must
        // report 0 bytes left.
        for (bool flushed = false; !flushed;) {
            ZSTD_outBuffer out{s.output.data(), s.output.size(), 0};
            std::size_t left = ZSTD_compressStream2(encoder, &out, &in, mode);
            if (ZSTD_isError(left)) {
                return leave_out(encoder_error(left));
            }
            if (!s.put(s.output.data(), out.pos)) {
                return leave_out(write_error(s.path));
            }
            flushed = ended ? left == 0 : in.pos == in.size;
        }
    }
    // put advanced the offset by each output buffer, so the difference is the length of the frame.
    std::uint64_t compressed_size = s.offset - data_start;
    if (compressed_size >= limit32) {
        return leave_out(too_large("an entry of 4 GiB or more cannot be stored"));
    }
    std::vector<std::uint8_t> sizes;
    put32(sizes, static_cast<std::uint32_t>(crc));
    put32(sizes, static_cast<std::uint32_t>(compressed_size));
    put32(sizes, static_cast<std::uint32_t>(size));
    // For an entry at 1,000 this overwrites bytes 1,014 to 1,025. It uses fwrite and not put
    // because the offset must not grow, then returns to the end of the frame for the next entry.
    if (seek(s.file, start + local_header_sizes_at) != 0 ||
        std::fwrite(sizes.data(), 1, sizes.size(), s.file) != sizes.size() ||
        seek(s.file, s.offset) != 0) {
        return leave_out(write_error(s.path));
    }
    s.records.push_back(Record{std::move(name), static_cast<std::uint32_t>(crc),
                               static_cast<std::uint32_t>(compressed_size),
                               static_cast<std::uint32_t>(size),
                               static_cast<std::uint32_t>(start)});
    return {};
}

Result<void> Writer::finish() {
    State& s = *state_;
    if (s.file == nullptr) {
        return io_error("the archive is already finished");
    }
    std::uint64_t directory_at = s.offset;
    std::vector<std::uint8_t> directory;
    // Each record takes 46 bytes plus its name: three names of 5 bytes make 153. Names begun but
    // not written have no record and are ignored.
    for (const Record& r : s.records) {
        put32(directory, 0x02014b50);
        put16(directory, made_by_unix);
        put16(directory, version_needed);
        put16(directory, name_flags(r.name));
        put16(directory, 93);
        put16(directory, s.stamp.time);
        put16(directory, s.stamp.date);
        put32(directory, r.crc32);
        put32(directory, r.compressed_size);
        put32(directory, r.size);
        put16(directory, static_cast<std::uint32_t>(r.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, unix_mode << 16);
        put32(directory, r.offset);
        directory.insert(directory.end(), r.name.begin(), r.name.end());
    }
    // Measured before the end record is appended to the same vector, since that record must state
    // the size of the directory alone.
    std::uint64_t directory_size = directory.size();
    if (directory_at >= limit32 || directory_size >= limit32) {
        return too_large("the archive has grown past 4 GiB");
    }
    put32(directory, 0x06054b50);
    put16(directory, 0);
    put16(directory, 0);
    // The count appears twice: entries on this disk and entries in total, equal in a one-part
    // archive.
    put16(directory, static_cast<std::uint32_t>(s.records.size()));
    put16(directory, static_cast<std::uint32_t>(s.records.size()));
    put32(directory, static_cast<std::uint32_t>(directory_size));
    put32(directory, static_cast<std::uint32_t>(directory_at));
    put16(directory, 0);
    bool written = s.put(directory.data(), directory.size());
    // Cleared before closing, so the destructor does not close it again and a second finish
    // reports an error.
    std::FILE* file = std::exchange(s.file, nullptr);
    // Closing flushes what is still buffered, so a full disk may show up only here.
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        return write_error(s.path);
    }
    // An entry left out at the end may have left bytes past the end record.
    std::error_code ec;
    // Done after closing, when the flushed bytes count towards the size. If the size cannot be
    // read, the call gives a value unlike the offset and the resize is tried anyway; its result
    // then decides.
    if (std::filesystem::file_size(s.path, ec) != s.offset) {
        std::filesystem::resize_file(s.path, s.offset, ec);
        if (ec) {
            return io_error("cannot write " + s.path.string() + ": " + ec.message());
        }
    }
    return {};
}

} // namespace support::zip

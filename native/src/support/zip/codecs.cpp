/*
 * Decompresses one ZIP entry from an Input to a Sink, choosing the decoder by the entry's method
 * number. The decoders built on zlib, bzip2, liblzma and Zstandard follow one pattern: start the
 * library's state, wrap a single library call in a Step, let drive() run it to the end, then
 * release the state whatever the outcome. drive() alone reads the input and writes the output for
 * them, while stored entries and inflate64 do not use it. Output reaches the sink piece by piece,
 * so a failure may come after part of the entry has been delivered.
 */
#include "support/zip/codecs.h"

#include "support/zip/errors.h"

#include <algorithm>
#include <bzlib.h>
#include <cstdlib>
#include <functional>
#include <lzma.h>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace support::zip {
namespace {

// The most output one Step can produce, and so the largest piece drive() passes to the sink.
constexpr std::size_t output_size = 64 * 1024;

// The most memory a decoder may take for one entry: LZMA and XZ headers name
// their dictionary size, up to 4 GiB, and the libraries allocate it at once.
constexpr std::uint64_t max_decoder_memory = 256u << 20;

Error too_much_memory(std::string_view codec, const std::string& entry) {
    return Error{ErrorKind::TooLarge, std::string(codec) + " data of " + entry +
                                          " needs more than the 256 MiB of memory we allow"};
}

// Step
//
// One call of a library decoder: consumes from `in`, fills `out`, and says
// whether its stream has ended.
struct Buffers {
    // A Step must lower in_left and out_left by what it used, because drive() works out its
    // progress from them alone.
    const std::uint8_t* in;
    std::size_t in_left;
    std::uint8_t* out;
    std::size_t out_left;
};
using Step = std::function<Result<bool>(Buffers&)>;

// drive
//
// The loop every library decoder shares: feed pieces, flush output, stop at
// the end of the stream; a call that makes no progress means the data ended
// early or is damaged.
Result<void> drive(Input& in, const Sink& out, const Step& step, std::string_view name) {
    std::vector<std::uint8_t> buffer(output_size);
    std::span<const std::uint8_t> pending;
    for (;;) {
        // A new piece is fetched only when the last one is used up. Once the input is done the
        // step still runs with nothing pending, so that output held back inside the decoder comes
        // out.
        if (pending.empty() && !in.done()) {
            auto piece = in.next();
            if (!piece) {
                return piece.error();
            }
            pending = *piece;
        }
        Buffers b{pending.data(), pending.size(), buffer.data(), buffer.size()};
        auto ended = step(b);
        if (!ended) {
            return ended.error();
        }
        std::size_t consumed = pending.size() - b.in_left;
        std::size_t produced = buffer.size() - b.out_left;
        pending = pending.subspan(consumed);
        if (produced > 0) {
            // Sent before the end is checked, because the call that ends the stream may also have
            // produced the last bytes.
            if (auto sent = out(std::span<const std::uint8_t>(buffer.data(), produced)); !sent) {
                return sent;
            }
        }
        if (*ended) {
            return {};
        }
        // Without this check truncated data would loop forever: no input is left, and the step
        // neither ends nor fails. Input still pending means the decoder is stuck on it instead.
        if (consumed == 0 && produced == 0) {
            return invalid(std::string(name) +
                           (pending.empty() ? " data ends early" : " data cannot be decoded"));
        }
    }
}

Result<void> inflate_raw(Input& in, const Sink& out) {
    z_stream z{};
    // Negative window bits tell zlib to expect raw deflate data, with no zlib header or checksum
    // around it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return io_error("cannot start the deflate decoder");
    }
    auto result = drive(
        in, out,
        [&](Buffers& b) -> Result<bool> {
            z.next_in = const_cast<Bytef*>(b.in);
            z.avail_in = static_cast<uInt>(b.in_left);
            z.next_out = b.out;
            z.avail_out = static_cast<uInt>(b.out_left);
            int ret = inflate(&z, Z_NO_FLUSH);
            b.in_left = z.avail_in;
            b.out_left = z.avail_out;
            if (ret == Z_STREAM_END) {
                return true;
            }
            // Z_BUF_ERROR only says that this call could make no progress; drive() notices that
            // and words the failure.
            if (ret != Z_OK && ret != Z_BUF_ERROR) {
                return invalid(std::string("bad deflate data: ") + (z.msg ? z.msg : "error"));
            }
            return false;
        },
        "deflate");
    inflateEnd(&z);
    return result;
}

Result<void> bunzip(Input& in, const Sink& out) {
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) {
        return io_error("cannot start the bzip2 decoder");
    }
    auto result = drive(
        in, out,
        [&](Buffers& b) -> Result<bool> {
            s.next_in = const_cast<char*>(reinterpret_cast<const char*>(b.in));
            s.avail_in = static_cast<unsigned>(b.in_left);
            s.next_out = reinterpret_cast<char*>(b.out);
            s.avail_out = static_cast<unsigned>(b.out_left);
            int ret = BZ2_bzDecompress(&s);
            b.in_left = s.avail_in;
            b.out_left = s.avail_out;
            if (ret == BZ_STREAM_END) {
                return true;
            }
            // bzip2 answers BZ_OK even when it lacks input, so truncated data is caught by drive()
            // and not here.
            if (ret != BZ_OK) {
                return invalid("bad bzip2 data (code " + std::to_string(ret) + ")");
            }
            return false;
        },
        "bzip2");
    BZ2_bzDecompressEnd(&s);
    return result;
}

// Takes over a stream its caller has already started and ends it on success and failure alike, so
// callers must not call lzma_end after it.
Result<void> run_lzma(lzma_stream& s, const Entry& entry, Input& in, const Sink& out,
                      std::string_view name) {
    auto result = drive(
        in, out,
        [&](Buffers& b) -> Result<bool> {
            s.next_in = b.in;
            s.avail_in = b.in_left;
            s.next_out = b.out;
            s.avail_out = b.out_left;
            // drive() has fetched the current piece by now, so done() tells whether it is the last
            // one. LZMA_FINISH then lets the library know that no input will follow.
            lzma_ret ret = lzma_code(&s, in.done() ? LZMA_FINISH : LZMA_RUN);
            b.in_left = s.avail_in;
            b.out_left = s.avail_out;
            if (ret == LZMA_STREAM_END) {
                return true;
            }
            // Comes from the limit unxz sets; unlzma checks its dictionary size itself before
            // starting.
            if (ret == LZMA_MEMLIMIT_ERROR) {
                return too_much_memory(name, entry.name);
            }
            if (ret != LZMA_OK && ret != LZMA_BUF_ERROR) {
                return invalid("bad " + std::string(name) + " data (code " + std::to_string(ret) +
                               ")");
            }
            return false;
        },
        name);
    lzma_end(&s);
    return result;
}

// The ZIP form of LZMA: a 2-byte version, a 2-byte properties size and the
// properties, then raw LZMA1 data; its end marker is optional, so the decoder
// is told the size too.
Result<void> unlzma(const Entry& entry, Input& in, const Sink& out) {
    auto header = in.take(9);
    // Nine bytes: version at 0 and 1, properties size at 2 and 3, properties at 4 to 8. The
    // version is not looked at.
    if (!header) {
        return invalid("LZMA header ends early");
    }
    // The size is little-endian, so 5 is stored as the bytes 5 and 0.
    if ((*header)[2] != 5 || (*header)[3] != 0) {
        return invalid("bad LZMA properties size");
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // On success the library allocates the options with malloc, so each path from here on must
    // free them.
    if (lzma_properties_decode(&filters[0], nullptr, header->data() + 4, 5) != LZMA_OK) {
        return invalid("bad LZMA properties");
    }
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // The decoder allocates the dictionary the header asks for, up to 4 GiB;
    // history past the entry's own size is never referred to.
    auto needed = std::max<std::uint64_t>(entry.size, LZMA_DICT_SIZE_MIN);
    // A header asking for 4 GiB in a 1 MiB entry gets a 1 MiB dictionary. The cast cannot lose
    // bits, since `needed` is smaller than a 32-bit value here.
    if (options->dict_size > needed) {
        options->dict_size = static_cast<std::uint32_t>(needed);
    }
    if (options->dict_size > max_decoder_memory) {
        free(options);
        return too_much_memory("LZMA", entry.name);
    }
    // The extended filter id makes the decoder read the ext_ fields set below, which carry the
    // size and permit an end marker.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    // The 64-bit size is split in two: 5 GiB gives 1073741824 in the low half and 1 in the high
    // half.
    options->ext_size_low = static_cast<std::uint32_t>(entry.size);
    options->ext_size_high = static_cast<std::uint32_t>(entry.size >> 32);
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_ret started = lzma_raw_decoder(&s, filters);
    // The decoder has taken what it needs from the options during its setup, so they go before the
    // result is checked.
    free(options);
    if (started != LZMA_OK) {
        return invalid("LZMA decoder refused the properties");
    }
    return run_lzma(s, entry, in, out, "LZMA");
}

Result<void> unxz(const Entry& entry, Input& in, const Sink& out) {
    lzma_stream s = LZMA_STREAM_INIT;
    // Here the library enforces the memory limit, because the dictionary size only shows up while
    // the data is being decoded.
    if (lzma_stream_decoder(&s, max_decoder_memory, 0) != LZMA_OK) {
        return io_error("cannot start the XZ decoder");
    }
    return run_lzma(s, entry, in, out, "XZ");
}

Result<void> unzstd(Input& in, const Sink& out) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (d == nullptr) {
        return io_error("cannot start the Zstandard decoder");
    }
    auto result = drive(
        in, out,
        [&](Buffers& b) -> Result<bool> {
            ZSTD_inBuffer input{b.in, b.in_left, 0};
            ZSTD_outBuffer output{b.out, b.out_left, 0};
            std::size_t ret = ZSTD_decompressStream(d, &output, &input);
            if (ZSTD_isError(ret)) {
                return invalid(std::string("bad Zstandard data: ") + ZSTD_getErrorName(ret));
            }
            // The library reports positions from the start of each buffer, so they are subtracted
            // to get what is left.
            b.in_left -= input.pos;
            b.out_left -= output.pos;
            // Frames may follow each other; the entry ends with its last byte.
            return ret == 0 && b.in_left == 0 && in.done();
        },
        "Zstandard");
    ZSTD_freeDStream(d);
    return result;
}

} // namespace

// Must list the same methods as the cases of decode(), or an entry is accepted here and refused
// there, or the reverse.
bool method_supported(std::uint16_t method) {
    switch (method) {
    case 0:
    case 8:
    case 9:
    case 12:
    case 14:
    case 93:
    case 95:
        return true;
    default:
        return false;
    }
}

Result<void> decode(const Entry& entry, Input& in, const Sink& out) {
    switch (entry.method) {
    case 0:
        // Stored data needs no decoder: each piece goes to the sink as it is, and an empty piece
        // marks the end.
        for (;;) {
            auto piece = in.next();
            if (!piece) {
                return piece.error();
            }
            if (piece->empty()) {
                return {};
            }
            if (auto sent = out(*piece); !sent) {
                return sent;
            }
        }
    case 8:
        return inflate_raw(in, out);
    case 9:
        return inflate64(in, out);
    case 12:
        return bunzip(in, out);
    case 14:
        return unlzma(entry, in, out);
    case 93:
        return unzstd(in, out);
    case 95:
        return unxz(entry, in, out);
    default:
        return unsupported("compression method " + std::to_string(entry.method) +
                           " is not supported");
    }
}

} // namespace support::zip

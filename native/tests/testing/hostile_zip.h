#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

// Archives built byte by byte, so that tests can write what no honest writer
// would: sizes that lie, entries that share their data, huge expansion.
namespace hostile_zip {

using Bytes = std::vector<std::uint8_t>;

// Compressed
//
// An entry's data as stored, with what its central-directory record claims.
struct Compressed {
    std::uint16_t method = 0; // 0 stored, 8 deflate
    Bytes data;
    std::uint32_t crc32 = 0;
    std::uint32_t size = 0;
};

inline Compressed stored(const std::string& text) {
    Compressed c;
    c.data.assign(text.begin(), text.end());
    c.crc32 =
        static_cast<std::uint32_t>(::crc32(0, c.data.data(), static_cast<uInt>(c.data.size())));
    c.size = static_cast<std::uint32_t>(c.data.size());
    return c;
}

// deflated_zeros
//
// `n` zero bytes as a raw deflate stream: about a thousandth of their size.
inline Compressed deflated_zeros(std::uint32_t n) {
    Compressed c;
    c.method = 8;
    c.size = n;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes zeros(1 << 20, 0);
    Bytes out(1 << 16);
    uLong crc = ::crc32(0, nullptr, 0);
    for (std::uint32_t left = n;;) {
        std::uint32_t piece =
            std::min<std::uint32_t>(left, static_cast<std::uint32_t>(zeros.size()));
        crc = ::crc32(crc, zeros.data(), piece);
        left -= piece;
        z.next_in = zeros.data();
        z.avail_in = piece;
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, flush);
            c.data.insert(c.data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH && status == Z_STREAM_END) {
            break;
        }
    }
    deflateEnd(&z);
    c.crc32 = static_cast<std::uint32_t>(crc);
    return c;
}

// Builder
//
// Local entries first, each answering its offset; then central-directory
// records that may point anywhere; then finish() for the whole archive.
class Builder {
  public:
    std::uint32_t add_local(const std::string& name, const Compressed& c) {
        auto offset = static_cast<std::uint32_t>(bytes_.size());
        put32(bytes_, 0x04034b50);
        put16(bytes_, 20);
        put16(bytes_, 0);
        put16(bytes_, c.method);
        put32(bytes_, 0); // time and date
        put32(bytes_, c.crc32);
        put32(bytes_, static_cast<std::uint32_t>(c.data.size()));
        put32(bytes_, c.size);
        put16(bytes_, static_cast<std::uint16_t>(name.size()));
        put16(bytes_, 0);
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        bytes_.insert(bytes_.end(), c.data.begin(), c.data.end());
        return offset;
    }

    void add_central(const std::string& name, const Compressed& c, std::uint32_t offset) {
        put32(directory_, 0x02014b50);
        put16(directory_, 20);
        put16(directory_, 20);
        put16(directory_, 0);
        put16(directory_, c.method);
        put32(directory_, 0);
        put32(directory_, c.crc32);
        put32(directory_, static_cast<std::uint32_t>(c.data.size()));
        put32(directory_, c.size);
        put16(directory_, static_cast<std::uint16_t>(name.size()));
        put32(directory_, 0); // extra and comment lengths
        put32(directory_, 0); // disk and internal attributes
        put32(directory_, 0); // external attributes
        put32(directory_, offset);
        directory_.insert(directory_.end(), name.begin(), name.end());
        ++count_;
    }

    // add
    //
    // An honest entry: its local record and its central record.
    void add(const std::string& name, const Compressed& c) {
        add_central(name, c, add_local(name, c));
    }

    Bytes finish() const {
        Bytes out = bytes_;
        auto directory_at = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), directory_.begin(), directory_.end());
        if (count_ > 0xFFFF) { // the count needs the ZIP64 end records
            auto record_at = out.size();
            put32(out, 0x06064b50);
            put64(out, 44);
            put32(out, 20 | 20u << 16); // made by, needed
            put64(out, 0);              // disks
            put64(out, count_);
            put64(out, count_);
            put64(out, directory_.size());
            put64(out, directory_at);
            put32(out, 0x07064b50);
            put32(out, 0);
            put64(out, record_at);
            put32(out, 1);
        }
        put32(out, 0x06054b50);
        put32(out, 0); // disks
        std::uint16_t count = count_ > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(count_);
        put16(out, count);
        put16(out, count);
        put32(out, static_cast<std::uint32_t>(directory_.size()));
        put32(out, directory_at);
        put16(out, 0);
        return out;
    }

  private:
    static void put16(Bytes& b, std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    static void put32(Bytes& b, std::uint32_t v) {
        put16(b, static_cast<std::uint16_t>(v));
        put16(b, static_cast<std::uint16_t>(v >> 16));
    }

    static void put64(Bytes& b, std::uint64_t v) {
        put32(b, static_cast<std::uint32_t>(v));
        put32(b, static_cast<std::uint32_t>(v >> 32));
    }

    Bytes bytes_;
    Bytes directory_;
    std::size_t count_ = 0;
};

} // namespace hostile_zip

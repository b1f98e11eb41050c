// Deflate64: deflate with a 64 KiB window, length code 285 carrying 16 extra
// bits and two more distance codes. No packaged library decodes it.
#include "support/zip/codecs.h"
#include "support/zip/errors.h"

#include <array>
#include <vector>

namespace support::zip {
namespace {

// A power of two, so a window index wraps with a mask, and equal to the largest distance the
// tables can give: 49153 plus 14 extra bits reaches 65536.
constexpr std::size_t window_size = 64 * 1024;
constexpr int max_bits = 15;
constexpr int max_lengths = 288;
constexpr int max_distances = 32;

// Indexed by the symbol minus 257. Symbol 265 gives index 8: base 11 and one extra bit, so length
// 11 or 12. The last entry starts again at 3, and its 16 extra bits reach 65538.
constexpr std::array<std::uint16_t, 29> length_base = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr std::array<std::uint32_t, 32> distance_base = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> distance_extra = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                                         4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                                         10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

// A canonical Huffman code: how many codes of each length, and the symbols
// ordered by code.
struct Huffman {
    std::array<std::uint16_t, max_bits + 1> count{};
    std::array<std::uint16_t, max_lengths> symbol{};
};

// build
//
// False when the lengths over-subscribe the code. An incomplete code is
// allowed only for a single code (as zlib does).
bool build(Huffman& h, const std::uint8_t* lengths, int n) {
    h.count.fill(0);
    for (int s = 0; s < n; ++s) {
        h.count[lengths[s]]++;
    }
    // A code without symbols is accepted, as a block of literals needs no distance code.
    // decode_symbol matches nothing in such a table and returns -1, so using it still fails.
    if (h.count[0] == n) {
        return true;
    }
    // `left` counts the codes still free at this length and doubles with each further bit. Lengths
    // 1, 2, 2 leave 1 and then 0, a complete code; 1, 1, 1 go to -1 and are refused.
    int left = 1;
    for (int len = 1; len <= max_bits; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0) {
            return false;
        }
    }
    // offs[len] is where the symbols of that length begin in `symbol`. Walking the symbols in
    // ascending order then sorts them by length and, within a length, by value, as canonical codes
    // are assigned.
    std::array<std::uint16_t, max_bits + 1> offs{};
    for (int len = 1; len < max_bits; ++len) {
        offs[len + 1] = offs[len] + h.count[len];
    }
    for (int s = 0; s < n; ++s) {
        if (lengths[s] != 0) {
            h.symbol[offs[lengths[s]]++] = static_cast<std::uint16_t>(s);
        }
    }
    return left == 0 || n - h.count[0] == 1;
}

// Decodes one stream block by block. Output bytes go through put into the window, which is both
// the history for matches and the output buffer. Trouble with the input is kept in failure_
// instead of being returned by bits, so the decoding loops check it to stop. The input and the
// sink are held by reference and must outlive the object.
class Decoder {
  public:
    Decoder(Input& in, const Sink& out) : in_(in), out_(out), window_(window_size) {}

    Result<void> run() {
        bool last = false;
        while (!last) {
            last = bits(1) != 0;
            int type = static_cast<int>(bits(2));
            Result<void> block = type == 0   ? stored()
                                 : type == 1 ? fixed()
                                 : type == 2 ? dynamic()
                                             : invalid("bad Deflate64 block type");
            if (!block) {
                return block;
            }
            if (failure_) {
                return *failure_;
            }
        }
        return flush();
    }

  private:
    // bits
    //
    // The next `need` bits, lowest first. Running out of input or a read
    // failure is remembered and zeros are handed out; callers check failure_.
    std::uint32_t bits(int need) {
        // Fewer than 8 bits are left over between calls, as bytes are fetched only when needed.
        // With 7 bits left and 16 wanted, two bytes bring the count to 23 and 7 remain.
        std::uint64_t value = bit_buffer_;
        while (bit_count_ < need) {
            value |= static_cast<std::uint64_t>(next_byte()) << bit_count_;
            bit_count_ += 8;
        }
        bit_buffer_ = value >> need;
        bit_count_ -= need;
        return static_cast<std::uint32_t>(value & ((1ull << need) - 1));
    }

    std::uint8_t next_byte() {
        if (piece_.empty()) {
            auto piece = in_.next();
            // An empty piece is Input's sign for the end of the data; a byte is still wanted here,
            // so the stream is cut short. The first failure is the one kept.
            if (!piece || piece->empty()) {
                if (!failure_) {
                    failure_ = piece ? invalid("Deflate64 data ends early") : piece.error();
                }
                return 0;
            }
            piece_ = *piece;
        }
        std::uint8_t byte = piece_[0];
        piece_ = piece_.subspan(1);
        return byte;
    }

    // Reads a code bit by bit, highest bit first. `first` is the first code of the current length
    // and `index` the place of its symbol. With lengths A 1, B 2, C 2 the bits 11 match nothing at
    // length 1, then give code 3, first 2, index 1: symbol[2], which is C. Returns -1 when 15 bits
    // match nothing.
    int decode_symbol(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= max_bits; ++len) {
            code |= static_cast<int>(bits(1));
            int count = h.count[len];
            if (code - count < first) {
                return h.symbol[index + (code - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }

    // next_symbol
    //
    // The next symbol of `h`, or the failure of the input or of the code.
    Result<int> next_symbol(const Huffman& h, std::string_view what) {
        int symbol = decode_symbol(h);
        if (failure_) {
            return *failure_;
        }
        if (symbol < 0) {
            return invalid("bad Deflate64 " + std::string(what));
        }
        return symbol;
    }

    Result<void> put(std::uint8_t byte) {
        window_[position_++] = byte;
        // Flushing as soon as the window is full sends the bytes before they are overwritten and
        // keeps position_ a valid index for the next write.
        if (position_ == window_size) {
            return flush();
        }
        return {};
    }

    Result<void> flush() {
        if (position_ > flushed_) {
            auto sent = out_(
                std::span<const std::uint8_t>(window_.data() + flushed_, position_ - flushed_));
            if (!sent) {
                return sent;
            }
        }
        // From the first wrap on, every slot holds output, so filled_ makes any distance valid.
        if (position_ == window_size) {
            position_ = 0;
            filled_ = true;
        }
        flushed_ = position_;
        return {};
    }

    Result<void> stored() {
        // A stored block starts at a byte boundary. The leftover bits belong to the current byte,
        // so dropping them loses no whole byte.
        bit_buffer_ = 0;
        bit_count_ = 0;
        std::uint32_t length = next_byte();
        length |= static_cast<std::uint32_t>(next_byte()) << 8;
        std::uint32_t check = next_byte();
        check |= static_cast<std::uint32_t>(next_byte()) << 8;
        if (failure_) {
            return *failure_;
        }
        // The second field is the complement of the first: length 5 goes with 0xFFFA.
        if (length != (~check & 0xFFFFu)) {
            return invalid("bad Deflate64 stored block length");
        }
        while (length-- > 0) {
            std::uint8_t byte = next_byte();
            if (failure_) {
                return *failure_;
            }
            if (auto written = put(byte); !written) {
                return written;
            }
        }
        return {};
    }

    Result<void> codes(const Huffman& lengths, const Huffman& distances) {
        for (;;) {
            auto decoded = next_symbol(lengths, "code");
            if (!decoded) {
                return decoded.error();
            }
            int symbol = *decoded;
            if (symbol < 256) {
                if (auto written = put(static_cast<std::uint8_t>(symbol)); !written) {
                    return written;
                }
                continue;
            }
            if (symbol == 256) {
                return {};
            }
            // Symbols 286 and 287 have codes in the fixed table but no length; they become 29 and
            // 30 and are refused before the tables are indexed.
            symbol -= 257;
            if (symbol >= 29) {
                return invalid("bad Deflate64 length code");
            }
            std::uint32_t length = length_base[symbol] + bits(length_extra[symbol]);
            int distance_symbol = decode_symbol(distances);
            if (distance_symbol < 0 || distance_symbol >= max_distances) {
                return invalid("bad Deflate64 distance code");
            }
            std::uint32_t distance =
                distance_base[distance_symbol] + bits(distance_extra[distance_symbol]);
            if (failure_) {
                return *failure_;
            }
            // Until the window has wrapped, only position_ bytes of history exist: at position 10
            // a distance of 11 is refused.
            if (!filled_ && distance > position_) {
                return invalid("Deflate64 distance reaches before the start");
            }
            // Copies byte by byte because a match may overlap its own output: distance 1 with
            // length 5 repeats the last byte five times. The mask wraps the unsigned difference,
            // so position 10 with distance 20 reads slot 65526.
            while (length-- > 0) {
                std::uint8_t byte = window_[(position_ - distance) & (window_size - 1)];
                if (auto written = put(byte); !written) {
                    return written;
                }
            }
        }
    }

    Result<void> fixed() {
        // Both codes are complete, so build's answer needs no check; the literal code is complete
        // only with all 288 symbols. Later fixed blocks reuse the tables.
        if (!fixed_built_) {
            std::array<std::uint8_t, max_lengths> lengths{};
            for (int s = 0; s < max_lengths; ++s) {
                lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            }
            build(fixed_lengths_, lengths.data(), max_lengths);
            std::array<std::uint8_t, max_distances> distances{};
            distances.fill(5);
            build(fixed_distances_, distances.data(), max_distances);
            fixed_built_ = true;
        }
        return codes(fixed_lengths_, fixed_distances_);
    }

    Result<void> dynamic() {
        static constexpr std::array<std::uint8_t, 19> order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
        int nlen = static_cast<int>(bits(5)) + 257;
        int ndist = static_cast<int>(bits(5)) + 1;
        int ncode = static_cast<int>(bits(4)) + 4;
        // The five bits can give up to 288, but only 286 symbols are defined. All 32 distance
        // codes are valid, so ndist needs no test.
        if (nlen > 286) {
            return invalid("bad Deflate64 code counts");
        }
        std::array<std::uint8_t, max_lengths + max_distances> lengths{};
        // Lengths that are not sent stay 0. The array is only borrowed for these 19: the loop
        // below fills at least 258 places and overwrites them.
        for (int i = 0; i < ncode; ++i) {
            lengths[order[i]] = static_cast<std::uint8_t>(bits(3));
        }
        Huffman code_lengths;
        if (!build(code_lengths, lengths.data(), 19)) {
            return invalid("bad Deflate64 code-length code");
        }
        int index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run from the first set
        // into the second.
        while (index < nlen + ndist) {
            auto decoded = next_symbol(code_lengths, "code-length symbol");
            if (!decoded) {
                return decoded.error();
            }
            int symbol = *decoded;
            if (symbol < 16) {
                lengths[index++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            int times;
            if (symbol == 16) {
                if (index == 0) {
                    return invalid("Deflate64 repeat with no length before it");
                }
                repeated = lengths[index - 1];
                times = 3 + static_cast<int>(bits(2));
            } else if (symbol == 17) {
                times = 3 + static_cast<int>(bits(3));
            } else {
                times = 11 + static_cast<int>(bits(7));
            }
            if (index + times > nlen + ndist) {
                return invalid("too many Deflate64 code lengths");
            }
            while (times-- > 0) {
                lengths[index++] = repeated;
            }
        }
        if (lengths[256] == 0) {
            return invalid("Deflate64 block without an end code");
        }
        Huffman literal_lengths, distances;
        if (!build(literal_lengths, lengths.data(), nlen) ||
            !build(distances, lengths.data() + nlen, ndist)) {
            return invalid("bad Deflate64 Huffman code");
        }
        return codes(literal_lengths, distances);
    }

    Input& in_;
    const Sink& out_;
    std::span<const std::uint8_t> piece_;
    std::uint64_t bit_buffer_ = 0;
    int bit_count_ = 0;
    std::optional<Error> failure_;
    std::vector<std::uint8_t> window_;
    std::size_t position_ = 0;
    std::size_t flushed_ = 0;
    bool filled_ = false;
    bool fixed_built_ = false;
    Huffman fixed_lengths_, fixed_distances_;
};

} // namespace

Result<void> inflate64(Input& in, const Sink& out) {
    return Decoder(in, out).run();
}

} // namespace support::zip

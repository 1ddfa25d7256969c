#include "core/zlib_pack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// Below this a stream is written by the small writer here: libdeflate
// clears hash tables of a hundred kilobytes or more for every stream, which
// costs more than a small stream's whole compression. Its fixed codes make
// longer streams of varied bytes a third longer than libdeflate's.
constexpr size_t small_stream_limit = 256;
// Streams of nearly nothing but zeros (the codecs' side streams) come out
// as short with fixed codes at any length the small writer's table holds.
constexpr size_t zero_stream_limit = 65535;

bool nearly_all_zero(const uint8_t* data, size_t len)
{
    size_t zeros = 0;
    for (size_t i = 0; i < len; ++i)
        zeros += data[i] == 0;
    return zeros >= len - len / 16;
}

// Deflate's bits, first bit lowest; false once out is full.
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t cap) : out_(out), cap_(cap) {}
    void put(uint32_t value, int count)
    {
        bits_ |= static_cast<uint64_t>(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            byte(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            filled_ -= 8;
        }
    }
    void flush()
    {
        if (filled_ > 0)
            byte(static_cast<uint8_t>(bits_));
        bits_ = 0;
        filled_ = 0;
    }
    void byte(uint8_t b)
    {
        if (at_ < cap_)
            out_[at_] = b;
        ++at_;
    }
    bool fitted() const { return at_ <= cap_; }
    size_t size() const { return at_; }

private:
    uint8_t* out_;
    size_t cap_;
    size_t at_ = 0;
    uint64_t bits_ = 0;
    int filled_ = 0;
};

constexpr uint32_t reversed(uint32_t code, int count)
{
    uint32_t r = 0;
    for (int i = 0; i < count; ++i)
        r |= ((code >> i) & 1u) << (count - 1 - i);
    return r;
}

struct FixedCode {
    uint16_t bits = 0; // already reversed, ready to put
    uint8_t count = 0;
};

// The fixed Huffman code of each literal/length symbol.
constexpr std::array<FixedCode, 288> fixed_codes = [] {
    std::array<FixedCode, 288> t {};
    for (uint32_t s = 0; s < 288; ++s) {
        uint32_t code = 0;
        int count = 0;
        if (s < 144) {
            code = 0x30 + s;
            count = 8;
        } else if (s < 256) {
            code = 0x190 + (s - 144);
            count = 9;
        } else if (s < 280) {
            code = s - 256;
            count = 7;
        } else {
            code = 0xc0 + (s - 280);
            count = 8;
        }
        t[s] = { static_cast<uint16_t>(reversed(code, count)), static_cast<uint8_t>(count) };
    }
    return t;
}();

constexpr std::array<uint16_t, 29> length_base = { 3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
constexpr std::array<uint8_t, 29> length_extra = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
constexpr std::array<uint16_t, 30> distance_base = { 1,   2,   3,   4,    5,    7,    9,    13,   17,    25,
                                                     33,  49,  65,  97,   129,  193,  257,  385,  513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577 };
constexpr std::array<uint8_t, 30> distance_extra = { 0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13 };

// The last of the table's entries not above value.
template <size_t N>
size_t code_of(const std::array<uint16_t, N>& base, uint32_t value)
{
    return static_cast<size_t>(std::upper_bound(base.begin(), base.end(), value) - base.begin()) - 1;
}

void put_literal(BitWriter& w, uint8_t literal) { w.put(fixed_codes[literal].bits, fixed_codes[literal].count); }

void put_match(BitWriter& w, uint32_t length, uint32_t distance)
{
    size_t l = code_of(length_base, length);
    const FixedCode& code = fixed_codes[257 + l];
    w.put(code.bits, code.count);
    w.put(length - length_base[l], length_extra[l]);
    size_t d = code_of(distance_base, distance);
    w.put(reversed(static_cast<uint32_t>(d), 5), 5);
    w.put(distance - distance_base[d], distance_extra[d]);
}

uint32_t three_bytes(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }

// One final block of fixed codes, matches found greedily through a hash of
// three bytes. The table is never cleared: an entry left by another stream
// names a position whose bytes are compared before it is used. len is below
// 64 KiB, so positions fit the table; a match further back than deflate's
// window is not taken.
int small_pack(const uint8_t* data, size_t len, uint8_t* out, size_t cap)
{
    constexpr int hash_bits = 10;
    constexpr size_t window = 32768;
    thread_local std::array<uint16_t, size_t { 1 } << hash_bits> last_at {};
    BitWriter w(out, cap);
    w.byte(0x78); // deflate with a 32 KiB window
    w.byte(0x01); // the fastest level; 0x7801 is a multiple of 31
    w.put(1, 1);  // the final block,
    w.put(1, 2);  // of fixed codes
    size_t i = 0;
    while (i < len) {
        if (i + 3 <= len) {
            const uint32_t key = three_bytes(data + i);
            const size_t h = (key * 2654435761u) >> (32 - hash_bits);
            const size_t candidate = last_at[h];
            last_at[h] = static_cast<uint16_t>(i);
            if (candidate < i && i - candidate <= window && three_bytes(data + candidate) == key) {
                size_t length = 3;
                const size_t longest = std::min<size_t>(258, len - i);
                while (length < longest && data[candidate + length] == data[i + length])
                    ++length;
                put_match(w, static_cast<uint32_t>(length), static_cast<uint32_t>(i - candidate));
                i += length;
                continue;
            }
        }
        put_literal(w, data[i]);
        ++i;
    }
    w.put(fixed_codes[256].bits, fixed_codes[256].count); // end of block
    w.flush();
    const uint32_t adler = libdeflate_adler32(1, data, len);
    for (int shift = 24; shift >= 0; shift -= 8)
        w.byte(static_cast<uint8_t>(adler >> shift));
    return w.fitted() ? static_cast<int>(w.size()) : -1;
}

} // namespace

int zlib_pack(const uint8_t* data, size_t len, uint8_t* out, size_t out_cap, int level)
{
    if (len < small_stream_limit || (len <= zero_stream_limit && nearly_all_zero(data, len)))
        return small_pack(data, len, out, out_cap);
    // A compressor holds a few hundred kilobytes of tables: made once per
    // thread and level, not once per stream.
    thread_local std::array<Compressor, 13> compressors;
    level = std::clamp(level, 1, 12);
    Compressor& compressor = compressors[static_cast<size_t>(level)];
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor)
        return -1;
    size_t n = libdeflate_zlib_compress(compressor.get(), data, len, out, out_cap);
    return n == 0 ? -1 : static_cast<int>(n);
}

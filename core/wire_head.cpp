#include "core/wire_head.h"

#include "core/vector_clones.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// "%d" reading of one terminated four-character field: leading blanks, a sign, digits.
int parse_field(const char* field4)
{
    int i = 0;
    while (i < 4 && (field4[i] == ' ' || field4[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < 4 && (field4[i] == '-' || field4[i] == '+'))
        negative = field4[i++] == '-';
    int value = 0;
    while (i < 4 && field4[i] >= '0' && field4[i] <= '9')
        value = value * 10 + (field4[i++] - '0');
    return negative ? -value : value;
}

} // namespace

bool wire_head_fits(const WireHead& head)
{
    for (int v : { head.spare, head.address, head.number, head.length }) {
        if (v < wire_field_min || v > wire_field_max)
            return false;
    }
    return true;
}

namespace {

// "%4d:" for a value in -999..9999, without the cost of printf on every message.
void format_field(char* out4, int value)
{
    char digits[4] = { ' ', ' ', ' ', ' ' };
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    int at = 3;
    do {
        digits[at--] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && at >= 0);
    if (value < 0 && at >= 0)
        digits[at] = '-';
    std::memcpy(out4, digits, 4);
    out4[4] = ':';
}

} // namespace

bool format_wire_head(char* out, const WireHead& head)
{
    bool fits = wire_head_fits(head);
    WireHead h = fits ? head : WireHead {};
    format_field(out, h.spare);
    format_field(out + 5, h.address);
    format_field(out + 10, h.number);
    format_field(out + 15, h.length);
    return fits;
}

std::string format_wire_head(const WireHead& head)
{
    std::string out(wire_head_len, ' ');
    format_wire_head(out.data(), head);
    return out;
}

int check_wire_head(const char* head20)
{
    for (int pos : { 4, 9, 14, 19 }) {
        if (head20[pos] != ':')
            return pos;
    }
    return 0;
}

bool parse_wire_head(const char* head20, WireHead& head, int* bad_position)
{
    int bad = check_wire_head(head20);
    if (bad_position)
        *bad_position = bad;
    if (bad != 0)
        return false;
    head.spare = parse_field(head20);
    head.address = parse_field(head20 + 5);
    head.number = parse_field(head20 + 10);
    head.length = parse_field(head20 + 15);
    return true;
}

namespace {

// The key repeated: runs of 384 keys, longer than the largest body a receive
// loop takes (so such a body is XORed in one run) and a whole number of
// blocks, so that every run starts again at key index 0; 64 keys more, so
// that a run may start at any of the first 64 keys.
constexpr size_t keystream_run = scramble_key_len * 384;
constexpr size_t keystream_len = keystream_run + scramble_key_len * 64;
struct KeyStream {
    alignas(64) unsigned char bytes[keystream_len];
};
constexpr KeyStream make_keystream()
{
    KeyStream ks {};
    for (size_t i = 0; i < keystream_len; ++i)
        ks.bytes[i] = static_cast<unsigned char>(scramble_key[i % scramble_key_len]);
    return ks;
}
constexpr KeyStream keystream = make_keystream();

using Block = unsigned char __attribute__((vector_size(64)));
static_assert(keystream_run % sizeof(Block) == 0 && scramble_key_len == 23);

// body ^ key into out (which may be body).
inline void xor_into(Block& out, const unsigned char* body, const unsigned char* key)
{
    Block k;
    std::memcpy(&out, body, sizeof out);
    std::memcpy(&k, key, sizeof k);
    out ^= k;
}

template <typename T>
inline T* aligned(T* p)
{
    return static_cast<T*>(__builtin_assume_aligned(p, sizeof(Block)));
}

inline void xor_aligned(unsigned char* p, const unsigned char* key)
{
    Block b;
    xor_into(b, aligned(p), aligned(key));
    std::memcpy(aligned(p), &b, sizeof b);
}

TAMBLO_WIDE_VECTOR_CLONES void xor_keystream(unsigned char* p, size_t n)
{
    // Blocks that straddle two cache lines halve the pace: the key is read
    // from the repeat that lies in its line as the body does, and the blocks
    // start at the body's first line boundary. 23 * 39 = 1 (mod 64), so key
    // m * 23 lies at offset (m * 23) % 64 from the stream's start.
    const uintptr_t offset = (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(keystream.bytes)) % 64;
    const unsigned char* key = keystream.bytes + scramble_key_len * (offset * 39 % 64);
    const size_t head = (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64;
    while (n >= sizeof(Block)) {
        const size_t run = n < keystream_run ? n : keystream_run;
        // The unaligned first and last blocks are XORed from the bytes as
        // they were and stored last, over the aligned blocks they overlap
        // (which hold the same values by then).
        Block first;
        Block last;
        xor_into(first, p, key);
        xor_into(last, p + run - sizeof(Block), key + run - sizeof(Block));
        size_t j = head;
        for (; j + 2 * sizeof(Block) <= run; j += 2 * sizeof(Block)) {
            xor_aligned(p + j, key + j);
            xor_aligned(p + j + sizeof(Block), key + j + sizeof(Block));
        }
        if (j + sizeof(Block) <= run)
            xor_aligned(p + j, key + j);
        std::memcpy(p, &first, sizeof first);
        std::memcpy(p + run - sizeof(Block), &last, sizeof last);
        p += run;
        n -= run;
    }
    size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        uint64_t body = 0;
        uint64_t k = 0;
        std::memcpy(&body, p + j, 8);
        std::memcpy(&k, key + j, 8);
        body ^= k;
        std::memcpy(p + j, &body, 8);
    }
    for (; j < n; ++j)
        p[j] ^= key[j];
}

} // namespace

int scramble_message_body(void* buffer, int length)
{
    if (length > 0)
        xor_keystream(static_cast<unsigned char*>(buffer), static_cast<size_t>(length));
    return 0;
}

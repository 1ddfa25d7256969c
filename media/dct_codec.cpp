/*
 * Codes planes of signed 8-bit samples as 8x8 blocks: a float forward transform, quantised through
 * divisors that fold in the transform's scaling, then 64 zigzag bytes per block plus three side
 * bytes carrying the first three coefficients past a byte's range. A full frame writes every block
 * in raster order, cut after its last non-zero byte; a changed-block frame writes only blocks that
 * moved past a threshold against a caller-held reference, each led by its block row and column.
 * Decoding uses dequantisers from dct_codec_set_decoder_quality, set apart from the encoder's
 * quality. RGB/YUV conversion and 2-by-3 chroma resampling feed and take the planes.
 */
#include "media/dct_codec.h"

#include "core/vector_clones.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The hot loops have a build for newer processors; they never contract
// multiply-adds, so every processor codes the same bytes.

const std::array<uint8_t, 64> dct_zigzag = {
    0,  1,  5,  6,  14, 15, 27, 28, //
    2,  4,  7,  13, 16, 26, 29, 42, //
    3,  8,  12, 17, 25, 30, 41, 43, //
    9,  11, 18, 24, 31, 40, 44, 53, //
    10, 19, 23, 32, 39, 45, 52, 54, //
    20, 22, 33, 38, 46, 51, 55, 60, //
    21, 34, 37, 47, 50, 56, 59, 61, //
    35, 36, 48, 49, 57, 58, 62, 63,
};

// Base quantiser steps, held by zigzag position: step_of reads entry dct_zigzag[k] for natural
// position k, and scale_table scales them by the quality's percentage.
const std::array<uint8_t, 64> dct_base_luma_table = {
    16, 11, 10, 16, 24,  40,  51,  61,  //
    12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  //
    14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  //
    24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, //
    72, 92, 95, 98, 112, 100, 103, 99,
};

// Chroma counterpart, read and scaled the same way as the luma table.
const std::array<uint8_t, 64> dct_base_chroma_table = {
    17, 18, 24, 47, 99, 99, 99, 99, //
    18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, //
    47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99,
};

namespace {

// Zigzag position -> natural index, the inverse of dct_zigzag.
const std::array<uint8_t, 64> natural_of_zigzag = [] {
    // dct_zigzag[k] is the zigzag position of natural k, so writing k there inverts it:
    // dct_zigzag[8] is 2, giving t[2] = 8, the first coefficient of the second row.
    std::array<uint8_t, 64> t {};
    for (int k = 0; k < 64; ++k)
        t[dct_zigzag[static_cast<size_t>(k)]] = static_cast<uint8_t>(k);
    return t;
}();

// Per-frequency factors of the transform: natural position k uses aan_scale[k / 8] * aan_scale[k %
// 8], folded into the divisors and dequantisers so the passes themselves stay unscaled.
constexpr std::array<double, 8> aan_scale = { 1.0, 1.387039845, 1.306562965, 1.175875602,
                                              1.0, 0.785694958, 0.5411961,   0.275899379 };

// Rounds down to a multiple of ten, then into 50..100. Examples: 75 gives 70, 45 gives 40 and then
// 50, 120 gives 100, and -5 divides to 0 and becomes 50.
int normalised_quality(int quality)
{
    quality = quality / 10 * 10;
    return std::clamp(quality, 50, 100);
}

// Only 50, 60, ..., 100 arrive here; the default serves 100. A higher quality gives a smaller
// percentage and so finer steps.
int quality_percentage(int quality)
{
    switch (quality) {
    case 50: return 200;
    case 60: return 100;
    case 70: return 70;
    case 80: return 50;
    case 90: return 35;
    default: return 20;
    }
}

// Rounds to nearest with halves up and keeps each step in 1..255, so no divisor is built from a
// zero step. Example: 70% of 16 is (1120 + 50) / 100 = 11; 20% of 10 is 250 / 100 = 2.
void scale_table(const std::array<uint8_t, 64>& base, int percentage, std::array<uint8_t, 64>& out)
{
    for (size_t i = 0; i < 64; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((percentage * base[i] + 50) / 100, 1, 255));
}

// The quantiser step of natural position k is looked up by k's zigzag position.
float step_of(const std::array<uint8_t, 64>& table, size_t k) { return table[dct_zigzag[k]]; }

// One 8-point pass of the Arai-Agui-Nakajima forward DCT, in place. T is a
// float or a vector of floats: each lane runs the same operations in the
// same order, so a lane of the vector gives the bits the float gives.
template <typename T>
inline void fdct_pass(T* d, int step)
{
    T tmp0 = d[0 * step] + d[7 * step];
    T tmp7 = d[0 * step] - d[7 * step];
    T tmp1 = d[1 * step] + d[6 * step];
    T tmp6 = d[1 * step] - d[6 * step];
    T tmp2 = d[2 * step] + d[5 * step];
    T tmp5 = d[2 * step] - d[5 * step];
    T tmp3 = d[3 * step] + d[4 * step];
    T tmp4 = d[3 * step] - d[4 * step];

    T tmp10 = tmp0 + tmp3;
    T tmp13 = tmp0 - tmp3;
    T tmp11 = tmp1 + tmp2;
    T tmp12 = tmp1 - tmp2;
    // No output is scaled here; the per-frequency factors and the overall 8 are divided out by the
    // divisors of dct_codec_set_quality.
    d[0 * step] = tmp10 + tmp11;
    d[4 * step] = tmp10 - tmp11;
    T z1 = (tmp12 + tmp13) * 0.707106781f;
    d[2 * step] = tmp13 + z1;
    d[6 * step] = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    T z5 = (tmp10 - tmp12) * 0.382683433f;
    T z2 = 0.541196100f * tmp10 + z5;
    T z4 = 1.306562965f * tmp12 + z5;
    T z3 = tmp11 * 0.707106781f;
    T z11 = tmp7 + z3;
    T z13 = tmp7 - z3;
    d[5 * step] = z13 + z2;
    d[3 * step] = z13 - z2;
    d[1 * step] = z11 + z4;
    d[7 * step] = z11 - z4;
}

// One 8-point pass of the inverse transform, from in (stride in_step) to out.
inline void idct_pass(const float* in, int in_step, float* out, int out_step)
{
    // Even part from inputs 0, 2, 4 and 6; the odd part below takes 1, 3, 5 and 7. Inputs arrive
    // already multiplied by the dequantisers, which carry the aan_scale factors, and
    // inverse_block_natural divides the result by 8.
    float tmp0 = in[0 * in_step];
    float tmp1 = in[2 * in_step];
    float tmp2 = in[4 * in_step];
    float tmp3 = in[6 * in_step];
    float tmp10 = tmp0 + tmp2;
    float tmp11 = tmp0 - tmp2;
    float tmp13 = tmp1 + tmp3;
    float tmp12 = (tmp1 - tmp3) * 1.414213562f - tmp13;
    tmp0 = tmp10 + tmp13;
    tmp3 = tmp10 - tmp13;
    tmp1 = tmp11 + tmp12;
    tmp2 = tmp11 - tmp12;

    float tmp4 = in[1 * in_step];
    float tmp5 = in[3 * in_step];
    float tmp6 = in[5 * in_step];
    float tmp7 = in[7 * in_step];
    float z13 = tmp6 + tmp5;
    float z10 = tmp6 - tmp5;
    float z11 = tmp4 + tmp7;
    float z12 = tmp4 - tmp7;
    tmp7 = z11 + z13;
    tmp11 = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    tmp10 = 1.082392200f * z12 - z5;
    tmp12 = -2.613125930f * z10 + z5;
    tmp6 = tmp12 - tmp7;
    tmp5 = tmp11 - tmp6;
    tmp4 = tmp10 + tmp5;

    out[0 * out_step] = tmp0 + tmp7;
    out[7 * out_step] = tmp0 - tmp7;
    out[1 * out_step] = tmp1 + tmp6;
    out[6 * out_step] = tmp1 - tmp6;
    out[2 * out_step] = tmp2 + tmp5;
    out[5 * out_step] = tmp2 - tmp5;
    out[4 * out_step] = tmp3 + tmp4;
    out[3 * out_step] = tmp3 - tmp4;
}

// A plane must have positive dimensions in whole blocks and hold at least width * height samples;
// 160x120 needs 19200. The product is taken in size_t.
bool plane_fits(int width, int height, size_t plane_size)
{
    return width > 0 && height > 0 && width % dct_block_size == 0 && height % dct_block_size == 0 &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= plane_size;
}

// Writes one block's bytes at out and returns the end of what it wrote
// (at most 64 bytes).
uint8_t* write_block(uint8_t* out, const int8_t* zigzag_bytes)
{
    // The last non-zero byte, eight at a time (most blocks end early).
    int last = 0;
    // Words are tested from the end, so a zero tail costs one 8-byte test per empty word. Example:
    // last non-zero byte 10 is found in word 1 at byte 2, and 11 bytes plus the end byte are
    // written. An all-zero block leaves last at 0 and writes its zero first byte and the end byte.
    for (int word = 7; word >= 0; --word) {
        uint64_t bits = 0;
        std::memcpy(&bits, zigzag_bytes + word * 8, 8);
        if (bits != 0) {
            int byte = 7;
            while (zigzag_bytes[word * 8 + byte] == 0)
                --byte;
            last = word * 8 + byte;
            break;
        }
    }
    std::memcpy(out, zigzag_bytes, static_cast<size_t>(last) + 1);
    out += last + 1;
    // A block whose byte 63 is non-zero fills all 64 bytes; read_block stops at 64 values, so no
    // end byte is needed and none is written.
    if (last < 63)
        *out++ = dct_end_byte;
    return out;
}

} // namespace

// Values in -126..127 travel whole in the stream byte. Others keep their low 7 bits there and the
// rest, shifted down by 7, in the side byte. Examples: 300 gives 44 and 2; -200 gives 56 and -2.
void dct_split_low_coefficient(int coefficient, int8_t& stream_byte, int8_t& side_byte)
{
    if (coefficient >= -126 && coefficient <= 127) {
        stream_byte = static_cast<int8_t>(coefficient);
        side_byte = 0;
        return;
    }
    stream_byte = static_cast<int8_t>(coefficient & 0x7F);
    side_byte = static_cast<int8_t>(std::clamp(coefficient >> 7, -128, 127));
}

// Undoes the split: 44 + 2 * 128 = 300 and 56 - 2 * 128 = -200; an in-range value has side byte 0
// and comes back as its stream byte.
int dct_join_low_coefficient(int8_t stream_byte, int8_t side_byte) { return stream_byte + side_byte * 128; }

// The same range that zigzag_block_bytes clamps every coefficient to before narrowing.
int8_t dct_clamp_coefficient(int coefficient) { return static_cast<int8_t>(std::clamp(coefficient, -126, 127)); }

// Both qualities start at 70, which scales the base tables to 70%.
Cdct_codec::Cdct_codec()
{
    dct_codec_set_quality(70);
    dct_codec_set_decoder_quality(70);
}

// Divisors are reciprocals, so quantising is one multiply per coefficient. Natural position k sits
// at row k / 8 and column k % 8; its divisor is 1 / (step * aan_scale[row] * aan_scale[column] *
// 8).
void Cdct_codec::dct_codec_set_quality(int quality)
{
    quality_ = normalised_quality(quality);
    int percentage = quality_percentage(quality_);
    scale_table(dct_base_luma_table, percentage, luma_table_);
    scale_table(dct_base_chroma_table, percentage, chroma_table_);
    for (size_t k = 0; k < 64; ++k) {
        double s = aan_scale[k / 8] * aan_scale[k % 8] * 8.0;
        luma_divisors_[k] = static_cast<float>(1.0 / (step_of(luma_table_, k) * s));
        chroma_divisors_[k] = static_cast<float>(1.0 / (step_of(chroma_table_, k) * s));
    }
}

// The dequantiser is step * aan_scale[row] * aan_scale[column] without the 8 the divisors hold;
// inverse_block_natural divides by 8 after both passes instead.
void Cdct_codec::dct_codec_set_decoder_quality(int quality)
{
    decoder_quality_ = normalised_quality(quality);
    int percentage = quality_percentage(decoder_quality_);
    scale_table(dct_base_luma_table, percentage, decoder_luma_table_);
    scale_table(dct_base_chroma_table, percentage, decoder_chroma_table_);
    for (size_t k = 0; k < 64; ++k) {
        double s = aan_scale[k / 8] * aan_scale[k % 8];
        luma_dequant_[k] = static_cast<float>(step_of(decoder_luma_table_, k) * s);
        chroma_dequant_[k] = static_cast<float>(step_of(decoder_chroma_table_, k) * s);
    }
}

namespace {

// Eight transforms side by side (d[point * 8 + lane]), so that each line of
// arithmetic runs over eight lanes at once.
inline void idct_lanes(const float* in, float* out)
{
    // Lane j is column j of the 8x8 array, its points 8 floats apart; out gets the same layout.
    for (int lane = 0; lane < 8; ++lane)
        idct_pass(in + lane, 8, out + lane, 8);
}

// Plain scalar transpose, used between the two inverse passes.
inline void transpose(const float* in, float* out)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            out[c * 8 + r] = in[r * 8 + c];
}

} // namespace

namespace {

using Lanes = float __attribute__((vector_size(32)));
using IntLanes = int32_t __attribute__((vector_size(32)));
using ByteLanes = int8_t __attribute__((vector_size(8)));
using ShortLanes = int16_t __attribute__((vector_size(16)));

// rows[i][j] to out[j][i].
inline void transpose_lanes(const Lanes* rows, Lanes* out)
{
    Lanes t[8], s[8];
    // Three rounds of two-vector shuffles exchange single elements, then pairs, then halves of
    // four between rows; together they swap rows and columns.
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(rows[i], rows[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        s[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        s[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        s[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        s[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int j = 0; j < 4; ++j) {
        out[j] = __builtin_shufflevector(s[j], s[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        out[j + 4] = __builtin_shufflevector(s[j], s[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Rows first, then columns, as the reference transform runs: in float the
// order of the passes shows in the last bit, and now and then in a coefficient.
// Each pass runs the eight lines of the block as the eight lanes of a vector.
// Inlined into each build of its callers, so each gets its own instructions.
__attribute__((always_inline)) inline void forward_block_lanes(const int8_t* samples, int stride,
                                                               const float* divisors, int* out)
{
    Lanes rows[8], work[8];
    for (int row = 0; row < 8; ++row) {
        ByteLanes bytes;
        // Each row is 8 bytes at samples + row * stride; callers pass the plane width as stride.
        std::memcpy(&bytes, samples + row * stride, sizeof bytes);
        // Through 16 bits: straight to 32 the compiler widens byte by byte.
        rows[row] = __builtin_convertvector(__builtin_convertvector(__builtin_convertvector(bytes, ShortLanes), IntLanes),
                                            Lanes);
    }
    transpose_lanes(rows, work); // each row in one lane: work[col][row]
    fdct_pass(work, 1);          // rows: work[u][row]
    transpose_lanes(work, rows);
    fdct_pass(rows, 1); // columns: rows[v][u], the natural order
    for (int v = 0; v < 8; ++v) {
        Lanes divisor;
        std::memcpy(&divisor, divisors + v * 8, sizeof divisor);
        // Conversion truncates toward zero; the offset keeps the value positive for magnitudes
        // under 16384, so truncation acts as floor(x + 0.5). Example: -2.5 becomes 16382 and then
        // -2, and 2.5 becomes 16387 and then 3.
        IntLanes q = __builtin_convertvector(rows[v] * divisor + 16384.5f, IntLanes) - 16384;
        std::memcpy(out + v * 8, &q, sizeof q);
    }
}

TAMBLO_VECTOR_CLONES
void forward_block_natural(const int8_t* samples, int stride, const float* divisors, int* out)
{
    forward_block_lanes(samples, stride, divisors, out);
}

TAMBLO_VECTOR_CLONES
void inverse_block_natural(const int* coefficients, const float* dequant, int32_t* samples, int stride)
{
    // Dequantise, column pass, transpose, row pass: the reverse order of forward_block_lanes.
    alignas(32) std::array<float, 64> in {};
    for (size_t k = 0; k < 64; ++k)
        in[k] = static_cast<float>(coefficients[k]) * dequant[k];
    alignas(32) std::array<float, 64> work {};
    alignas(32) std::array<float, 64> turned {};
    idct_lanes(in.data(), work.data()); // columns: work[y * 8 + u]
    transpose(work.data(), turned.data());
    idct_lanes(turned.data(), in.data()); // rows: in[x * 8 + y]
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            // Truncate, add 4 and shift by 3 to divide by 8 with rounding, then clamp into 0..255
            // and take 128 off, so samples stay in -128..127. Example: 1020 gives (1024 >> 3) +
            // 128 = 256, clamped to 255, stored as 127.
            int value = ((static_cast<int>(in[static_cast<size_t>(x * 8 + y)]) + 4) >> 3) + 128;
            samples[y * stride + x] = std::clamp(value, 0, 255) - 128;
        }
    }
}

using Shorts16 = int16_t __attribute__((vector_size(32)));
using Shorts32 = int16_t __attribute__((vector_size(64)));
using Bytes32 = int8_t __attribute__((vector_size(32)));

// natural_of_zigzag as shuffle indices into the 64 natural coefficients.
#define TAMBLO_ZIGZAG_LOW 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, \
                          20, 13, 6, 7, 14, 21, 28
// With the line above: index i into top (0..31) or bottom (32..63) is natural coefficient i, so
// the two lists pick zigzag positions 0..31 and 32..63 in order.
#define TAMBLO_ZIGZAG_HIGH 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, \
                           46, 53, 60, 61, 54, 47, 55, 62, 63

// The bytes of one block from its 64 natural-order coefficients.
__attribute__((always_inline)) inline void zigzag_block_bytes(const std::array<int, 64>& natural,
                                                               int8_t* zigzag_bytes, int8_t* side_bytes)
{
    // Clamped as whole rows, put in zigzag order by two shuffles of all 64.
    ShortLanes rows[8];
    for (int v = 0; v < 8; ++v) {
        IntLanes q;
        std::memcpy(&q, natural.data() + v * 8, sizeof q);
        // The range of dct_clamp_coefficient, so narrowing to bytes below loses nothing more;
        // zigzag 0 to 2 are overwritten after the shuffle with their split form.
        q = q < -126 ? -126 : q;
        q = q > 127 ? 127 : q;
        rows[v] = __builtin_convertvector(q, ShortLanes);
    }
    Shorts16 pairs[4];
    for (int i = 0; i < 4; ++i)
        pairs[i] = __builtin_shufflevector(rows[2 * i], rows[2 * i + 1], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Eight rows of eight shorts are joined into two 32-lane vectors: top holds natural 0..31,
    // bottom natural 32..63.
    Shorts32 top = __builtin_shufflevector(pairs[0], pairs[1], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    Shorts32 bottom = __builtin_shufflevector(pairs[2], pairs[3], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                              16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    Bytes32 low = __builtin_convertvector(__builtin_shufflevector(top, bottom, TAMBLO_ZIGZAG_LOW), Bytes32);
    Bytes32 high = __builtin_convertvector(__builtin_shufflevector(top, bottom, TAMBLO_ZIGZAG_HIGH), Bytes32);
    std::memcpy(zigzag_bytes, &low, sizeof low);
    std::memcpy(zigzag_bytes + 32, &high, sizeof high);
    // Zigzag 0, 1 and 2 are natural 0, 1 and 8.
    dct_split_low_coefficient(natural[0], zigzag_bytes[0], side_bytes[0]);
    dct_split_low_coefficient(natural[1], zigzag_bytes[1], side_bytes[1]);
    dct_split_low_coefficient(natural[8], zigzag_bytes[2], side_bytes[2]);
}

using PairLanes = float __attribute__((vector_size(64)));
using PairIntLanes = int32_t __attribute__((vector_size(64)));
using PairShortLanes = int16_t __attribute__((vector_size(32)));
using PairByteLanes = int8_t __attribute__((vector_size(16)));

// transpose_lanes in each half of the vectors: two blocks side by side.
inline void transpose_pair_lanes(const PairLanes* rows, PairLanes* out)
{
    // The shuffle pattern of transpose_lanes with every index kept inside its 8-lane half: lanes
    // 0..7 are the left block, 8..15 the right.
    PairLanes t[8], s[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
        t[i + 1] =
            __builtin_shufflevector(rows[i], rows[i + 1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    }
    for (int i = 0; i < 8; i += 4) {
        s[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        s[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
        s[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        s[i + 3] =
            __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    }
    for (int j = 0; j < 4; ++j) {
        out[j] = __builtin_shufflevector(s[j], s[j + 4], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        out[j + 4] = __builtin_shufflevector(s[j], s[j + 4], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    }
}

// forward_block_lanes of two neighbouring blocks at once, the left one in
// the low half of each vector: every lane runs the same operations.
__attribute__((always_inline)) inline void forward_pair_lanes(const int8_t* samples, int stride, const float* divisors,
                                                               int* left, int* right)
{
    PairLanes rows[8], work[8];
    for (int row = 0; row < 8; ++row) {
        PairByteLanes bytes;
        // 16 bytes per row: the left block's row followed directly by the right block's.
        std::memcpy(&bytes, samples + row * stride, sizeof bytes);
        rows[row] = __builtin_convertvector(
            __builtin_convertvector(__builtin_convertvector(bytes, PairShortLanes), PairIntLanes), PairLanes);
    }
    transpose_pair_lanes(rows, work);
    fdct_pass(work, 1);
    transpose_pair_lanes(work, rows);
    fdct_pass(rows, 1);
    for (int v = 0; v < 8; ++v) {
        Lanes divisor;
        std::memcpy(&divisor, divisors + v * 8, sizeof divisor);
        // Both blocks share one divisor row, copied into both halves.
        PairLanes both = __builtin_shufflevector(divisor, divisor, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
        PairIntLanes q = __builtin_convertvector(rows[v] * both + 16384.5f, PairIntLanes) - 16384;
        // Low half of q goes to the left block, high half to the right.
        std::memcpy(left + v * 8, &q, 8 * sizeof(int));
        std::memcpy(right + v * 8, reinterpret_cast<const int*>(&q) + 8, 8 * sizeof(int));
    }
}

// One block alone, used when fewer than 16 columns remain in a block row.
__attribute__((always_inline)) inline void code_block_bytes(const int8_t* samples, int stride, const float* divisors,
                                                             int8_t* zigzag_bytes, int8_t* side_bytes)
{
    alignas(32) std::array<int, 64> natural;
    forward_block_lanes(samples, stride, divisors, natural.data());
    zigzag_block_bytes(natural, zigzag_bytes, side_bytes);
}

// Every block of a plane, rows of blocks top to bottom: 64 zigzag bytes and
// 3 side bytes each.
TAMBLO_WIDE_VECTOR_CLONES
void code_plane_blocks(const int8_t* plane, int width, int height, const float* divisors, int8_t* coefficients,
                       int8_t* side)
{
    // Pairs while 16 columns remain, then single blocks. Example: width 40 codes blocks 0-1 and
    // 2-3 as pairs and block 4 alone. Left is written before right, so output stays in raster
    // order, 64 bytes and 3 side bytes per block.
    alignas(64) std::array<int, 64> left, right;
    for (int by = 0; by < height; by += 8) {
        const int8_t* row = plane + static_cast<size_t>(by) * width;
        int bx = 0;
        for (; bx + 16 <= width; bx += 16, coefficients += 128, side += 6) {
            forward_pair_lanes(row + bx, width, divisors, left.data(), right.data());
            zigzag_block_bytes(left, coefficients, side);
            zigzag_block_bytes(right, coefficients + 64, side + 3);
        }
        for (; bx < width; bx += 8, coefficients += 64, side += 3)
            code_block_bytes(row + bx, width, divisors, coefficients, side);
    }
}

// changed[block]: 1 when some coefficient byte of the block moved by more
// than threshold from the reference, else 0.
TAMBLO_VECTOR_CLONES
void mark_changed_blocks(const int8_t* coefficients, const int8_t* reference, size_t blocks, int threshold,
                         uint8_t* changed)
{
    for (size_t block = 0; block < blocks; ++block, coefficients += 64, reference += 64) {
        int moved = 0;
        // Only the 64 stream bytes are compared, never the side bytes. Example: with threshold 2,
        // one byte going from 5 to 8 marks the block.
        for (int i = 0; i < 64; ++i)
            moved |= std::abs(coefficients[i] - reference[i]) > threshold;
        changed[block] = static_cast<uint8_t>(moved);
    }
}

} // namespace

void Cdct_codec::forward_block(const int8_t* samples, int stride, bool chroma,
                               std::array<int, 64>& coefficients) const
{
    forward_block_natural(samples, stride, chroma ? chroma_divisors_.data() : luma_divisors_.data(),
                          coefficients.data());
}

void Cdct_codec::inverse_block(const std::array<int, 64>& coefficients, bool chroma, int32_t* samples,
                               int stride) const
{
    inverse_block_natural(coefficients.data(), chroma ? chroma_dequant_.data() : luma_dequant_.data(), samples,
                          stride);
}

// Fills reference_store with every block's 64 zigzag bytes (width * height bytes, the same as
// blocks * 64) and side_output with 3 bytes per block, then compacts the stream into output.
// Returns output's length, or -1 with both outputs emptied when a buffer is short or the size is
// not in whole blocks.
int Cdct_codec::dct_encode_frame(int width, int height, std::span<const int8_t> plane, std::vector<uint8_t>& output,
                                 std::span<int8_t> reference_store, std::vector<uint8_t>& side_output, int& side_len,
                                 bool chroma) const
{
    side_len = 0;
    if (!plane_fits(width, height, plane.size()) || reference_store.size() < static_cast<size_t>(width) * height) {
        output.clear();
        side_output.clear();
        return -1;
    }
    // width * height / 64 blocks; 160x120 gives 20 x 15 = 300.
    size_t blocks = static_cast<size_t>(width / 8) * static_cast<size_t>(height / 8);
    side_output.resize(blocks * 3);
    int8_t* side = reinterpret_cast<int8_t*>(side_output.data());
    code_plane_blocks(plane.data(), width, height, chroma ? chroma_divisors_.data() : luma_divisors_.data(),
                      reference_store.data(), side);
    side_len = static_cast<int>(side_output.size());
    return dct_write_coded_blocks(reference_store.first(blocks * 64), output);
}

// Each block takes at most 64 bytes, so blocks * 64 is room enough; the vector is then cut to what
// write_block wrote. Bytes past the last whole 64 are ignored.
int dct_write_coded_blocks(std::span<const int8_t> coefficients, std::vector<uint8_t>& output)
{
    size_t blocks = coefficients.size() / 64;
    output.resize(blocks * 64);
    uint8_t* out = output.data();
    for (size_t block = 0; block < blocks; ++block)
        out = write_block(out, coefficients.data() + block * 64);
    output.resize(static_cast<size_t>(out - output.data()));
    return static_cast<int>(output.size());
}

// Codes the whole plane into new_coefficients and new_side, marks blocks that moved against the
// reference, and returns the changed share in whole percent; above max_percent the outputs stay
// empty. Example: 44 of 300 blocks changed gives 14 after truncation. Short buffers or a size out
// of whole blocks give -1.
int Cdct_codec::dct_encode_changed_blocks(int width, int height, std::span<uint8_t> changed_map,
                                          std::span<const int8_t> plane,
                                          std::span<const int8_t> reference_coefficients,
                                          std::span<const int8_t> reference_side, int threshold,
                                          std::vector<uint8_t>& output, int& output_len,
                                          std::vector<uint8_t>& side_output, int& side_len,
                                          std::span<int8_t> new_coefficients, std::span<int8_t> new_side,
                                          bool chroma, int max_percent) const
{
    output.clear();
    side_output.clear();
    output_len = 0;
    side_len = 0;
    if (!plane_fits(width, height, plane.size()))
        return -1;
    size_t blocks = static_cast<size_t>(width / 8) * static_cast<size_t>(height / 8);
    if (changed_map.size() < blocks || reference_coefficients.size() < blocks * 64 ||
        reference_side.size() < blocks * 3 || new_coefficients.size() < blocks * 64 || new_side.size() < blocks * 3)
        return -1;
    code_plane_blocks(plane.data(), width, height, chroma ? chroma_divisors_.data() : luma_divisors_.data(),
                      new_coefficients.data(), new_side.data());
    mark_changed_blocks(new_coefficients.data(), reference_coefficients.data(), blocks, threshold,
                        changed_map.data());
    const size_t changed_blocks = static_cast<size_t>(std::count(changed_map.begin(), changed_map.begin() + blocks, 1));
    // plane_fits guarantees at least one block, so blocks is never zero here.
    const int percent = static_cast<int>(changed_blocks * 100 / blocks);
    if (percent > max_percent)
        return percent;
    // Room for every changed block at its longest, cut to what was written.
    output.resize(changed_blocks * 66);
    side_output.reserve(changed_blocks * 3);
    size_t at = 0;
    size_t block = 0;
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8, ++block) {
            if (!changed_map[block])
                continue;
            // Block row, then block column, one byte each, ahead of the block's bytes; side bytes
            // go to side_output in the same order.
            output[at] = static_cast<uint8_t>(by / 8);
            output[at + 1] = static_cast<uint8_t>(bx / 8);
            at = static_cast<size_t>(write_block(output.data() + at + 2, new_coefficients.data() + block * 64) -
                                     output.data());
            const int8_t* side_bytes = new_side.data() + block * 3;
            side_output.insert(side_output.end(), side_bytes, side_bytes + 3);
        }
    }
    output.resize(at);
    output_len = static_cast<int>(output.size());
    side_len = static_cast<int>(side_output.size());
    return percent;
}

int Cdct_codec::read_block(std::span<const uint8_t> stream, size_t& pos, std::span<const uint8_t> side,
                           size_t side_pos, std::array<int, 64>& coefficients) const
{
    // Values after the end byte stay zero. A stream that ends before the end byte or the 64th
    // value gives -1, as does a side run shorter than 3 bytes; pos moves past what was read.
    std::array<int, 64> zigzag_values {};
    int count = 0;
    while (count < 64) {
        if (pos >= stream.size())
            return -1;
        uint8_t byte = stream[pos++];
        if (byte == dct_end_byte)
            break;
        zigzag_values[static_cast<size_t>(count++)] = static_cast<int8_t>(byte);
    }
    if (side_pos + 3 > side.size())
        return -1;
    // Zigzag 0 to 2 take their side byte back, undoing dct_split_low_coefficient; for in-range
    // values the side byte is 0 and nothing changes.
    for (size_t z = 0; z < 3; ++z)
        zigzag_values[z] =
            dct_join_low_coefficient(static_cast<int8_t>(zigzag_values[z]), static_cast<int8_t>(side[side_pos + z]));
    for (size_t z = 0; z < 64; ++z)
        coefficients[natural_of_zigzag[z]] = zigzag_values[z];
    return 0;
}

// Expects every block in raster order with 3 side bytes each, as dct_encode_frame writes. Returns
// -1 on a short stream or side run; bytes left after the last block are not checked.
int Cdct_codec::dct_decode_frame(int width, int height, std::span<const uint8_t> stream,
                                 std::span<const uint8_t> side, std::span<int32_t> plane, bool chroma) const
{
    if (!plane_fits(width, height, plane.size()))
        return -1;
    size_t pos = 0;
    size_t side_pos = 0;
    std::array<int, 64> coefficients {};
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            if (read_block(stream, pos, side, side_pos, coefficients) != 0)
                return -1;
            side_pos += 3;
            // Samples land at the block's place in the plane, with the plane width as stride.
            inverse_block(coefficients, chroma, plane.data() + static_cast<size_t>(by) * width + bx, width);
        }
    }
    return 0;
}

// Walks block positions in raster order and reads a block only when the next pair names the
// current one, so pairs must come in increasing raster order; unnamed blocks keep what plane held.
// Example: pairs (0,3) then (0,1): the second is never met, pos stops short of the end, result -1.
// An empty stream gives 0.
int Cdct_codec::dct_decode_changed_blocks(int width, int height, std::span<const uint8_t> stream,
                                          std::span<const uint8_t> side, std::span<int32_t> plane,
                                          bool chroma) const
{
    if (!plane_fits(width, height, plane.size()))
        return -1;
    size_t pos = 0;
    size_t side_pos = 0;
    std::array<int, 64> coefficients {};
    bool have_pair = pos + 2 <= stream.size();
    for (int by = 0; by < height && have_pair; by += 8) {
        for (int bx = 0; bx < width && have_pair; bx += 8) {
            if (stream[pos] != by / 8 || stream[pos + 1] != bx / 8)
                continue;
            pos += 2;
            if (read_block(stream, pos, side, side_pos, coefficients) != 0)
                return -1;
            side_pos += 3;
            inverse_block(coefficients, chroma, plane.data() + static_cast<size_t>(by) * width + bx, width);
            have_pair = pos + 2 <= stream.size();
        }
    }
    // Pairs left over were out of order or outside the plane.
    return pos == stream.size() ? 0 : -1;
}

namespace {

// 16-bit fixed-point luma weights with rounding.
inline int8_t luma_of(const uint8_t* p)
{
    // The weights add up to 65536 and 32768 is half of it, so white (255, 255, 255) gives exactly
    // 255, stored as 127 after centring.
    int y = (19595 * p[0] + 38470 * p[1] + 7471 * p[2] + 32768) >> 16;
    return static_cast<int8_t>(y - 128);
}

TAMBLO_VECTOR_CLONES
void luma_plane(const uint8_t* __restrict rgb, int8_t* __restrict y, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
        y[i] = luma_of(rgb + i * 3);
}
// The chroma weights have four decimals, so whole numbers give the exact
// value, and integer division truncates toward zero as the formula asks.
inline int u_of(const uint8_t* p) { return (5000 * p[2] - 1687 * p[0] - 3313 * p[1]) / 10000; }
// Example for both: pure blue (0, 0, 255) gives u = 1275000 / 10000 = 127 and v = -207315 / 10000
// = -20. Both stay inside -127..127, so the int8_t casts in chroma_row hold.
inline int v_of(const uint8_t* p) { return (5000 * p[0] - 4187 * p[1] - 813 * p[2]) / 10000; }

// Every second pixel of one row. The colours are gathered first, a piece
// at a time, so that the arithmetic runs over plain arrays: over pixels six
// bytes apart it was most of the colour conversion's time.
TAMBLO_VECTOR_CLONES
void chroma_row(const uint8_t* __restrict row, int8_t* __restrict u, int8_t* __restrict v, size_t samples)
{
    // Pieces of 128 keep the three colour arrays on the stack; entry j of a piece is pixel 2 *
    // (start + j) of the row, 6 bytes per step.
    constexpr size_t piece = 128;
    alignas(32) uint8_t red[piece], green[piece], blue[piece];
    for (size_t start = 0; start < samples; start += piece) {
        const size_t n = std::min(piece, samples - start);
        const uint8_t* p = row + start * 6;
        for (size_t j = 0; j < n; ++j) {
            red[j] = p[j * 6];
            green[j] = p[j * 6 + 1];
            blue[j] = p[j * 6 + 2];
        }
        for (size_t j = 0; j < n; ++j) {
            const uint8_t pixel[3] = { red[j], green[j], blue[j] };
            u[start + j] = static_cast<int8_t>(u_of(pixel));
            v[start + j] = static_cast<int8_t>(v_of(pixel));
        }
    }
}

} // namespace

// Full-resolution conversion; u and v keep their int values. Returns without writing when any span
// is too short; negative sizes count as 0.
void rgb_to_yuv(int width, int height, std::span<const uint8_t> rgb, std::span<int8_t> y_plane,
                std::span<int> u_full, std::span<int> v_full)
{
    size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (rgb.size() < pixels * 3 || y_plane.size() < pixels || u_full.size() < pixels || v_full.size() < pixels)
        return;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &rgb[i * 3];
        y_plane[i] = luma_of(p);
        u_full[i] = u_of(p);
        v_full[i] = v_of(p);
    }
}

// Luma for every pixel; chroma from every second pixel of every third row, width / 2 by height / 3
// samples. Example: 160x120 gives 80 x 40 = 3200. Nothing is written when a span is too short or a
// size is not positive.
void rgb_to_yuv_subsampled(int width, int height, std::span<const uint8_t> rgb, std::span<int8_t> y_plane,
                           std::span<int8_t> u_sub, std::span<int8_t> v_sub)
{
    if (width <= 0 || height <= 0)
        return;
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t sub_width = static_cast<size_t>(width / 2);
    size_t sub_pixels = sub_width * static_cast<size_t>(height / 3);
    if (rgb.size() < pixels * 3 || y_plane.size() < pixels || u_sub.size() < sub_pixels || v_sub.size() < sub_pixels)
        return;
    const uint8_t* src = rgb.data();
    luma_plane(src, y_plane.data(), pixels);
    // Row 3i starts 3i * width pixels, 3 bytes each, into rgb.
    for (int i = 0; i < height / 3; ++i)
        chroma_row(src + static_cast<size_t>(3 * i) * static_cast<size_t>(width) * 3,
                   u_sub.data() + static_cast<size_t>(i) * sub_width, v_sub.data() + static_cast<size_t>(i) * sub_width,
                   sub_width);
}

namespace {

TAMBLO_VECTOR_CLONES
void yuv_pixels_to_rgb(const int32_t* __restrict y, const int32_t* __restrict u, const int32_t* __restrict v,
                       uint8_t* __restrict rgb, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        // Luma goes back to 0..255 before colour is added; the int casts truncate toward zero and
        // the clamps keep each channel in 0..255.
        double yy = y[i] + 128;
        rgb[i * 3] = static_cast<uint8_t>(std::clamp(static_cast<int>(yy + 1.402 * v[i]), 0, 255));
        rgb[i * 3 + 1] = static_cast<uint8_t>(std::clamp(static_cast<int>(yy - 0.34414 * u[i] - 0.71417 * v[i]), 0, 255));
        rgb[i * 3 + 2] = static_cast<uint8_t>(std::clamp(static_cast<int>(yy + 1.772 * u[i]), 0, 255));
    }
}

} // namespace

void yuv_to_rgb(int width, int height, std::span<const int32_t> y, std::span<const int32_t> u,
                std::span<const int32_t> v, std::span<uint8_t> rgb)
{
    size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (rgb.size() < pixels * 3 || y.size() < pixels || u.size() < pixels || v.size() < pixels)
        return;
    yuv_pixels_to_rgb(y.data(), u.data(), v.data(), rgb.data(), pixels);
}

// Takes the same samples as rgb_to_yuv_subsampled, column 2j of row 3i, narrowed to int8_t by a
// plain cast.
void chroma_subsample(int width, int height, std::span<const int> full, std::span<int8_t> sub)
{
    int sub_width = width / 2;
    int sub_height = height / 3;
    if (width <= 0 || height <= 0 || full.size() < static_cast<size_t>(width) * height ||
        sub.size() < static_cast<size_t>(sub_width) * sub_height)
        return;
    for (int i = 0; i < sub_height; ++i)
        for (int j = 0; j < sub_width; ++j)
            sub[static_cast<size_t>(i) * sub_width + j] =
                static_cast<int8_t>(full[static_cast<size_t>(3 * i) * width + 2 * j]);
}

// Spreads each subsample over its 2-wide, 3-high cell, mixing with its right (r), lower (b) and
// diagonal (d) neighbours. On the last column r repeats s and d copies b; on the last row b
// repeats s and d copies r; the last cell uses s alone. Example: s = 0, r = 6, b = 0, d = 6 gives
// 0, 3 on top, 2, 3 in the middle and 4, 3 at the bottom. Pixels past 2 * (width / 2) columns or 3
// * (height / 3) rows are not written.
void chroma_upsample(int width, int height, std::span<const int32_t> sub, std::span<int32_t> full)
{
    int sub_width = width / 2;
    int sub_height = height / 3;
    if (width <= 0 || height <= 0 || full.size() < static_cast<size_t>(width) * height ||
        sub.size() < static_cast<size_t>(sub_width) * sub_height)
        return;
    auto at = [&](int j, int i) { return sub[static_cast<size_t>(i) * sub_width + j]; };
    auto put = [&](int x, int y, int32_t value) {
        if (x < width && y < height)
            full[static_cast<size_t>(y) * width + x] = value;
    };
    for (int i = 0; i < sub_height; ++i) {
        for (int j = 0; j < sub_width; ++j) {
            int32_t s = at(j, i);
            bool last_col = j + 1 == sub_width;
            bool last_row = i + 1 == sub_height;
            int32_t r = s, b = s, d = s;
            if (!last_col && !last_row) {
                r = at(j + 1, i);
                b = at(j, i + 1);
                d = at(j + 1, i + 1);
            } else if (last_col && !last_row) {
                b = at(j, i + 1);
                r = s;
                d = b;
            } else if (!last_col && last_row) {
                r = at(j + 1, i);
                b = s;
                d = r;
            }
            int x = 2 * j;
            int y = 3 * i;
            put(x, y, s);
            put(x + 1, y, (s + r) / 2);
            put(x, y + 1, (2 * s + r) / 3);
            put(x + 1, y + 1, (2 * s + 2 * r + b + d) / 6);
            put(x, y + 2, (s + 2 * r) / 3);
            put(x + 1, y + 2, (s + r + 2 * b + 2 * d) / 6);
        }
    }
}

// Fixed sizes; 160x120 subsamples to an 80 x 40 plane.
void chroma_subsample_160x120(std::span<const int> full, std::span<int8_t> sub) { chroma_subsample(160, 120, full, sub); }
void chroma_subsample_320x240(std::span<const int> full, std::span<int8_t> sub) { chroma_subsample(320, 240, full, sub); }
void chroma_subsample_640x480(std::span<const int> full, std::span<int8_t> sub) { chroma_subsample(640, 480, full, sub); }
void chroma_upsample_160x120(std::span<const int32_t> sub, std::span<int32_t> full) { chroma_upsample(160, 120, sub, full); }
void chroma_upsample_320x240(std::span<const int32_t> sub, std::span<int32_t> full) { chroma_upsample(320, 240, sub, full); }
void chroma_upsample_640x480(std::span<const int32_t> sub, std::span<int32_t> full) { chroma_upsample(640, 480, sub, full); }

#pragma once
// zlib-format streams (a zlib head, deflate data, the Adler-32 trailer)
// written with libdeflate, which does in one call what zlib's deflate does
// with a state set up per stream; every zlib inflate reads them.

#include <cstddef>
#include <cstdint>

inline constexpr int zlib_pack_fastest = 1;
inline constexpr int zlib_pack_default = 6;

// Compresses len bytes of data into out (out_cap bytes) at level 1 (fastest)
// to 12 (smallest): the length written, or -1 when the stream does not fit
// or no compressor could be made. Each thread keeps its own compressors.
int zlib_pack(const uint8_t* data, size_t len, uint8_t* out, size_t out_cap, int level);

#include "core/zlib_pack.h"

#include <algorithm>
#include <array>
#include <libdeflate.h>
#include <memory>

namespace {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

} // namespace

int zlib_pack(const uint8_t* data, size_t len, uint8_t* out, size_t out_cap, int level)
{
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

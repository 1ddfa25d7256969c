// Picture files whose headers state more pixels than their bytes hold: the
// header is measured before anything is decoded, and no picture beyond the
// bound is ever handed out.

#include "core/bitmap_file.h"
#include "core/ui/dib_image.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    if (!file.ok())
        return 0;
    int width_px = 0;
    int height_px = 0;
    const bool measured = picture_file_size_px(file.path(), width_px, height_px);
    const bool allowed = picture_file_allowed(file.path());
    if (allowed && (!measured || !picture_size_allowed(width_px, height_px)))
        std::abort();
    if (std::unique_ptr<PackedDib> dib = dib_read_bmp_file(file.path())) {
        const long long rows = dib->height() < 0 ? -static_cast<long long>(dib->height()) : dib->height();
        if (!allowed || !picture_size_allowed(dib->width(), rows))
            std::abort();  // only pictures within the bound are decoded
        QImage image = dib_to_qimage(*dib);
        if (!image.isNull() && static_cast<long long>(image.width()) * image.height() > picture_pixel_limit)
            std::abort();
    }
    return 0;
}

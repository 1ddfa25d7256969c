/*
 * Converts between packed DIBs and Qt images and draws ".bmp" files and whiteboard bitmap slots. A
 * 32-bit DIB is converted pixel by pixel here, and any other depth goes through
 * `CBitmapFile::DibToRgb`. Slot drawing asks a mutex-guarded cache, indexed by page and slot and
 * keyed by `BmpSlotKey`, so a file is read and decoded again only when its key changes. `bmp_draw`
 * checks the ranges, takes the cached picture, draws it at the slot's position and writes its size
 * back into the slot.
 */
#include "core/ui/dib_image.h"

#include "core/dbg_log.h"
#include "platform/ui/gdi_painter.h"
#include "whiteboard/board_bitmap_slots.h"
#include "whiteboard/board_model.h"

#include <QPainter>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

QImage dib_to_qimage(const PackedDib& dib)
{
    // Each 32-bit pixel is read as blue, green, red and one ignored byte, which is why `qRgb`
    // takes `src[2]`, `src[1]`, `src[0]`.
    if (dib.bit_count() == 32 && dib.valid()) {
        const int w = dib.width();
        const int h = dib.height() < 0 ? -dib.height() : dib.height();
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            // A negative height means the rows are stored top-down; otherwise they are stored
            // bottom-up, so with h = 3 image row 0 comes from DIB row 2.
            int row = dib.height() < 0 ? y : h - 1 - y;
            // `row_bytes` is the stored stride, so any row padding is skipped.
            const uint8_t* src = dib.bits() + dib.row_bytes() * static_cast<size_t>(row);
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x, src += 4)
                dst[x] = qRgb(src[2], src[1], src[0]);
        }
        return image;
    }
    std::vector<uint8_t> rgb;
    CBitmapFile converter;
    // A nonzero result is a failure and gives a null image; on success the copy below reads `rgb`
    // as rows of w * 3 bytes, top row first.
    if (converter.DibToRgb(dib, rgb) != 0)
        return {};
    const int w = dib.width();
    const int h = dib.height() < 0 ? -dib.height() : dib.height();
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3, static_cast<size_t>(w) * 3);
    return image;
}

std::unique_ptr<PackedDib> qimage_to_dib(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // Converting to RGB32 gives every row exactly 4 bytes per pixel, so the stride is width * 4; a
    // width of 10 gives 40 bytes.
    QImage rgb32 = image.convertToFormat(QImage::Format_RGB32);
    DeviceBitmap bitmap;
    bitmap.width = rgb32.width();
    bitmap.height = rgb32.height();
    bitmap.bits_per_pixel = 32;
    bitmap.stride_bytes = rgb32.width() * 4;
    bitmap.bits.resize(static_cast<size_t>(bitmap.stride_bytes) * static_cast<size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y)
        std::memcpy(bitmap.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.stride_bytes), rgb32.constScanLine(y),
                    static_cast<size_t>(bitmap.stride_bytes));
    return ddb_to_dib(bitmap, nullptr);
}

int bmp_draw_general(GdiPainter& dc, const std::string& path, int x, int y, int* width_px, int* height_px)
{
    // A file that is missing or cannot be decoded returns -1; nothing is drawn and the size
    // outputs are left untouched.
    auto dib = dib_read_bmp_file(path);
    QImage image = dib ? dib_to_qimage(*dib) : QImage();
    if (image.isNull()) {
        dbg_log("failed to read %s in bmp_draw_general.\n", path.c_str());
        return -1;
    }
    dc.painter().drawImage(x, y, image);
    if (width_px)
        *width_px = image.width();
    if (height_px)
        *height_px = image.height();
    return 0;
}

namespace {

// Each slot's picture, decoded once for its key: a page is repainted on every
// stroke, and reading and decoding ten pictures each time made drawing crawl.
struct SlotPicture {
    BmpSlotKey key;
    QImage image;
};

std::mutex g_slot_pictures_lock;
// One entry per page and slot, the same shape as `g_board`; the single lock guards every entry.
std::array<std::array<SlotPicture, board_bmp_count>, board_count> g_slot_pictures;
std::atomic<long long> g_slot_picture_decodes { 0 };

// The slot's picture, decoded again only when its key changed. Null when it cannot be read.
QImage slot_picture(int board, int index)
{
    BmpSlotKey key = bmp_slot_key(board, index);
    std::lock_guard<std::mutex> hold(g_slot_pictures_lock);
    SlotPicture& cached = g_slot_pictures[static_cast<size_t>(board)][static_cast<size_t>(index)];
    // An unused slot empties its entry, so a later file in that slot is always decoded afresh even
    // if its key matches the old one.
    if (!key.used) {
        cached = SlotPicture {};
        return {};
    }
    if (cached.key == key)
        return cached.image;
    auto dib = dib_read_bmp_file(key.path);
    // Counts reads that fail as well; a failed read stores a null image under the key, so the same
    // unreadable file is not read again until the key changes.
    ++g_slot_picture_decodes;
    cached.image = dib ? dib_to_qimage(*dib) : QImage();
    cached.key = std::move(key);
    return cached.image;
}

} // namespace

long long bmp_slot_picture_decodes() { return g_slot_picture_decodes.load(); }

int bmp_draw(GdiPainter& dc, int board, int index)
{
    // Both checks come before any indexing into `g_board` and the cache.
    if (board < 0 || board >= board_count) {
        dbg_log("board_num out of range in bmp_draw.\n");
        return -1;
    }
    if (index < 0 || index >= board_bmp_count) {
        dbg_log("index out of range in bmp_draw.\n");
        return -1;
    }
    bmp_slot& slot = g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(index)];
    if (!slot.used)
        return -1;
    const QImage image = slot_picture(board, index);
    if (image.isNull()) {
        // `slot.path` is a fixed buffer that may lack a terminator, so `strnlen` bounds the name.
        dbg_log("failed to read %s in bmp_draw_general.\n", std::string(slot.path.data(), ::strnlen(slot.path.data(), slot.path.size())).c_str());
        return -1;
    }
    dc.painter().drawImage(slot.x, slot.y, image);
    // The size is written only after a successful draw; a failed draw leaves the old size.
    slot.width = image.width();
    slot.height = image.height();
    return 0;
}

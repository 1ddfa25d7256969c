/*
 * Exercises the bitmap file code from end to end. Device bitmaps built in memory by make_bitmap
 * are converted with ddb_to_dib, written and read back as BMP, compared, turned into RGB, JPEG and
 * GIF, and cut into parts of a window drawn on an Xvfb server. Written files are decoded again,
 * JPEG with libjpeg and GIF with giflib, and checked pixel by pixel, with tolerances for the lossy
 * formats. A last block builds raw BMP bytes and picture headers to check the size bounds that let
 * the reader measure a picture before decoding it. Each test that writes files uses its own
 * TempHome root.
 */
#include "core/bitmap_file.h"
#include "core/global_state.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <thread>

namespace {

// Builds a top-down bitmap with no row padding: the stride is width times bytes per pixel, so a
// 5-pixel 32-bit row is 20 bytes. colour returns 0xRRGGBB. An 8-bit pixel keeps only its low byte,
// as a palette index. Deeper pixels store blue, green and red in that order, and the fourth byte
// of a 32-bit pixel stays zero from the assign.
DeviceBitmap make_bitmap(int w, int h, int bpp, uint32_t (*colour)(int x, int y))
{
    DeviceBitmap b;
    b.width = w;
    b.height = h;
    b.bits_per_pixel = bpp;
    b.stride_bytes = w * (bpp / 8);
    b.bits.assign(static_cast<size_t>(b.stride_bytes) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            // Casts to size_t before multiplying so the offset is computed in size_t, not int.
            uint8_t* p = b.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(b.stride_bytes) + static_cast<size_t>(x) * (bpp / 8);
            if (bpp == 8) {
                *p = static_cast<uint8_t>(c);
            } else {
                p[0] = static_cast<uint8_t>(c);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16);
            }
        }
    return b;
}

// Splits the picture at x = 3 and y = 2: red top-left, green bottom-left, blue top-right and
// 0x123456 bottom-right, so each corner of a 5 × 4 or 6 × 4 bitmap has its own colour.
uint32_t quadrants(int x, int y) { return x < 3 ? (y < 2 ? 0xff0000u : 0x00ff00u) : (y < 2 ? 0x0000ffu : 0x123456u); }

// Returns the whole file as bytes so that headers can be checked by offset.
std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::string text = read_file(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads a little-endian 32-bit value, as BMP heads store them. The top byte is cast to uint32_t
// before shifting so that a high bit does not land in the sign of an int.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24); }

// A decoded picture as tightly packed RGB rows, top row first.
struct DecodedJpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Decodes with libjpeg's standard error manager; the function returns false only when the file
// cannot be opened.
bool decode_jpeg(const std::string& path, DecodedJpeg& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct info {};
    jpeg_error_mgr err {};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Asks for RGB output whatever colour space the file holds, so each row is width × 3 bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        // output_scanline counts the rows already read, so row 5 starts at 5 × width × 3 in
        // out.rgb.
        JSAMPROW row = out.rgb.data() + static_cast<size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return true;
}

// Compares the pixel at (x, y) with want, given as 0xRRGGBB, and lets each channel differ by up to
// tolerance; the default of 12 absorbs JPEG loss.
bool near_colour(const DecodedJpeg& j, int x, int y, uint32_t want, int tolerance = 12)
{
    const uint8_t* p = j.rgb.data() + (static_cast<size_t>(y) * j.width + x) * 3;
    int r = int(want >> 16 & 0xff), g = int(want >> 8 & 0xff), b = int(want & 0xff);
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

} // namespace

TEST(BmpFile, WritesHeadAndBottomUpRowsThatReadBack)
{
    TempHome home;
    DeviceBitmap bitmap = make_bitmap(5, 4, 32, quadrants);
    auto dib = ddb_to_dib(bitmap, nullptr);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->bit_count(), 24);
    EXPECT_EQ(dib->width(), 5);
    EXPECT_EQ(dib->height(), 4);
    std::string path = home.root() + "/a.bmp";
    ASSERT_EQ(dib_write_bmp_file(*dib, path), 1);
    auto bytes = read_bytes(path);
    // The file is the packed DIB plus a 14-byte file head. Its size field must equal the file
    // length and its reserved field must be zero. Pixels start at 54 = 14 + 40, because a 24-bit
    // DIB has no colour table.
    ASSERT_EQ(bytes.size(), dib->bytes.size() + 14);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32_at(bytes, 2), bytes.size());
    EXPECT_EQ(u32_at(bytes, 6), 0u);
    EXPECT_EQ(u32_at(bytes, 10), 54u);
    // Rows are 16 bytes (15 padded); the first row in the file is the bottom one.
    const uint8_t* bottom_left = bytes.data() + 54;
    // Bottom-left is quadrants(0, 3), green, stored blue first as 00 ff 00.
    EXPECT_EQ(bottom_left[0], 0x00);
    EXPECT_EQ(bottom_left[1], 0xff);
    // Top-right is the fourth row in the file (offset 16 × 3) at x = 4 (offset 4 × 3). It is blue,
    // stored as ff 00 00.
    const uint8_t* top_right = bytes.data() + 54 + 16 * 3 + 4 * 3;
    EXPECT_EQ(top_right[0], 0xff);
    EXPECT_EQ(top_right[2], 0x00);

    auto back = dib_read_bmp_file(path);
    ASSERT_TRUE(back);
    // Reading back must give the same packed DIB bytes, head and pixels.
    EXPECT_EQ(back->bytes, dib->bytes);
    // A path inside a folder that does not exist makes the writer return 0 instead of 1.
    EXPECT_EQ(dib_write_bmp_file(*dib, home.root() + "/no/such/folder/a.bmp"), 0);
}

TEST(BmpFile, PaletteBitmapsKeepTheirColourTableBeforeThePixels)
{
    TempHome home;
    // Each pixel's index is its x, from 0 to 2, so the stored bytes show whether the indexes
    // survive unchanged.
    DeviceBitmap bitmap = make_bitmap(3, 2, 8, [](int x, int) -> uint32_t { return static_cast<uint32_t>(x); });
    DibPalette palette { { 0, 0, 255, 0 }, { 0, 255, 0, 0 }, { 255, 0, 0, 0 } };
    auto dib = ddb_to_dib(bitmap, &palette);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->bit_count(), 8);
    // The table has 256 entries though only three are given, so pixel data starts 1024 bytes after
    // the 40-byte info head.
    EXPECT_EQ(dib->colour_count(), 256u);
    std::string path = home.root() + "/p.bmp";
    ASSERT_EQ(dib_write_bmp_file(*dib, path), 1);
    auto bytes = read_bytes(path);
    EXPECT_EQ(u32_at(bytes, 10), 14u + 40u + 1024u);
    EXPECT_EQ(bytes[14 + 40 + 2], 255);  // entry 0 red
    EXPECT_EQ(bytes[14 + 40 + 1024 + 2], 2);  // third pixel of the bottom row

    // Without a palette the 8-bit bitmap gets a default table. colours() holds four bytes per
    // entry, so 19 × 4 is the first byte of entry 19.
    auto without = ddb_to_dib(bitmap, nullptr);
    ASSERT_TRUE(without);
    EXPECT_EQ(without->colours()[19 * 4], 255);  // default palette ends in white
}

TEST(BmpFile, RefusesBrokenInput)
{
    TempHome home;
    DeviceBitmap empty;
    // A default DeviceBitmap has no size and no bits. A 4 × 4 32-bit bitmap needs 64 bytes, not
    // 10. Both must give nullptr.
    EXPECT_EQ(ddb_to_dib(empty, nullptr), nullptr);
    DeviceBitmap short_bits = make_bitmap(4, 4, 32, quadrants);
    short_bits.bits.resize(10);
    EXPECT_EQ(ddb_to_dib(short_bits, nullptr), nullptr);

    std::string path = home.root() + "/cut.bmp";
    auto dib = ddb_to_dib(make_bitmap(5, 4, 32, quadrants), nullptr);
    ASSERT_EQ(dib_write_bmp_file(*dib, path), 1);
    std::string text = read_file(path);
    // The good file is 14 + 40 + 4 × 16 = 118 bytes. Cuts at 0, 10, 60 and 117 leave it empty, end
    // it inside the file head, end it six bytes into the pixels, or leave it one byte short. Each
    // must read as nullptr.
    for (size_t cut : { size_t { 0 }, size_t { 10 }, size_t { 60 }, text.size() - 1 }) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, cut, f);
        std::fclose(f);
        EXPECT_EQ(dib_read_bmp_file(path), nullptr) << cut;
    }
    EXPECT_EQ(dib_read_bmp_file(home.root() + "/missing.bmp"), nullptr);
}

TEST(BmpCompare, SameSizeDepthAndBitsOnly)
{
    DeviceBitmap a = make_bitmap(6, 4, 32, quadrants);
    DeviceBitmap same = a;
    DeviceBitmap changed = a;
    // Flips the lowest bit of byte 5, the green byte of pixel 1.
    changed.bits[5] ^= 1;
    // The same pixels at 24 bits, so only the depth and the byte layout differ.
    DeviceBitmap deeper = make_bitmap(6, 4, 24, quadrants);
    DeviceBitmap wider = make_bitmap(7, 4, 32, quadrants);
    DeviceBitmap taller = make_bitmap(6, 5, 32, quadrants);
    // Differences beyond the first 200000 bytes are not looked at.
    DeviceBitmap big = make_bitmap(400, 200, 32, quadrants);
    // big holds 400 × 200 × 4 = 320000 bytes, so its last byte lies past the compared range and
    // the pair still compares equal.
    DeviceBitmap big_late_change = big;
    big_late_change.bits.back() ^= 1;
    struct Case {
        const DeviceBitmap* a;
        const DeviceBitmap* b;
        int want;
    } cases[] = {
        { &a, &same, 0 },  { &a, &changed, -1 }, { &a, &deeper, -1 }, { &a, &wider, -1 },
        { &a, &taller, -1 }, { &a, nullptr, -1 }, { nullptr, &a, -1 }, { &big, &big_late_change, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bmp_compare(c.a, c.b), c.want) << (&c - cases);
}

TEST(DibToRgb, ConvertsEveryPaletteDepthAndRefusesOthers)
{
    CBitmapFile file;
    // 2 x 2 DIBs of each depth whose pixels are colour indexes 0 and 1.
    auto make = [](int bits, std::vector<uint8_t> rows) {
        PackedDib dib;
        size_t colours = bits <= 8 ? (size_t { 1 } << bits) : 0;
        // The 40-byte info head states width 2 and height 2, one plane and the bit count. The
        // height is positive, so rows run bottom up. A table of 2^bits entries follows for depths
        // up to 8, then the rows.
        dib.bytes.assign(40 + colours * 4, 0);
        dib.bytes[0] = 40;
        dib.bytes[4] = 2;
        dib.bytes[8] = 2;
        dib.bytes[12] = 1;
        dib.bytes[14] = static_cast<uint8_t>(bits);
        if (colours) {
            dib.bytes[40 + 2] = 200;  // entry 0: red 200
            dib.bytes[44 + 0] = 100;  // entry 1: blue 100
        }
        dib.bytes.insert(dib.bytes.end(), rows.begin(), rows.end());
        return dib;
    };
    // Every depth has index 0 then 1 in the bottom row and 1 then 0 in the top row. 0x40 sets the
    // second pixel's bit in a 1-bit row, and 0x01 sets the second nibble in a 4-bit row. The
    // 24-bit rows give blue, green and red directly, so 0, 0, 200 is red 200.
    struct Case {
        int bits;
        std::vector<uint8_t> rows;  // bottom row first, 4-byte padded
    } cases[] = {
        { 1, { 0x40, 0, 0, 0, 0x80, 0, 0, 0 } },
        { 4, { 0x01, 0, 0, 0, 0x10, 0, 0, 0 } },
        { 8, { 0, 1, 0, 0, 1, 0, 0, 0 } },
        { 24, { 0, 0, 200, 100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgb;
        ASSERT_EQ(file.DibToRgb(make(c.bits, c.rows), rgb), 0) << c.bits;
        // Top row: blue 100, red 200; bottom row: red 200, blue 100.
        std::vector<uint8_t> want { 0, 0, 100, 200, 0, 0, 200, 0, 0, 0, 0, 100 };
        // Output has the top row first and three bytes per pixel in red, green, blue order, with
        // no row padding: 2 × 2 × 3 = 12 bytes.
        EXPECT_EQ(rgb, want) << c.bits;
    }
    std::vector<uint8_t> rgb;
    // 32 bits is refused. error_text holds the message of the latest failure, so it is checked
    // right after each call.
    EXPECT_EQ(file.DibToRgb(make(32, std::vector<uint8_t>(16, 0)), rgb), -1);
    EXPECT_EQ(file.error_text(), "Invalid bitmap bit count");
    EXPECT_EQ(file.DibToRgb(PackedDib {}, rgb), -1);
    EXPECT_EQ(file.error_text(), "Invalid input data");
}

TEST(Jpeg, SavesADibThatDecodesToTheSamePicture)
{
    TempHome home;
    CBitmapFile file;
    // The left half is red and the right half blue. The sampled points (5, 5) and (60, 30) lie
    // away from the colour edge at x = 32.
    DeviceBitmap bitmap = make_bitmap(64, 32, 32, [](int x, int) -> uint32_t { return x < 32 ? 0xff0000u : 0x0000ffu; });
    std::string path = home.root() + "/a.jpg";
    ASSERT_EQ(file.SaveBitmapAsJpeg(bitmap, path), 0);
    DecodedJpeg j;
    ASSERT_TRUE(decode_jpeg(path, j));
    EXPECT_EQ(j.width, 64);
    EXPECT_EQ(j.height, 32);
    EXPECT_TRUE(near_colour(j, 5, 5, 0xff0000));
    EXPECT_TRUE(near_colour(j, 60, 30, 0x0000ff));

    auto dib = ddb_to_dib(bitmap, nullptr);
    std::string bad = home.root() + "/none/a.jpg";
    // A file that cannot be created gives -1 and "Cannot open" followed by the path.
    EXPECT_EQ(file.SaveDibAsJpeg(*dib, bad, 50), -1);
    EXPECT_EQ(file.error_text(), "Cannot open " + bad);
}

TEST(Jpeg, WritersOnAThreadHoldingTheLockDoNotWaitForIt)
{
    TempHome home;
    auto dib = ddb_to_dib(make_bitmap(8, 8, 32, quadrants), nullptr);
    // held takes the JPEG lock on this thread and keeps it for the rest of the test.
    JpegLockWait held(3000);
    ASSERT_TRUE(held.locked());
    CBitmapFile file;
    // Times the save with a 32-bit millisecond count. after - before is unsigned, so a wrap of the
    // count between the two reads still gives the right difference.
    uint32_t before = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch()).count());
    EXPECT_EQ(file.SaveDibAsJpeg(*dib, home.root() + "/n.jpg", 80), 0);
    uint32_t after = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch()).count());
    // Under 2000 ms, below the 3000 given to held, shows that the save did not wait on the lock
    // its own thread holds.
    EXPECT_LT(after - before, 2000u);
    // Another thread sees the lock taken.
    bool other_got_it = true;
    // try_lock from another thread must fail while held lives. If it ever succeeds, the lock is
    // released again so that the test does not leave it taken.
    std::thread([&] { other_got_it = g_jpeg_lock.try_lock(); if (other_got_it) g_jpeg_lock.unlock(); }).join();
    EXPECT_FALSE(other_got_it);
}

TEST(Gif, FewColoursStayExactAndManyAreReducedTo256)
{
    TempHome home;
    // The ramp puts x × 4 in red, y × 4 in green and (x + y) × 2 in blue, which gives 64 × 64 =
    // 4096 distinct colours. The GIF writer must reduce them to at most 256, so each channel may
    // drift by up to 24. The four-colour case must stay exact.
    struct Case {
        const char* name;
        uint32_t (*colour)(int, int);
        int tolerance;
    } cases[] = {
        { "four", quadrants, 0 },
        { "ramp", [](int x, int y) -> uint32_t { return static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | ((x + y) * 2)); }, 24 },
    };
    for (const Case& c : cases) {
        DeviceBitmap bitmap = make_bitmap(64, 64, 32, c.colour);
        std::string bmp = home.root() + "/" + c.name + ".bmp";
        std::string gif_path = home.root() + "/" + c.name + ".gif";
        // convert_bmp_to_gif takes a BMP path, so each picture is first written as a BMP file.
        ASSERT_EQ(dib_write_bmp_file(*ddb_to_dib(bitmap, nullptr), bmp), 1);
        ASSERT_EQ(convert_bmp_to_gif(bmp, gif_path), 0) << c.name;
        int error = 0;
        // DGifSlurp loads the whole image, so RasterBits holds one colour-map index per pixel, row
        // by row.
        GifFileType* gif = DGifOpenFileName(gif_path.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 1);
        ASSERT_EQ(gif->SWidth, 64);
        ASSERT_EQ(gif->SHeight, 64);
        ColorMapObject* map = gif->SColorMap;
        ASSERT_NE(map, nullptr);
        EXPECT_LE(map->ColorCount, 256);
        // worst is the largest single-channel difference over all 4096 pixels.
        int worst = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                GifColorType got = map->Colors[gif->SavedImages[0].RasterBits[y * 64 + x]];
                uint32_t want = c.colour(x, y);
                worst = std::max({ worst, std::abs(got.Red - int(want >> 16 & 0xff)), std::abs(got.Green - int(want >> 8 & 0xff)),
                                   std::abs(got.Blue - int(want & 0xff)) });
            }
        EXPECT_LE(worst, c.tolerance) << c.name;
        DGifCloseFile(gif, &error);
    }
    // A missing source BMP gives -1.
    EXPECT_EQ(convert_bmp_to_gif(home.root() + "/missing.bmp", home.root() + "/x.gif"), -1);
}

TEST(PartWindow, CountsAndIndexesAreCheckedInOrder)
{
    CBitmapFile file;
    // The cases fix the order of the checks: horizontal count, vertical count, vertical index,
    // horizontal index. In { 2, 2, 5, 2 } both indexes are out of range, and the vertical one is
    // reported. { 2, 2, 2, 1 } fails on hori_index 2, so an index must be below its count.
    struct Case {
        int hn, vn, hi, vi;
        const char* error;
    } cases[] = {
        { 0, 0, 0, 0, "hori_num error in CBitmapFile::SavePartWindowAsFile." },
        { 1, 0, 0, 0, "vert_num error in CBitmapFile::SavePartWindowAsFile." },
        { 2, 2, 5, 2, "vert_index error in CBitmapFile::SavePartWindowAsFile." },
        { 2, 2, 2, -1, "vert_index error in CBitmapFile::SavePartWindowAsFile." },
        { 2, 2, 2, 1, "hori_index error in CBitmapFile::SavePartWindowAsFile." },
    };
    for (const Case& c : cases) {
        // Window 1 and the path are never used, since every case fails the argument checks first.
        EXPECT_EQ(file.SavePartWindowAsFile(1, "/tmp/never.jpg", c.hn, c.vn, c.hi, c.vi, 80), -1);
        EXPECT_EQ(file.error_text(), c.error);
    }
    int start = 0, end = 0, covered = 0;
    // part_span splits 1001 into 6 spans. Each span must start where the previous one ended and
    // the last must end at 1001, so the 5 left over by 6 × 166 are not lost.
    for (int i = 0; i < 6; ++i) {
        part_span(1001, 6, i, start, end);
        EXPECT_EQ(start, covered);
        covered = end;
    }
    EXPECT_EQ(covered, 1001);
}

TEST(PartWindow, SavesTheRequestedPartOfARealWindow)
{
    XvfbServer xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    int screen = DefaultScreen(display);
    // A 200 × 100 window. override_redirect keeps a window manager from moving or framing it, so
    // its contents match what is drawn.
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100, 0, 0, 0);
    XSetWindowAttributes attrs {};
    attrs.override_redirect = True;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attrs);
    XMapRaised(display, window);
    // Syncs after mapping and again after drawing, so the server has the window filled before it
    // is captured.
    XSync(display, False);
    GC gc = XCreateGC(display, window, 0, nullptr);
    // Left half red, right half green, bottom-right quarter blue.
    for (auto [x, y, w, h, colour] : { std::tuple { 0, 0, 100, 100, 0xff0000ul }, std::tuple { 100, 0, 100, 50, 0x00ff00ul },
                                       std::tuple { 100, 50, 100, 50, 0x0000fful } }) {
        XSetForeground(display, gc, colour);
        XFillRectangle(display, window, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
    XSync(display, False);

    TempHome home;
    CBitmapFile file;
    std::string path = home.root() + "/part.jpg";
    // Counts of 2 × 2 with horizontal index 1 and vertical index 1 select the bottom-right 100 ×
    // 50 quarter. That quarter is blue throughout, so its middle (50, 25) must decode as blue.
    ASSERT_EQ(file.SavePartWindowAsFile(window, path, 2, 2, 1, 1, 90), 0) << file.error_text();
    DecodedJpeg j;
    ASSERT_TRUE(decode_jpeg(path, j));
    EXPECT_EQ(j.width, 100);
    EXPECT_EQ(j.height, 50);
    EXPECT_TRUE(near_colour(j, 50, 25, 0x0000ff));

    auto top_left = bmp_part_window_to_CBitmap(window, 2, 2, 0, 0);
    auto top_left_again = bmp_part_window_to_CBitmap(window, 2, 2, 0, 0);
    auto top_right = bmp_part_window_to_CBitmap(window, 2, 2, 1, 0);
    ASSERT_TRUE(top_left && top_right);
    // Two captures of the same part compare equal, while the top-right part (green) differs from
    // the top-left part (red).
    EXPECT_EQ(bmp_compare(top_left.get(), top_left_again.get()), 0);
    EXPECT_EQ(bmp_compare(top_left.get(), top_right.get()), -1);
    // Horizontal index 2 is outside a count of 2, so no bitmap is made.
    EXPECT_EQ(bmp_part_window_to_CBitmap(window, 2, 2, 2, 0), nullptr);

    // Releases the X resources while xvfb, declared first and so destroyed last, is still running.
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    platform::x11_close_display();
}

namespace {

// Appends v as little-endian bytes, and positions past the fourth are written as zeros. So
// put_le(out, 0, 16) adds 16 zero bytes, and put_le(out, 0x0102, 2) adds 02 01.
void put_le(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(i < 4 ? (v >> (8 * i)) & 0xff : 0));
}

// A ".bmp" file of the stated size whose rows are all there (zeros).
std::string bmp_with_rows(int bits, int w, int h)
{
    const size_t colours = bits <= 8 ? (size_t { 1 } << bits) : 0;
    // Rows are padded to whole 32-bit words. A 1-bit row of 65535 pixels needs (65535 + 31) / 32 =
    // 2048 words, which is 8192 bytes. A negative h, for a top-down picture, still has |h| rows.
    const size_t row = ((static_cast<size_t>(w) * static_cast<size_t>(bits) + 31) / 32) * 4;
    const size_t rows_len = row * static_cast<size_t>(h < 0 ? -h : h);
    std::string out = "BM";
    // File head: the total size, four reserved zero bytes, and the offset of the rows, which start
    // after the 14-byte file head, the 40-byte info head and the colour table.
    put_le(out, static_cast<uint32_t>(14 + 40 + colours * 4 + rows_len), 4);
    put_le(out, 0, 4);
    put_le(out, static_cast<uint32_t>(14 + 40 + colours * 4), 4);
    // Info head: its size 40, width, height, one plane, bit count, no compression and the row
    // bytes. The last 16 bytes, for resolution and colour counts, stay zero.
    put_le(out, 40, 4);
    put_le(out, static_cast<uint32_t>(w), 4);
    put_le(out, static_cast<uint32_t>(h), 4);
    put_le(out, 1, 2);
    put_le(out, static_cast<uint32_t>(bits), 2);
    put_le(out, 0, 4);
    put_le(out, static_cast<uint32_t>(rows_len), 4);
    put_le(out, 0, 16);
    out.append(colours * 4 + rows_len, '\0');
    return out;
}

// ASSERT_NE in a void helper ends only this helper on failure, not the calling test.
void write_bytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

TEST(PictureBound, SizesAreBoundedByPixelsSidesAndTheCallersMaxima)
{
    struct Case {
        long long w, h, max_w, max_h;
        bool want;
    };
    // picture_size_allowed caps the pixel count at 4096 × 4096 = 16777216 and each side at
    // picture_side_limit. It needs both sides above zero and within the caller's maxima. 65535 ×
    // 256 = 16776960 fits and 65535 × 8100 does not. 65536 × 1 fails on its width alone.
    const Case cases[] = {
        { 1, 1, picture_side_limit, picture_side_limit, true },
        { 4096, 4096, picture_side_limit, picture_side_limit, true },  // exactly the pixel bound
        { 4096, 4097, picture_side_limit, picture_side_limit, false },
        { 65535, 8100, picture_side_limit, picture_side_limit, false },
        { 65535, 256, picture_side_limit, picture_side_limit, true },
        { 65536, 1, picture_side_limit, picture_side_limit, false },
        { 0, 10, picture_side_limit, picture_side_limit, false },
        { 10, -1, picture_side_limit, picture_side_limit, false },
        { 1600, 1000, 1600, 1000, true },
        { 1601, 1000, 1600, 1000, false },
        { 1600, 1001, 1600, 1000, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_size_allowed(c.w, c.h, c.max_w, c.max_h), c.want) << c.w << " x " << c.h;
}

// A 1-bit 65535 x 8100 picture is 64 KB gzipped and 1.6 GB once painted.
TEST(PictureBound, TheReaderRefusesAPictureBombAndTakesAPictureAtTheBound)
{
    TempHome home;
    const std::string path = home.root() + "/bomb.bmp";
    // The whole file is written: 8100 rows of 8192 bytes, plus 62 bytes of heads and a two-entry
    // table.
    const std::string bomb = bmp_with_rows(1, 65535, 8100);
    write_bytes(path, bomb);
    int w = 0;
    int h = 0;
    // The size is read from the head without decoding, and the picture is still refused.
    ASSERT_TRUE(picture_file_size_px(path, w, h));
    EXPECT_EQ(w, 65535);
    EXPECT_EQ(h, 8100);
    EXPECT_FALSE(picture_file_allowed(path));
    EXPECT_EQ(dib_read_bmp_file(path), nullptr);
    PackedDib dib;
    // Drops the 14-byte file head, so the packed DIB holds only the info head, the table and the
    // rows. The DIB check refuses the same size.
    dib.bytes.assign(bomb.begin() + 14, bomb.end());
    EXPECT_FALSE(dib.valid());

    // An 8-bit top-down 4096 × 4096 picture sits exactly on the pixel bound and must be read.
    write_bytes(path, bmp_with_rows(8, 4096, -4096));
    auto fits = dib_read_bmp_file(path);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->width(), 4096);
}

TEST(PictureBound, HeadersOfEveryKindAreMeasuredWithoutDecoding)
{
    TempHome home;
    // The path has no extension, so each format is recognised from its bytes alone.
    const std::string path = home.root() + "/picture";
    // A real JPEG from the writer, then headers that state huge pictures.
    auto small = ddb_to_dib(make_bitmap(33, 17, 32, quadrants), nullptr);
    CBitmapFile writer;
    ASSERT_EQ(writer.SaveDibAsJpeg(*small, path, 80), 0);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(picture_file_size_px(path, w, h));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 17);

    struct Case {
        const char* name;
        std::string bytes;
        bool measured;
        int w, h;
    };
    // Strings with zero bytes are built with an explicit length, since the char-pointer
    // constructor stops at the first zero.
    const std::string app0 = std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    const Case cases[] = {
        { "jpeg", std::string("\xff\xd8", 2) + app0 + std::string("\xff\xc0\x00\x11\x08\xff\xf0\xff\xf0\x03", 10), true, 65520, 65520 },
        { "progressive jpeg", std::string("\xff\xd8\xff\xc2\x00\x11\x08\x10\x00\x20\x00\x03", 12), true, 8192, 4096 },
        { "jpeg cut before its frame", std::string("\xff\xd8", 2) + app0, false, 0, 0 },
        { "png", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x80\x00\x00\x00\x80\x00\x08\x02", 26), true, 32768, 32768 },
        { "gif", std::string("GIF89a\xff\xff\xff\xff\x00\x00", 12), true, 65535, 65535 },
        { "unknown", std::string("hello, world, this is no picture"), false, 0, 0 },
    };
    // Each header is written on its own. A measured header must give its stated size. Every case,
    // measured or not, is refused by picture_file_allowed, so a file that cannot be measured is
    // not let through.
    for (const Case& c : cases) {
        write_bytes(path, c.bytes);
        EXPECT_EQ(picture_file_size_px(path, w, h), c.measured) << c.name;
        if (c.measured) {
            EXPECT_EQ(w, c.w) << c.name;
            EXPECT_EQ(h, c.h) << c.name;
        }
        EXPECT_FALSE(picture_file_allowed(path)) << c.name;
    }
}

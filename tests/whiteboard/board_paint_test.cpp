// Pages painted into images: the worked values of the painters, the
// pictures' stacking, the zoomed page's doubling, clipped texts, rubber
// bands, and input that must neither hang nor crash.

#include "core/bitmap_file.h"
#include "core/message_box.h"
#include "core/ui/dib_image.h"
#include "platform/ui/gdi_painter.h"
#include "tests/support/temp_home.h"
#include "whiteboard/board_geometry.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "whiteboard/ui/board_font.h"
#include "whiteboard/board_bmp_transfer.h"
#include "whiteboard/ui/board_paint.h"
#include "whiteboard/ui/board_pictures.h"
#include "whiteboard/ui/shape_renderers.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Opaque white as QImage::pixel returns it. Any other value counts as painted.
constexpr QRgb white = 0xffffffff;

// A white RGB32 canvas, 200 by 200 unless asked otherwise.
QImage blank(int w = 200, int h = 200)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Counts every pixel that is not white, so a paint's size can be compared exactly.
int coloured_pixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != white ? 1 : 0;
    return n;
}

bool set(const QImage& image, int x, int y) { return image.pixel(x, y) != white; }

// A single action that ends its gesture, with the nine data words given as they are.
board_action action(int kind, std::array<int32_t, 9> data)
{
    board_action a;
    a.kind = kind;
    a.set_gesture_end(1);
    a.data = data;
    return a;
}

// Paints one action alone on a fresh white canvas through the GDI-style painter, with no page or
// model involved.
QImage painted(const board_action& a, int w = 200, int h = 200)
{
    QImage image = blank(w, h);
    GdiPainter dc(&image);
    paint_action(dc, a);
    return image;
}

class BoardPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        board_model_setup();
        // Offline 1 makes builders such as send_board_line store on the page directly, with no
        // server.
        g_offline_board = 1;
    }
    void TearDown() override
    {
        g_offline_board = 0;
        board_model_free();
    }
    ScriptedMessageBoxes boxes;
};

TEST_F(BoardPaint, PointWidthsSetTheirDisc)
{
    struct Case { int width; int pixels; };
    // Data is x, y, width, then colour. Widths 0 and below paint nothing, and width 1 paints
    // nothing either. Width 2 gives one pixel, 3 a five-pixel plus, and 9 a 61-pixel disc.
    for (Case c : { Case { 1, 0 }, { 2, 1 }, { 3, 5 }, { 0, 0 }, { -4, 0 }, { 9, 61 } }) {
        QImage image = painted(action(ACTION_POINT, { 50, 50, c.width, 255, 0, 0, 0, 0, 0 }));
        EXPECT_EQ(coloured_pixels(image), c.pixels) << "width " << c.width;
    }
    // Width 3: a plus around the point.
    QImage plus = painted(action(ACTION_POINT, { 50, 50, 3, 255, 0, 0, 0, 0, 0 }));
    for (QPoint p : { QPoint(50, 50), QPoint(49, 50), QPoint(51, 50), QPoint(50, 49), QPoint(50, 51) })
        EXPECT_EQ(plus.pixel(p), 0xffff0000u) << p.x() << "," << p.y();
    EXPECT_FALSE(set(plus, 49, 49));
}

TEST_F(BoardPaint, LinesLeaveTheirEndPixelOutAndRectanglesClose)
{
    // From x 10 to x 20 colours ten pixels: the start is drawn, the end is not.
    QImage line = painted(action(ACTION_LINE, { 10, 10, 20, 10, 1, 0, 0, 0, 0 }));
    EXPECT_EQ(coloured_pixels(line), 10);
    EXPECT_TRUE(set(line, 10, 10));
    EXPECT_FALSE(set(line, 20, 10));

    QImage rect = painted(action(ACTION_RECT, { 10, 10, 20, 30, 1, 0, 0, 0, 0 }));
    // An outline from (10,10) to (20,30) closes: two rows of 11 pixels and two sides of 19 more,
    // 60 in all.
    EXPECT_EQ(coloured_pixels(rect), 2 * 11 + 2 * 19);
    // Filled from any corner: [left, right) x [top, bottom).
    for (auto box : { std::array<int, 4> { 10, 10, 20, 30 }, std::array<int, 4> { 20, 30, 10, 10 } }) {
        // The same fill from either corner covers [10,20) by [10,30), 200 pixels, leaving x 20
        // empty.
        QImage filled = painted(action(ACTION_FILLED_RECT, { box[0], box[1], box[2], box[3], 1, 0, 0, 0, 0 }));
        EXPECT_EQ(coloured_pixels(filled), 10 * 20);
        EXPECT_FALSE(set(filled, 20, 15));
    }
}

TEST_F(BoardPaint, RoundRectangleCornersByTheirRules)
{
    struct Case { int size; int kind; int corner_gap; };  // a side pixel this far from the corner is still curve
    for (Case c : { Case { 600, ACTION_ROUND_RECT, 50 }, { 1200, ACTION_ROUND_RECT, 60 },
                    { 1200, ACTION_FILLED_ROUND_RECT, 30 } }) {
        // Boxes of 600 and 1200 on a 1300-pixel canvas, so the corner rounding can be measured.
        QImage image = painted(action(c.kind, { 10, 10, 10 + c.size, 10 + c.size, 1, 0, 0, 0, 0 }), 1300, 1300);
        // The corner pixel itself stays empty, and so does a point half the curve's reach down the
        // side.
        EXPECT_FALSE(set(image, 10, 10)) << c.size << " kind " << c.kind;       // the corner is cut
        EXPECT_FALSE(set(image, 10, 10 + c.corner_gap / 2)) << c.size << " kind " << c.kind;
        // Two pixels past the curve, the straight side is drawn.
        EXPECT_TRUE(set(image, 10, 10 + c.corner_gap + 2)) << c.size << " kind " << c.kind;  // the straight side
        EXPECT_TRUE(set(image, 10 + c.size / 2, 10)) << c.size << " kind " << c.kind;
    }
    QImage filled = painted(action(ACTION_FILLED_ROUND_RECT, { 10, 10, 110, 60, 1, 0, 0, 255, 0 }));
    // Colour (0, 0, 255) fills the middle.
    EXPECT_EQ(filled.pixel(60, 35), 0xff0000ffu);  // the inside is filled
}

TEST_F(BoardPaint, EveryKindAndShapePaintsInsideItsBox)
{
    std::vector<int> kinds { ACTION_LINE, ACTION_RECT, ACTION_FILLED_RECT, ACTION_ELLIPSE, ACTION_FILLED_ELLIPSE,
                             ACTION_ROUND_RECT, ACTION_FILLED_ROUND_RECT };
    // Every code from 20 to 81 that board_is_shape_code accepts is painted too.
    for (int code = 20; code <= 81; ++code)
        if (board_is_shape_code(code))
            kinds.push_back(code);
    for (int kind : kinds) {
        QImage image = painted(action(kind, { 40, 50, 160, 140, 2, 0, 0, 0, 0 }));
        // More than 50 pixels, so the kind draws more than a speck.
        EXPECT_GT(coloured_pixels(image), 50) << "kind " << kind;
        // Nothing beyond the box and the decorations' reach (the round ends
        // bulge out by half the box).
        if (kind >= 71 && kind <= 74)
            continue;
        // The box is (40,50)-(160,140) at width 2; anything painted must lie within 15 pixels of
        // it.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (set(image, x, y))
                    ASSERT_TRUE(x >= 25 && x <= 175 && y >= 35 && y <= 155) << "kind " << kind << " at " << x << "," << y;
    }
    // Unknown kinds paint nothing.
    EXPECT_EQ(coloured_pixels(painted(action(99, { 40, 50, 160, 140, 2, 0, 0, 0, 0 }))), 0);
    EXPECT_EQ(coloured_pixels(painted(action(20, { 40, 50, 40, 50, 2, 0, 0, 0, 0 }))), 0);  // P1 = P2
}

TEST_F(BoardPaint, TheSameShapeFromEitherCornerPaintsTheSameExceptTheParallelogram)
{
    for (int code : { 40, 44, 50, 60, 63, 80, 81, 72 }) {
        // Each listed code painted from (30,40)-(170,160) and from the opposite corner.
        QImage a = painted(action(code, { 30, 40, 170, 160, 1, 0, 0, 0, 0 }));
        QImage b = painted(action(code, { 170, 160, 30, 40, 1, 0, 0, 0, 0 }));
        if (code == 72)
            EXPECT_NE(a, b) << code;  // its round end is at y1
        else
            EXPECT_EQ(a, b) << code;
    }
    // Code 70 painted with its x coordinates swapped differs, as its slant follows the corner
    // order.
    QImage right = painted(action(70, { 30, 40, 170, 160, 1, 0, 0, 0, 0 }));
    QImage left = painted(action(70, { 170, 40, 30, 160, 1, 0, 0, 0, 0 }));
    EXPECT_NE(right, left);
}

TEST_F(BoardPaint, RubberBandDrawnTwiceLeavesThePicture)
{
    QImage image = blank();
    {
        GdiPainter dc(&image);
        // A filled ellipse as a picture for the band to cross.
        paint_action(dc, action(ACTION_FILLED_ELLIPSE, { 20, 20, 180, 180, 3, 0, 128, 0, 0 }));
    }
    const QImage before = image;
    // Every drawing tool, bitmap dragging among them, plus each shape code.
    std::vector<int> tools { tool_line, tool_rect, tool_filled_rect, tool_ellipse, tool_filled_ellipse,
                             tool_round_rect, tool_filled_round_rect, tool_bitmap_drag };
    for (int code = 20; code <= 81; ++code)
        if (board_is_shape_code(code))
            tools.push_back(code);
    for (int tool : tools) {
        GdiPainter dc(&image);
        BoardRubberBand band { tool, 10, 15, 150, 170 };
        // Ending the painter flushes the drawing to the image before comparing.
        draw_rubber_band(dc, band);
        dc.painter().end();
        // The first drawing must change the picture.
        EXPECT_NE(image, before) << "tool " << tool << " shows a band";
        GdiPainter again(&image);
        draw_rubber_band(again, band);
        again.painter().end();
        // The second drawing of the same band must bring back every pixel.
        EXPECT_EQ(image, before) << "tool " << tool;
    }
}

// A one-colour ".bmp" file of w x h.
std::string write_bmp(const std::string& path, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    auto dib = qimage_to_dib(image);
    EXPECT_EQ(dib_write_bmp_file(*dib, path), 1);
    return path;
}

// Fills a page's picture slot by hand. The path field is zeroed first, so the copied characters
// end in a zero as long as they are shorter than the field.
void use_slot(int board, int index, const std::string& path, int x, int y, int z)
{
    bmp_slot& s = g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(index)];
    s.used = 1;
    std::memset(s.path.data(), 0, s.path.size());
    std::memcpy(s.path.data(), path.data(), path.size());
    s.x = x;
    s.y = y;
    s.z_order = z;
}

TEST_F(BoardPaint, PicturesStackByZOrderAndTiesPaintTheLowerSlotFirst)
{
    TempHome home;
    const std::string red = write_bmp(home.root() + "/red.bmp", 40, 40, Qt::red);
    const std::string blue = write_bmp(home.root() + "/blue.bmp", 40, 40, Qt::blue);
    struct Case { int z_red; int z_blue; QRgb front; };
    // Red sits at (100,100) and blue at (120,120), both 40 by 40, overlapping at (130,130). The
    // lower z_order ends up in front. On a tie the lower slot, red in 2, is painted first, so blue
    // in 5 covers it.
    for (Case c : { Case { 0, 0, 0xff0000ffu }, { -1, 0, 0xffff0000u }, { 3, 2, 0xff0000ffu } }) {
        board_model_setup();
        use_slot(0, 2, red, 100, 100, c.z_red);
        use_slot(0, 5, blue, 120, 120, c.z_blue);
        QImage page = board_page_image(0);
        EXPECT_EQ(page.pixel(130, 130), c.front) << c.z_red << " vs " << c.z_blue;
        // (105,105) lies inside red only, so red shows there in every case.
        EXPECT_EQ(page.pixel(105, 105), 0xffff0000u);
        EXPECT_EQ(g_board[0].bitmaps[2].width, 40);  // painting gives the slot its size
    }
    // A picture that does not decode, or has no file yet, is skipped.
    std::ofstream(home.root() + "/broken.bmp") << "BM not a picture";
    // A fresh model for each picture, so no earlier slot shows through.
    board_model_setup();
    use_slot(0, 1, home.root() + "/broken.bmp", 10, 10, 0);
    // A used slot with an empty path and one whose file does not decode both paint nothing.
    use_slot(0, 3, "", 50, 50, 0);
    EXPECT_EQ(coloured_pixels(board_page_image(0)), 0);
    // Skipped pictures raise no box.
    EXPECT_TRUE(boxes.texts().empty());
    QImage scratch = blank();
    GdiPainter dc(&scratch);
    // Page 10 and page -1 are refused with -1, each with its own box, in call order.
    EXPECT_EQ(bmp_paint_board(10, dc), -1);
    EXPECT_EQ(board_paint(-1, dc), -1);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "board_num out of range in bmp_paint_board.",
                                                          "board_num out of range in board_paint." }));
}

TEST_F(BoardPaint, ZoomedPageActionsAreDoubledOnTheWindow)
{
    g_board[0].half_size = 1;
    // Offline and half-size: the page stores the halved line, and width 2 is kept.
    send_board_line(0, 0, 0, 0, 20, 20, 40, 20, 2, 1);  // halved by the builder: (10, 10)-(20, 10)
    ASSERT_EQ(g_board[0].visible_count, 1);
    QImage window = blank();
    {
        GdiPainter dc(&window);
        // From -5 and to 99 on a page with one action; origin (3, 1).
        board_paint_action(0, dc, -5, 99, 3, 1);  // from and to cut to the visible range
    }
    // (20, 20)-(40, 20) at width 4, less the origin (3, 1): rows 17-20, x 15..38.
    EXPECT_TRUE(set(window, 17, 19));
    EXPECT_TRUE(set(window, 36, 17));
    EXPECT_FALSE(set(window, 17, 21));
    EXPECT_FALSE(set(window, 40, 19));
    // At board scale the same action is its stored self.
    QImage page = board_page_image(0);
    EXPECT_TRUE(set(page, 12, 10));
    EXPECT_FALSE(set(page, 12, 12));
}

TEST_F(BoardPaint, TextsSplitAtCarriageReturnsAndClipAtTheirBox)
{
    // A carriage return starts a new line, here "ab" above "cd".
    send_board_text(0, 10, 10, 0, "ab\rcd", 0, 0, 255);
    QImage page = board_page_image(0);
    int first_row = -1;
    int last_row = -1;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x)
            if (set(page, x, y)) {
                first_row = first_row < 0 ? y : first_row;
                last_row = y;
            }
    ASSERT_GE(first_row, 10);
    // The two lines must be at least one line of font 0 apart.
    const int line_px = QFontMetrics(board_font_for_index(0)).height();
    EXPECT_GE(last_row - first_row, line_px) << "two lines, one below the other";

    // A text whose lines run past its 4000 pixels stops there.
    std::string tall;
    for (int i = 0; i < 300; ++i)
        tall += "W\r";
    board_model_setup();
    // 300 lines starting 3980 pixels above the page. The 4000-pixel box ends at y 20.
    send_board_text(0, 5, 20 - 4000, 0, tall, 0, 0, 0);
    QImage clipped = board_page_image(0);
    bool above = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            above = above || set(clipped, x, y);
    // The end of the text shows above y 20.
    EXPECT_TRUE(above);
    // Nothing at or below y 20, where the box has ended.
    for (int y = 20; y < 200; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_FALSE(set(clipped, x, y)) << x << "," << y;
}

TEST_F(BoardPaint, PointerMarkHasItsCornerOnThePointer)
{
    // Page 0 shows its pointer at (300, 200).
    g_board[0].show_pointer = 1;
    g_board[0].pointer_x = 300;
    g_board[0].pointer_y = 200;
    QImage page = board_page_image(0);
    // The mark lies above and to the left, ending just before the pointer's own pixel.
    EXPECT_NE(page.pixel(299, 199), white);
    EXPECT_NE(page.pixel(270, 181), white);
    // The pointer pixel itself and a point below the mark's slope stay white.
    EXPECT_EQ(page.pixel(300, 200), white);
    EXPECT_EQ(page.pixel(269, 190), white);
    g_board[0].show_pointer = 0;
    // With the mark hidden the empty page is all white.
    EXPECT_EQ(coloured_pixels(board_page_image(0)), 0);
}

TEST_F(BoardPaint, FontRecordsTurnIntoFontsAndBack)
{
    QFont font(QApplication::font());
    font.setPixelSize(23);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    // The record keeps a pixel size as a negative height in its first four bytes: 23 becomes -23.
    board_logfont bytes = board_qfont_to_logfont(font);
    int32_t height = 0;
    std::memcpy(&height, bytes.data(), 4);
    EXPECT_EQ(height, -23);
    // Back from the record: size, weight, italic and family all return.
    QFont back = board_logfont_to_qfont(bytes);
    EXPECT_EQ(back.pixelSize(), 23);
    EXPECT_EQ(back.weight(), QFont::Bold);
    EXPECT_TRUE(back.italic());
    EXPECT_EQ(back.family(), font.family());

    // A face the system lacks and sizes far out of range still give a font.
    board_logfont odd {};
    // A height of two billion pixels, and a face name put at byte 28.
    int32_t huge = -2000000000;
    std::memcpy(odd.data(), &huge, 4);
    std::memcpy(odd.data() + 28, "No Such Face 12345", 18);
    QFont fallback = board_logfont_to_qfont(odd);
    // The size is clamped, and some real family is still found.
    EXPECT_LE(fallback.pixelSize(), 2000);
    EXPECT_FALSE(QFontInfo(fallback).family().isEmpty());
    g_board_font[7].logfont = odd;
    g_board_font[7].used = 1;
    send_board_text(0, 10, 10, 7, "fallback", 0, 0, 0);
    // Font entry 49 is unused and -3 is no entry, yet both texts paint.
    send_board_text(0, 10, 300, 49, "unused entry", 0, 0, 0);
    send_board_text(0, 10, 400, -3, "bad index", 0, 0, 0);
    EXPECT_GT(coloured_pixels(board_page_image(0)), 0);
}

TEST_F(BoardPaint, FarOffSizesAndWidthsPaintWithoutHanging)
{
    // Coordinates near the int32 limit, in each corner order, each with widths -7, 0, 1 and a
    // billion.
    const int far = 2000000000;
    std::vector<board_action> bad;
    for (int kind : { ACTION_POINT, ACTION_LINE, ACTION_RECT, ACTION_FILLED_RECT, ACTION_ELLIPSE,
                      ACTION_FILLED_ELLIPSE, ACTION_ROUND_RECT, ACTION_FILLED_ROUND_RECT, 20, 27, 31, 42, 71, 74, 81 }) {
        for (int width : { -7, 0, 1, 1000000000 }) {
            bad.push_back(action(kind, { -far, -far, far, far, width, 1, 2, 3, 0 }));
            bad.push_back(action(kind, { 100, 100, 100, 100, width, 1, 2, 3, 0 }));
            bad.push_back(action(kind, { far, far, far, -far, width, 1, 2, 3, 0 }));
            bad.push_back(action(kind, { 200, 100, 100, 200, width, 1, 2, 3, 0 }));
        }
    }
    // Stored straight through the server's add path, which takes them as they are.
    for (const board_action& a : bad)
        board_add_general_from_server(reinterpret_cast<const char*>(&a), 0, sizeof a);
    send_board_text(0, -far, far, 0, "far away", 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    QImage page = board_page_image(0);
    const auto took = std::chrono::steady_clock::now() - start;
    // The page comes back as a real image once every action has painted.
    EXPECT_FALSE(page.isNull());
    // Not a timing assertion: a hang shows as a test time-out; this says where.
    std::printf("far-off page painted in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST_F(BoardPaint, PageOfAHundredThousandActionsPaints)
{
    // Spread over a 1600 by 1000 area, with lengths, widths and colours varied by i.
    for (int i = 0; i < 100000; ++i) {
        const int x = (i * 13) % 1600;
        const int y = (i * 7) % 1000;
        board_action a = action(ACTION_LINE, { x, y, x + i % 20, y + i % 15, 1 + i % 3, i % 256, 0, 0, 0 });
        // Each add must succeed, so the page grows to 100000 actions.
        ASSERT_EQ(board_add_general_from_server(reinterpret_cast<const char*>(&a), 0, sizeof a), 0);
    }
    QImage page = board_page_image(0);
    // More coloured pixels than actions, so the painting went past the start.
    EXPECT_GT(coloured_pixels(page), 100000);
}

} // namespace

namespace {

// The slot's picture decoded once: repaints do not read the file again, a
// new file in the slot (as a download or a paste puts it) is read at once.
TEST_F(BoardPaint, ASlotsPictureIsDecodedOnceUntilItsFileChanges)
{
    TempHome home;
    const std::string slot_file = write_bmp(home.root() + "/slot.bmp", 40, 40, Qt::red);
    use_slot(0, 2, slot_file, 100, 100, 0);
    // The decode counter is global, so only the difference from here counts.
    const long long before = bmp_slot_picture_decodes();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board_page_image(0).pixel(110, 110), 0xffff0000u);
    // Five repaints, one decode.
    EXPECT_EQ(bmp_slot_picture_decodes() - before, 1);

    // Replaced by renaming, as downloads and loaded files arrive.
    const std::string blue = write_bmp(home.root() + "/blue.bmp", 40, 40, Qt::blue);
    // Renaming a new file over the slot's path counts as a change: it is decoded once more and
    // then kept.
    ASSERT_EQ(std::rename(blue.c_str(), slot_file.c_str()), 0);
    EXPECT_EQ(board_page_image(0).pixel(110, 110), 0xff0000ffu);
    EXPECT_EQ(board_page_image(0).pixel(110, 110), 0xff0000ffu);
    EXPECT_EQ(bmp_slot_picture_decodes() - before, 2);

    // Written over in place with a picture of another size.
    write_bmp(slot_file, 60, 60, Qt::green);
    EXPECT_EQ(board_page_image(0).pixel(150, 150), 0xff00ff00u);
    EXPECT_EQ(g_board[0].bitmaps[2].width, 60);

    // A slot that is emptied shows nothing, and one used again shows its picture.
    g_board[0].bitmaps[2].used = 0;
    EXPECT_EQ(coloured_pixels(board_page_image(0)), 0);
    g_board[0].bitmaps[2].used = 1;
    EXPECT_EQ(board_page_image(0).pixel(150, 150), 0xff00ff00u);
}

} // namespace

namespace {

// What one member pastes every member must be able to take: a picture larger
// than the page is made to fit it, keeping its shape.
TEST_F(BoardPaint, APastedPictureLargerThanThePageIsScaledToFitIt)
{
    TempHome home;
    struct Case {
        int w, h;
        int want_w, want_h;
    };
    // Pictures over 1600 by 1000 shrink to fit, keeping their shape. 4000 by 6000 is held by its
    // height: 4000 * 1000 / 6000 is about 667, so width is checked within 1. 3200 by 1000 is held
    // by its width: 1600 by 500. Pictures that fit keep their size.
    const Case cases[] = { { 4000, 6000, 667, 1000 }, { 3200, 1000, 1600, 500 }, { 1600, 1000, 1600, 1000 }, { 300, 200, 300, 200 } };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        QImage photo(c.w, c.h, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        // Each paste lands on page 0 at (10, 20), filling the next slot in this fresh model: 0,
        // then 1, 2, 3.
        ASSERT_EQ(board_paste_image(0, photo, 10, 20), 0);
        const bmp_slot& s = g_board[0].bitmaps[static_cast<size_t>(slot++)];
        ASSERT_EQ(s.used, 1);
        int w = 0;
        int h = 0;
        // The size is read from the written file, not from the slot.
        ASSERT_TRUE(picture_file_size_px(s.path.data(), w, h));
        EXPECT_NEAR(w, c.want_w, 1);
        EXPECT_EQ(h, c.want_h);
        // The written file passes the same check other pictures must pass.
        EXPECT_TRUE(board_picture_file_allowed(s.path.data()));
    }
    // No paste raised a box.
    EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

} // namespace

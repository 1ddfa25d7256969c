// The tool dialogs, pictures put on a page, and printing a page to PDF read
// back with poppler.

#include "core/bitmap_file.h"
#include "core/message_box.h"
#include "core/string_table.h"
#include "core/ui/dib_image.h"
#include "platform/ui/control_id.h"
#include "skin/ui/my_edit.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "whiteboard/board_shape_tools.h"
#include "whiteboard/board_tool_values.h"
#include "whiteboard/ui/board_paint.h"
#include "whiteboard/ui/board_pictures.h"
#include "whiteboard/ui/board_print.h"
#include "whiteboard/ui/board_shape_palette.h"
#include "whiteboard/ui/print_scale_dlg.h"
#include "whiteboard/ui/tool_width_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BoardToolValues, WidthsAndPrintScaleAreCheckedAsTyped)
{
    // Each row gives the typed text, the upper bound passed in, whether it is accepted and the
    // value read when it is.
    struct Width { const char* text; int max; bool accepted; int value; };
    // Leading spaces are skipped and reading stops at the first non-digit, so "12abc" gives 12.
    // Only the first nine characters count: "0000000040000" is read as "000000004", which is 4.
    for (Width c : { Width { "0", 50, false, 0 }, { "51", 50, false, 0 }, { "50", 50, true, 50 }, { "1", 50, true, 1 },
                     { " 7", 50, true, 7 }, { "12abc", 50, true, 12 }, { "abc", 50, false, 0 }, { "", 50, false, 0 },
                     { "-3", 50, false, 0 }, { "100", 100, true, 100 }, { "101", 100, false, 0 },
                     { "0000000040000", 100, true, 4 } }) {  // nine characters are read
        // The last argument is the refusal string id, echoed back in the result only when the text
        // is refused; 42 marks it here.
        ToolValueCheck check = board_check_width(c.text, c.max, 42);
        EXPECT_EQ(check.accepted, c.accepted) << c.text;
        if (c.accepted)
            EXPECT_EQ(check.value, c.value) << c.text;
        else
            EXPECT_EQ(check.refusal_string_id, 42) << c.text;
    }
    // Each row gives the typed text, whether it is accepted, the refusal id (0 when accepted) and
    // the text the edit should then hold.
    struct Scale { const char* text; bool accepted; int refusal; const char* edit; };
    // Text that is not all digits (including empty and negative) is refused with 33923 and left as
    // typed. Digits outside 1 to 50 are refused with 33924 and the edit is clamped: 0 becomes "1"
    // and 60 becomes "50".
    for (Scale c : { Scale { "5", true, 0, "5" }, { "50", true, 0, "50" }, { "7a", false, 33923, "7a" },
                     { "", false, 33923, "" }, { "-1", false, 33923, "-1" }, { "0", false, 33924, "1" },
                     { "60", false, 33924, "50" }, { "000000001", true, 0, "000000001" } }) {
        ToolValueCheck check = board_check_print_scale(c.text);
        EXPECT_EQ(check.accepted, c.accepted) << c.text;
        EXPECT_EQ(check.refusal_string_id, c.refusal) << c.text;
        EXPECT_EQ(check.edit_text, c.edit) << c.text;
    }
    struct Step { const char* shown; int delta; int want; };
    // Steps stay inside 1 to 50: "1" down stays 1 and "50" up stays 50. "7a" steps from its
    // leading 7 to 8, and "junk" with no digits gives 6, one above 5.
    for (Step c : { Step { "1", -1, 1 }, { "1", 1, 2 }, { "50", 1, 50 }, { "7a", 1, 8 }, { "junk", 1, 6 } })
        EXPECT_EQ(board_print_scale_step(c.shown, c.delta), c.want) << c.shown;
}

// Each test starts from a freshly set-up model with the board offline and the print scale at 5.
// The model is freed afterwards so no state carries over to the next test.
class BoardTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        board_model_setup();
        g_offline_board = 1;
        g_print_scale = 5;
    }
    void TearDown() override
    {
        g_offline_board = 0;
        board_model_free();
    }
    // Message boxes raised by the code under test are recorded rather than shown, so tests compare
    // their texts and can script the answer.
    ScriptedMessageBoxes boxes;
};

// Types text into the dialog's edit and presses OK; true when it closed.
bool type_and_ok(Cgood_dlg& dlg, CMyEdit_no_scroll* edit, const QString& text)
{
    dlg.show();
    // Selecting everything first makes the typed text replace the current value instead of being
    // appended to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // OK is found by the object name derived from IDOK. Without it the test fails and reports the
    // dialog as still open.
    QPushButton* ok = dlg.findChild<QPushButton*>(control_name(IDOK));
    EXPECT_NE(ok, nullptr);
    if (!ok)
        return false;
    QTest::mouseClick(ok, Qt::LeftButton);
    // A refused value keeps the dialog shown, so visibility after the click tells acceptance from
    // refusal.
    return !dlg.isVisible();
}

TEST_F(BoardTools, PenAndEraserWidthDialogsRefuseOutOfRangeAndStoreOnOk)
{
    g_current_board = 2;
    struct Case { bool pen; const char* text; bool closes; int stored; const char* message; };
    for (Case c : { Case { true, "0", false, 1, "Please enter an integer between 1 and 50." },
                    { true, "51", false, 1, "Please enter an integer between 1 and 50." },
                    { true, "50", true, 50, nullptr },
                    { false, "101", false, 40, "Please enter an integer between 1 and 100." },
                    { false, "100", true, 100, nullptr } }) {
        // The model is reset for every case so the stored width starts from its default (pen 1,
        // eraser 40). This lets a refused value be checked as unchanged.
        board_model_setup();
        g_current_board = 2;
        boxes.clear();
        std::unique_ptr<CDlgToolWidth> dlg;
        if (c.pen)
            dlg = std::make_unique<CDlgPenWidth>();
        else
            dlg = std::make_unique<CDlgEraserWidth>();
        dlg->show();
        EXPECT_EQ(dlg->edit()->text(), c.pen ? "1" : "40");  // the current value, "%d"
        EXPECT_EQ(type_and_ok(*dlg, dlg->edit(), c.text), c.closes) << c.text;
        // A refused entry leaves the stored width at its default; only an accepted OK writes the
        // new value.
        EXPECT_EQ(c.pen ? g_board[2].pen_width : g_board[2].eraser_width, c.stored) << c.text;
        if (c.message)
            EXPECT_EQ(boxes.texts(), std::vector<std::string> { c.message });
        else
            EXPECT_TRUE(boxes.texts().empty());
        EXPECT_EQ(dlg->windowTitle(), c.pen ? "Set Pen Width" : "Set Eraser Width");
    }
}

TEST_F(BoardTools, PrintScaleDialogChecksDigitsBoundsAndSteps)
{
    CDlgPrintScale dlg;
    dlg.show();
    EXPECT_EQ(dlg.edit()->text(), "5");
    // Non-digit text is refused and the dialog stays open with the text as typed.
    EXPECT_FALSE(type_and_ok(dlg, dlg.edit(), "7a"));
    EXPECT_FALSE(type_and_ok(dlg, dlg.edit(), "0"));
    // After the out-of-range 0 is refused, the edit holds the clamped value 1.
    EXPECT_EQ(dlg.edit()->text(), "1");
    QWidget* spin = reinterpret_cast<QWidget*>(dlg.spin());
    // Clicking two pixels from the top of the spin control hits its up arrow, and three pixels
    // from the bottom hits its down arrow.
    const QPoint up(spin->width() / 2, 2);
    const QPoint down(spin->width() / 2, spin->height() - 3);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, down);
    EXPECT_EQ(dlg.edit()->text(), "1");  // the down arrow at 1 keeps 1
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(dlg.edit()->text(), "3");  // each press counts
    EXPECT_FALSE(type_and_ok(dlg, dlg.edit(), "60"));
    EXPECT_EQ(dlg.edit()->text(), "50");
    // One message per refusal, in order: "7a", then "0", then "60".
    EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "Please enter valid number.",
                                                          "Please enter a number between 1-50.",
                                                          "Please enter a number between 1-50." }));
    // None of the refusals touched the stored scale; only the accepted "7" below changes it.
    EXPECT_EQ(g_print_scale, 5);
    EXPECT_TRUE(type_and_ok(dlg, dlg.edit(), "7"));
    EXPECT_EQ(g_print_scale, 7);
}

// Builds a deterministic gradient so pixels can be checked after a round trip. For example, pixel
// (11, 3) is rgb(55, 21, 14).
QImage pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 5 % 256, y * 7 % 256, (x + y) % 256));
    return image;
}

std::string slot_path(int board, int slot)
{
    const bmp_slot& s = g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(slot)];
    // The path field is a fixed char array that may fill up without a terminating NUL, so strnlen
    // bounds the read to the array's size.
    return std::string(s.path.data(), ::strnlen(s.path.data(), s.path.size()));
}

TEST_F(BoardTools, PastedPicturesFillSlotsUntilTheTenthAndKeepTheirPixels)
{
    TempHome home;
    QGuiApplication::clipboard()->setImage(pattern(30, 20));
    // A successful paste returns 0 and fills the first free slot at the given page position.
    ASSERT_EQ(board_paste_clipboard_bitmap(3, 100, 50), 0);
    const bmp_slot& s = g_board[3].bitmaps[0];
    EXPECT_EQ(s.used, 1u);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(slot_path(3, 0), home.user_folder() + "bmp/3/0.bmp");
    // Beside the .bmp, a second path without the extension names a file that must exist on disk.
    EXPECT_EQ(std::string(s.z_path.data()), home.user_folder() + "bmp/3/0");
    EXPECT_TRUE(file_exists(home.user_folder() + "bmp/3/0"));
    auto dib = dib_read_bmp_file(slot_path(3, 0));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib_to_qimage(*dib).convertToFormat(QImage::Format_RGB32), pattern(30, 20));
    // Painted where it was put.
    QImage page = board_page_image(3);
    // The picture's top-left sits at (100, 50), so page pixel (111, 53) must match pattern pixel
    // (11, 3).
    EXPECT_EQ(page.pixel(100 + 11, 50 + 3), pattern(30, 20).pixel(11, 3));

    // Fills every remaining slot; the paste after that finds none free and is refused with a
    // message.
    for (int i = 1; i < board_bmp_count; ++i)
        ASSERT_EQ(board_paste_clipboard_bitmap(3, i, i), 0) << i;
    EXPECT_EQ(board_paste_clipboard_bitmap(3, 0, 0), -1);
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "No more bmps available on this board." });

    boxes.clear();
    QGuiApplication::clipboard()->setText("no picture");
    // Clipboard text that is not an image, and a picture file that does not exist, each return -1
    // with their own message. Slot 0 of board 4 stays unused.
    EXPECT_EQ(board_paste_clipboard_bitmap(4, 0, 0), -1);
    EXPECT_EQ(board_paste_bitmap_file(4, home.root() + "/missing.bmp", 0, 0), -1);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "No bitmap on the clipboard.", "Failed to read the picture file." }));
    EXPECT_EQ(g_board[4].bitmaps[0].used, 0u);
}

TEST_F(BoardTools, PageIsPrintedToPdfAtTheScaleWithItsText)
{
    TempHome home;
    g_current_board = 1;
    send_board_text(1, 40, 30, 0, "printed board text", 0, 0, 0);
    // A 10 by 10 filled square ending at (1600, 1000) marks the page's bottom-right corner, so the
    // printed extent can be measured.
    send_board_filled_rect(1, 0, 0, 0, 1590, 990, 1600, 1000, 1, 1);
    const std::string pdf = home.root() + "/page.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A3));
    printer.setPageOrientation(QPageLayout::Landscape);
    // Full-page mode measures from the paper edge without margins, so board pixel (0, 0) prints at
    // the page's corner.
    printer.setFullPage(true);
    // With scale 5, the 1600 by 1000 board becomes 8000 by 5000 printer pixels.
    ASSERT_EQ(board_print_page(1, printer, 5), 0);

    ProgramRun info = run_program({ "/usr/bin/pdfinfo", pdf }, {}, {}, 20000);
    ASSERT_EQ(info.exit_status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    // The "-" argument makes pdftotext write the text to standard output, where the board text is
    // searched for.
    ProgramRun text = run_program({ "/usr/bin/pdftotext", pdf, "-" }, {}, {}, 20000);
    ASSERT_EQ(text.exit_status, 0) << text.output;
    EXPECT_NE(text.output.find("printed board text"), std::string::npos) << text.output;

    // At 1200 dpi the page is 8000 x 5000 printer pixels: rendered at 120 dpi,
    // 800 x 500, its last board pixel (the black corner) ends there.
    ProgramRun png = run_program({ "/usr/bin/pdftoppm", "-r", "120", "-png", "-singlefile", pdf, home.root() + "/page" }, {}, {},
                                 60000);
    ASSERT_EQ(png.exit_status, 0) << png.output;
    QImage rendered(QString::fromStdString(home.root() + "/page.png"));
    ASSERT_FALSE(rendered.isNull());
    // At a tenth of the printer resolution, the corner square covers 795 to 800 across and 495 to
    // 500 down. So (798, 498) is dark, while (803, 503) past it and (790, 490) before it are
    // light.
    EXPECT_LT(qGray(rendered.pixel(798, 498)), 60);
    EXPECT_GT(qGray(rendered.pixel(803, 503)), 200);
    EXPECT_GT(qGray(rendered.pixel(790, 490)), 200);
}

} // namespace

// The palette's pictures are the shapes as their renderers draw them: each
// one its own, in the pen colour asked for, at the bar's and the palette's sizes.
TEST(BoardShapeIcons, EveryShapeHasAPictureOfItsOwn)
{
    // Each shape is checked at two sizes: 16 by 15, and the palette's own picture size.
    for (QSize size : { QSize(16, 15), CBoardShapePalette::picture_size }) {
        std::vector<QImage> pictures;
        for (const BoardShapeTool& t : board_shape_tools()) {
            // The colour has red in its low byte, so 0x0000ff must draw pure red; every
            // non-transparent pixel is checked for exactly that.
            const QImage picture = board_shape_icon(t.code, size, 0x0000ff);
            ASSERT_EQ(picture.size(), size);
            int drawn = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) != 0) {
                        ++drawn;
                        EXPECT_EQ(QColor(picture.pixel(x, y)), QColor(255, 0, 0)) << t.code;
                    }
            // Requires at least as many drawn pixels as the picture is wide, for example 16 at 16
            // by 15, so an almost empty picture fails.
            EXPECT_GE(drawn, size.width()) << t.code << " draws too little";
            // Each picture is compared with every earlier one at the same size, so no two shapes
            // may draw identically.
            for (size_t i = 0; i < pictures.size(); ++i)
                EXPECT_NE(picture, pictures[i]) << t.code << " looks like " << board_shape_tools()[i].code;
            pictures.push_back(picture);
        }
    }
    // A code that is no shape draws nothing.
    const QImage none = board_shape_icon(11, QSize(16, 15));
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            EXPECT_EQ(qAlpha(none.pixel(x, y)), 0);
}

// Where "Me" goes and how large its preview shows, without windows.

#include "media/show_me_place.h"

#include <gtest/gtest.h>

namespace {

// Compares all four fields so the expected rectangles can be checked with EXPECT_TRUE.
bool operator==(const ShowMeRect& a, const ShowMeRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

// When the dialog does not fit, the preview is scaled so that it fits while keeping the frame's
// proportions; e.g. 640x480 in 800x576 gets 576 - 120 = 456 rows, and 456 * 4 / 3 = 608 wide.
TEST(ShowMePlace, ThePreviewShrinksOnlyWhereTheDialogWouldLeaveTheScreen)
{
    struct Case {
        int frame_w, frame_h, area_w, area_h;
        int want_w, want_h;
    };
    // The dialog is 8 wider and 120 taller than its preview.
    const Case cases[] = {
        { 160, 120, 800, 600, 160, 120 },
        { 320, 240, 800, 600, 320, 240 },
        { 640, 480, 1024, 768, 640, 480 },
        { 640, 480, 800, 600, 640, 480 },   // 600 - 120 = 480: just fits
        { 640, 480, 800, 576, 608, 456 },   // a panel takes 24 rows
        { 640, 480, 640, 480, 480, 360 },
        { 640, 480, 600, 800, 592, 444 },   // narrow and tall
        { 640, 480, 100, 100, 640, 480 },   // no room at all: as it is
    };
    for (const Case& c : cases) {
        ShowMePreview p = show_me_preview_size(c.frame_w, c.frame_h, 8, 120, c.area_w, c.area_h);
        EXPECT_EQ(p.width, c.want_w) << c.frame_w << " on " << c.area_w << "x" << c.area_h;
        EXPECT_EQ(p.height, c.want_h) << c.frame_w << " on " << c.area_w << "x" << c.area_h;
    }
}

// A 328x370 box at the bottom right of a 1024x768 window sits at 1024 - 328 = 696, 768 - 370 =
// 398. Bottom left is taken over top right when both are free, and when every corner overlaps a
// dialog it falls back to the bottom right.
TEST(ShowMePlace, TakesTheFirstCornerOfTheMainWindowThatCoversNoDialog)
{
    const ShowMeRect area { 0, 0, 1024, 768 };
    const ShowMeRect frame { 0, 0, 1024, 768 };
    const ShowMeRect centred_box { 362, 309, 300, 150 };
    const ShowMeRect bottom_right_box { 700, 500, 300, 200 };
    const ShowMeRect bottom_box { 100, 500, 824, 200 };
    const ShowMeRect everywhere { 0, 0, 1024, 768 };
    struct Case {
        const char* what;
        std::vector<ShowMeRect> dialogs;
        ShowMeRect want;
    };
    const Case cases[] = {
        { "nothing open", {}, { 696, 398, 328, 370 } },
        { "a box in the middle", { centred_box }, { 696, 398, 328, 370 } },
        { "a box at the bottom right", { bottom_right_box }, { 0, 398, 328, 370 } },
        { "boxes along the bottom", { bottom_box }, { 696, 0, 328, 370 } },
        { "a box over the whole window", { everywhere }, { 696, 398, 328, 370 } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(show_me_place(area, frame, 328, 370, c.dialogs) == c.want) << c.what;
}

// The chosen corner is pushed back inside the area: a frame ending at 1200,900 gives 872,530,
// clamped to 800 - 328 = 472 and 600 - 370 = 230. A dialog larger than the area goes to the area's
// top left.
TEST(ShowMePlace, StaysInTheWorkArea)
{
    const ShowMeRect area { 0, 24, 800, 576 };
    struct Case {
        const char* what;
        ShowMeRect frame;
        int width, height;
        ShowMeRect want;
    };
    const Case cases[] = {
        { "a frame past the right and bottom edges", { 300, 200, 900, 700 }, 328, 370, { 472, 230, 328, 370 } },
        { "a frame above the panel", { -50, 0, 400, 300 }, 328, 370, { 22, 24, 328, 370 } },
        { "a dialog larger than the area", { 0, 24, 800, 576 }, 900, 700, { 0, 24, 900, 700 } },
    };
    for (const Case& c : cases) {
        ShowMeRect r = show_me_place(area, c.frame, c.width, c.height, {});
        EXPECT_TRUE(r == c.want) << c.what << ": " << r.x << "," << r.y;
    }
}

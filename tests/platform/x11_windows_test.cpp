// The window queries against an Xvfb of the test's own: without a window
// manager (the plain fallback) and under openbox (EWMH), with a foreign
// client's windows.

#include "platform/x11/x11_windows.h"
#include "tests/support/child_process.h"
#include "tests/support/x_painter.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <X11/Xlib.h>

namespace {

// Fetches the whole top-level list on every call, so a window mapped after an earlier call is
// seen; true only when the id is among those returned.
bool listed(platform::XWindowId window)
{
    auto all = platform::x11_top_level_windows();
    return std::find(all.begin(), all.end(), window) != all.end();
}

// Polls every 20 ms and checks once more after the last sleep, so a condition that turns true
// during that sleep still counts: with the default 5000 ms that is up to 251 checks. The X server
// and a window manager carry out requests in their own time, which is why the checks below poll
// instead of looking once.
template <class F>
bool eventually(F condition, int wait_ms = 5000)
{
    for (int waited = 0; waited < wait_ms; waited += 20) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

} // namespace

TEST(X11Windows, WithoutAWindowManagerTheMappedTopLevelWindowsAreListed)
{
    XvfbServer xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    // Drops any display connection the library kept from before, so its calls here reach the Xvfb
    // this test just started; the test ends the same way, so the next one starts clean too.
    platform::x11_close_display();
    XPainter painter;
    unsigned long alpha = painter.window("Alpha", 20, 30, 200, 100, 0x112233);
    unsigned long beta = painter.window("Beta", 300, 200, 150, 120, 0x445566);
    unsigned long menu = painter.menu(50, 50, 40, 40, 0xffffff);
    ASSERT_NE(alpha, 0u);
    EXPECT_TRUE(listed(alpha));
    EXPECT_TRUE(listed(beta));
    EXPECT_FALSE(listed(menu));  // override-redirect
    EXPECT_EQ(platform::x11_window_title(alpha), "Alpha");
    platform::ScreenRect rect;
    // With no window manager there is no frame, so the client rectangle and the frame rectangle
    // both come out as the geometry the window was created with.
    ASSERT_TRUE(platform::x11_window_rect(beta, rect));
    EXPECT_EQ(rect, (platform::ScreenRect { 300, 200, 150, 120 }));
    ASSERT_TRUE(platform::x11_window_frame_rect(beta, rect));
    EXPECT_EQ(rect, (platform::ScreenRect { 300, 200, 150, 120 }));
    // Alpha, a normal mapped window, may be shared while the override-redirect menu may not; it
    // belongs to the painter's connection, not the library's, so it is not the process's own.
    EXPECT_TRUE(platform::x11_window_is_shareable(alpha));
    EXPECT_FALSE(platform::x11_window_is_shareable(menu));
    EXPECT_FALSE(platform::x11_window_is_own(alpha));

    // Activation is only requested of the server, so the check polls; once beta is active, alpha
    // must not be.
    platform::x11_activate_window(beta);
    EXPECT_TRUE(eventually([&] { return platform::x11_window_is_active(beta); }));
    EXPECT_FALSE(platform::x11_window_is_active(alpha));

    int w = 0, h = 0;
    ASSERT_TRUE(platform::x11_screen_size(w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The test's own connection moves the pointer; XSync waits until the server has carried out
    // the move, so the library's read that follows sees 123, 234.
    Display* display = XOpenDisplay(xvfb.display().c_str());
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 123, 234);
    XSync(display, False);
    int x = 0, y = 0;
    ASSERT_TRUE(platform::x11_cursor_position(x, y));
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 234);
    platform::CursorImage cursor;
    // The image holds one ARGB word per pixel, width times height, and its x is the pointer
    // position just set.
    ASSERT_TRUE(platform::x11_cursor_image(cursor));
    EXPECT_GT(cursor.width, 0);
    EXPECT_EQ(cursor.argb.size(), static_cast<size_t>(cursor.width) * static_cast<size_t>(cursor.height));
    EXPECT_EQ(cursor.x, 123);
    XCloseDisplay(display);

    // A window that vanished makes the calls fail, never the process.
    ASSERT_TRUE(painter.destroy(alpha));
    EXPECT_FALSE(platform::x11_window_exists(alpha));
    EXPECT_FALSE(platform::x11_window_rect(alpha, rect));
    EXPECT_EQ(platform::x11_window_title(alpha), "");
    EXPECT_FALSE(platform::x11_window_is_shareable(alpha));
    // Neither call has a window to act on; they are made to show that requests about a destroyed
    // window return instead of ending the process, while beta is still found.
    platform::x11_activate_window(alpha);
    platform::x11_restore_window(alpha);
    EXPECT_TRUE(platform::x11_window_exists(beta));
    platform::x11_close_display();
}

// A window that takes no focus is in front while no shown window lies over
// it (a menu aside), or while the window it belongs to is active.
TEST(X11Windows, AWindowThatTakesNoFocusIsInFrontWhileUncoveredOrItsOwnerIsActive)
{
    XvfbServer xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    platform::x11_close_display();
    XPainter painter;
    unsigned long owner = painter.window("Owner", 500, 400, 100, 100, 0x112233);
    // The trailing false makes a window the test then expects to report taking no focus; the owner
    // gets the focus, so the clock is never the active window.
    unsigned long clock = painter.window("Clock", 20, 30, 200, 100, 0x445566, false);
    ASSERT_NE(clock, 0u);
    ASSERT_TRUE(painter.focus(owner));
    ASSERT_TRUE(eventually([&] { return platform::x11_window_is_active(owner); }));
    EXPECT_TRUE(platform::x11_window_takes_no_focus(clock));
    EXPECT_FALSE(platform::x11_window_is_active(clock));
    EXPECT_TRUE(platform::x11_window_is_in_front(clock)) << "the topmost window at its place";
    EXPECT_TRUE(platform::x11_window_is_in_front(owner));

    // The menu at 50,50 (40 by 40) overlaps the clock (20,30 to 220,130) yet does not count, being
    // override-redirect; the cover's corner at 150,80 lies inside the clock, so a normal window
    // now hides it.
    unsigned long menu = painter.menu(50, 50, 40, 40, 0xffffff);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(platform::x11_window_is_in_front(clock)) << "a menu over it hides it only a moment";
    unsigned long cover = painter.window("Cover", 150, 80, 200, 100, 0x778899);
    ASSERT_NE(cover, 0u);
    EXPECT_FALSE(platform::x11_window_is_in_front(clock));

    // The clock as the owner's: in front while the owner is active, covered or not.
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    // The hint is set through a separate connection and XSync makes it reach the server before the
    // library reads it. The owner is still active here, so the clock counts as in front even under
    // the cover, and stops counting once the cover takes the focus.
    XSetTransientForHint(display, clock, owner);
    XSync(display, False);
    EXPECT_TRUE(platform::x11_window_is_in_front(clock));
    ASSERT_TRUE(painter.focus(cover));
    ASSERT_TRUE(eventually([&] { return platform::x11_window_is_active(cover); }));
    EXPECT_FALSE(platform::x11_window_is_in_front(clock));
    XCloseDisplay(display);
    platform::x11_close_display();
}

TEST(X11Windows, UnderAWindowManagerTheClientListFramesAndActiveWindowComeFromEwmh)
{
    XvfbServer xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    platform::x11_close_display();
    // Openbox must take the test's screen for the EWMH path to be exercised at all; otherwise the
    // test is skipped.
    WindowManager openbox;
    if (!openbox.running())
        GTEST_SKIP() << "openbox did not take the screen";
    XPainter painter;
    unsigned long gamma = painter.window("Gamma", 100, 100, 200, 150, 0x336699);
    unsigned long delta = painter.window("Delta", 400, 300, 100, 100, 0x996633);
    ASSERT_NE(gamma, 0u);
    // Under a window manager the list comes from its client list, which fills only after it has
    // managed the new windows, hence the wait.
    ASSERT_TRUE(eventually([&] { return listed(gamma) && listed(delta); }));
    EXPECT_EQ(platform::x11_window_title(gamma), "Gamma");
    platform::FrameExtents extents;
    // Frame extents appear once openbox has decorated the window; a positive top means the title
    // bar is there.
    ASSERT_TRUE(eventually([&] { return platform::x11_frame_extents(gamma, extents) && extents.top > 0; }));
    platform::ScreenRect inner, outer;
    ASSERT_TRUE(platform::x11_window_rect(gamma, inner));
    ASSERT_TRUE(platform::x11_window_frame_rect(gamma, outer));
    EXPECT_EQ(inner.width, 200);
    // The frame adds the extents around the client: with borders of 1 on each side the outer width
    // would be 202, and the frame's top lies above the client's by the top extent.
    EXPECT_EQ(outer.width, 200 + extents.left + extents.right);
    EXPECT_EQ(outer.top, inner.top - extents.top);
    EXPECT_TRUE(platform::x11_window_is_shareable(gamma));
    platform::x11_activate_window(gamma);
    // The active window is read back as EWMH reports it, once openbox has carried out the
    // activation.
    EXPECT_TRUE(eventually([&] { return platform::x11_active_window() == gamma; }));
    platform::x11_activate_window(delta);
    EXPECT_TRUE(eventually([&] { return platform::x11_window_is_active(delta); }));
    platform::x11_close_display();
}

TEST(X11Windows, AGrabReadsTheScreenOnceAndOffScreenPartsAsBlack)
{
    XvfbServer xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    platform::x11_close_display();
    XPainter painter;
    unsigned long window = painter.window("Grab", 0, 0, 100, 80, 0x00ff00);
    ASSERT_TRUE(painter.fill(window, 10, 10, 5, 5, 0xff0000));
    // The same grabs run with shared memory allowed and then forbidden; used_shared_memory must
    // follow the setting and the pixels must match either way.
    for (bool shm : { true, false }) {
        platform::x11_set_shared_memory_allowed(shm);
        platform::ScreenGrab grab;
        ASSERT_TRUE(grab.grab(5, 5, 20, 20)) << shm;
        EXPECT_EQ(grab.used_shared_memory(), shm);
        // The top byte is masked so only RGB is compared. A grab at 5,5 has screen 5,5 at row 0,
        // column 0, inside the green window; row 5, column 5 is screen 10,10, the red square's
        // corner.
        EXPECT_EQ(grab.row(0)[0] & 0xffffff, 0x00ff00u);
        EXPECT_EQ(grab.row(5)[5] & 0xffffff, 0xff0000u);
        // Starting at -10,-10, the first 10 rows and columns lie off the screen and read as 0, and
        // row 20, column 20 is screen 10,10 again, the red corner.
        ASSERT_TRUE(grab.grab(-10, -10, 30, 30));
        EXPECT_EQ(grab.width(), 30);
        EXPECT_EQ(grab.row(0)[0] & 0xffffff, 0u);
        EXPECT_EQ(grab.row(20)[20] & 0xffffff, 0xff0000u);
        // The segment is kept for a grab that fits and renewed for one that does not.
        ASSERT_TRUE(grab.grab(0, 0, 800, 600));
        // The far corner of the full 800 by 600 grab lies outside the 100 by 80 window and is
        // expected to read 0, while row 12, column 12 falls inside the red square from 10,10 to
        // 14,14.
        EXPECT_EQ(grab.row(599)[799] & 0xffffff, 0u);
        EXPECT_EQ(grab.row(12)[12] & 0xffffff, 0xff0000u);
    }
    // The setting outlasts the test, so shared memory is allowed again for whatever runs next.
    platform::x11_set_shared_memory_allowed(true);
    platform::x11_close_display();
}

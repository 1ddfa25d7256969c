// The sharer under an Xvfb of the test's own, with a foreign client's
// window: the library's notices drive the passes, exactly the tiles a paint
// touched get new versions, and moves and resizes are announced.

#include "core/connections.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "sharing/share_sharer.h"
#include "tests/core/loopback.h"
#include "tests/support/message_log.h"
#include "tests/sharing/tile_versions.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_painter.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

using platform::ScreenRect;

namespace {

// Fixture giving each test its own X server: TempHome, an Xvfb server and a loopback listener are
// built as members before SetUp runs. SetUp connects the main socket to that listener, so
// everything the sharer sends can be read back through peer_.
class SharerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // xvfb_ is checked right after construction, so a machine where Xvfb cannot start skips
        // every test here instead of failing.
        if (!xvfb_->running())
            GTEST_SKIP() << "Xvfb could not be started";
        // Closes any display connection an earlier test left open, so none stays bound to another
        // test's X server; TearDown closes it again for the next test.
        platform::x11_close_display();
        ASSERT_EQ(create_work_folders(), 0);
        clear_app_sharing();
        // The hook library path is set before any share is approved and emptied again in TearDown.
        set_hook_library_path(TAMBLO_HOOK_LIBRARY);
        g_main_sock.host.set("127.0.0.1");
        g_main_sock.port = listener_.port();
        // The listener accepts only after the connect, so accept_one finds the pending connection;
        // peer_ is the far end that sent() reads from.
        ASSERT_EQ(g_main_sock.connect_server(), 0);
        peer_ = listener_.accept_one();
        ASSERT_GE(peer_, 0);
    }
    void TearDown() override
    {
        // Both kinds of share are stopped whatever the test did, and before the socket closes.
        // share_sharer() is reached by every test, so anything left running in it would carry over
        // to the next one.
        share_sharer().stop_app_share();
        share_sharer().stop_desktop_share();
        g_main_sock.close_socket();
        // peer_ stays -1 when SetUp skipped or failed before accepting, so only an accepted
        // descriptor is closed.
        if (peer_ >= 0)
            ::close(peer_);
        set_hook_library_path("");
        clear_app_sharing();
        platform::x11_close_display();
    }
    // Every message the sharer sent so far: (number, body).
    std::vector<std::pair<int, std::string>> sent()
    {
        // Drains the peer socket. Each round waits at most 50 ms, so the loop ends once 50 ms pass
        // with nothing readable, or when next_wire_message returns an empty head. Messages read
        // here are consumed, so a later call returns only what was sent after this one.
        std::vector<std::pair<int, std::string>> out;
        for (;;) {
            pollfd p { peer_, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                break;
            auto [head, body] = next_wire_message(peer_);
            if (head.empty())
                break;
            // The message number is the four characters at offset 10 of the head; atoi gives 0 if
            // they are not digits.
            out.emplace_back(std::atoi(head.substr(10, 4).c_str()), body);
        }
        return out;
    }
    // Keeps the bodies of one message number, in the order they were sent.
    static std::vector<std::string> bodies_of(const std::vector<std::pair<int, std::string>>& messages, int number)
    {
        std::vector<std::string> out;
        for (const auto& [n, body] : messages)
            if (n == number)
                out.push_back(body);
        return out;
    }
    // What the share view does with the library's notices.
    void forward_notices()
    {
        // Replays logged notices in arrival order. Paint notices pass wparam and lparam on to the
        // sharer; menu notices pass only whether they were global; any other message is dropped.
        for (const LoggedMessage& m : view_.messages()) {
            if (m.msg == WM_MY_MSG_HOOK_PAINT_RECT || m.msg == WM_MY_MSG_HOOK_PAINT_RECT_GLOBAL)
                share_sharer().on_hook_paint_rect(m.msg == WM_MY_MSG_HOOK_PAINT_RECT_GLOBAL, m.wparam, m.lparam);
            else if (m.msg == WM_MY_MSG_HOOK_MENU || m.msg == WM_MY_MSG_HOOK_MENU_GLOBAL)
                share_sharer().on_hook_menu(m.msg == WM_MY_MSG_HOOK_MENU_GLOBAL);
        }
        // Clearing afterwards keeps a second call from forwarding the same notices twice.
        view_.clear();
    }

    // Where a window asked for at (x, y), w x h, is shared: with the frame
    // its window manager draws, if any, whose corner the manager puts there.
    static ScreenRect framed(unsigned long window, int x, int y, int w, int h)
    {
        // Worked example: extents of left 1, right 1, top 20 and bottom 1 turn a 500 x 300 request
        // at (50, 40) into (50, 40, 502, 321).
        platform::FrameExtents e;
        platform::x11_frame_extents(window, e);
        return { x, y, w + e.left + e.right, h + e.top + e.bottom };
    }
    static std::string rect_body(const ScreenRect& r)
    {
        // Four columns per field, colon-separated: (50, 40, 502, 321) gives "  50:  40: 502: 321",
        // the form the sharer's rectangle messages are compared against.
        return format_text("%4d:%4d:%4d:%4d", r.left, r.top, r.width, r.height);
    }
    // A window manager takes its time to frame, place and activate a window.
    static bool wait_placed(unsigned long window, const ScreenRect& want)
    {
        // Polls until the frame rectangle equals want exactly; returns false if wait_until gives
        // up first, so a misplaced window fails the caller's ASSERT.
        return wait_until([&] {
            ScreenRect r;
            return platform::x11_window_frame_rect(window, r) && r == want;
        });
    }

    // home_ is declared first, so the temporary home exists before the Xvfb and the listener are
    // built, and is destroyed after them.
    TempHome home_;
    std::unique_ptr<XvfbServer> xvfb_ = std::make_unique<XvfbServer>();
    LoopbackListener listener_;
    // -1 until SetUp accepts the connection.
    int peer_ = -1;
    // Records what is posted to the share view's slot; forward_notices hands it on to the sharer.
    MessageLog view_ { WindowSlot::share_view };
};

} // namespace

// The first tick after approval is a full pass: all 25 tiles get version 1, and one rectangle
// message announces the framed rectangle. The 200 ms pause and the clear drop notices from the
// window's own first drawing, so the fill below is the only paint forwarded.
TEST_F(SharerX11Test, AForeignPaintRaisesExactlyTheTilesItTouched)
{
    XPainter painter;
    unsigned long window = painter.window("Shared", 50, 40, 500, 300, 0x204060);
    ASSERT_NE(window, 0u);
    const ScreenRect shared = framed(window, 50, 40, 500, 300);
    ASSERT_TRUE(wait_placed(window, shared));
    ShareSharer& sharer = share_sharer();
    sharer.app_share_approved(window);
    ASSERT_TRUE(sharer.hooks().paint_hooks_installed());
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_active(window); }));
    sharer.on_capture_tick();
    EXPECT_EQ(versions(ShareGrid::app), std::vector<int>(25, 1));
    auto messages = sent();
    ASSERT_EQ(bodies_of(messages, MSG_SHARE_APP_WINDOW_RECT).size(), 1u);
    EXPECT_EQ(bodies_of(messages, MSG_SHARE_APP_WINDOW_RECT)[0], rect_body(shared));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    view_.clear();

    // A paint inside the window, 30 x 80 at (120, 10); the tiles divide the
    // shared rectangle, frame and all, into 5 x 5.
    ScreenRect inside;
    ASSERT_TRUE(platform::x11_window_rect(window, inside));
    // Window coordinates are shifted by the frame's offset into the shared rectangle: with the
    // inside at (51, 60) and the frame at (50, 40), the paint starts at (121, 30).
    const ScreenRect paint { inside.left - shared.left + 120, inside.top - shared.top + 10, 30, 80 };
    // Integer division: a 502 x 321 rectangle gives tiles of 100 x 64.
    const int tile_w = shared.width / 5, tile_h = shared.height / 5;
    ASSERT_TRUE(painter.fill(window, 120, 10, 30, 80, 0xff0000));
    // Waits up to 3000 ms for the paint notice; the extra 100 ms lets further notices for the same
    // fill arrive before they are all forwarded together.
    ASSERT_TRUE(view_.wait_for([](const LoggedMessage& m) { return m.msg == WM_MY_MSG_HOOK_PAINT_RECT; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    forward_notices();
    sharer.on_capture_tick();
    std::vector<int> want(25, 1);
    // The last row and column come from the paint's last pixel, hence the -1. Paint (121, 30, 30,
    // 80) with 100 x 64 tiles covers rows 0 to 1 (30 / 64 and 109 / 64) and column 1 only (121 /
    // 100 and 150 / 100), so tiles 1 and 6 go to version 2.
    for (int row = paint.top / tile_h; row <= (paint.top + paint.height - 1) / tile_h; ++row)
        for (int column = paint.left / tile_w; column <= (paint.left + paint.width - 1) / tile_w; ++column)
            want[static_cast<size_t>(row * 5 + column)] = 2;
    EXPECT_EQ(versions(ShareGrid::app), want);
    // The tile on disk shows the red paint.
    const int row = paint.top / tile_h, column = paint.left / tile_w;
    // Reads the tile that holds the paint's top-left corner and converts it to three bytes per
    // pixel.
    auto dib = dib_read_bmp_file(tile_picture_path(ShareGrid::app, row, column));
    ASSERT_NE(dib, nullptr);
    std::vector<uint8_t> rgb;
    CBitmapFile file;
    ASSERT_EQ(file.DibToRgb(*dib, rgb), 0);
    // Samples 5 pixels inside the paint, in the tile's own coordinates: paint.left 121 in column 1
    // of width 100 gives x = 26. Rows are indexed as tile_w pixels wide.
    const int x = paint.left + 5 - column * tile_w, y = paint.top + 5 - row * tile_h;
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(tile_w) + static_cast<size_t>(x)) * 3];
    // The red fill shows as 0xff followed by 0 in the pixel's first two bytes.
    EXPECT_EQ(p[0], 0xff);
    EXPECT_EQ(p[1], 0);
}

// All three rectangles are computed up front and checked after the last tick. One message is
// expected per tick in which the rectangle changed: the initial full pass, then the move, then the
// resize.
TEST_F(SharerX11Test, MovesAndResizesAreAnnouncedWithTheNewRectangle)
{
    XPainter painter;
    unsigned long window = painter.window("Moving", 10, 10, 300, 200, 0x406080);
    ASSERT_NE(window, 0u);
    const ScreenRect first = framed(window, 10, 10, 300, 200);
    const ScreenRect moved = framed(window, 120, 90, 300, 200);
    const ScreenRect resized = framed(window, 120, 90, 350, 250);
    ASSERT_TRUE(wait_placed(window, first));
    ShareSharer& sharer = share_sharer();
    sharer.app_share_approved(window);
    // Here the window is awaited as in front rather than as active.
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_in_front(window); }));
    sharer.on_capture_tick();
    ASSERT_TRUE(painter.move(window, 120, 90));
    ASSERT_TRUE(wait_placed(window, moved));
    // Each tick runs only after wait_placed succeeds, so the sharer sees the window manager's
    // final placement.
    sharer.on_capture_tick();
    ASSERT_TRUE(painter.resize(window, 350, 250));
    ASSERT_TRUE(wait_placed(window, resized));
    sharer.on_capture_tick();
    auto rects = bodies_of(sent(), MSG_SHARE_APP_WINDOW_RECT);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], rect_body(first));
    EXPECT_EQ(rects[1], rect_body(moved));
    EXPECT_EQ(rects[2], rect_body(resized));
    // shared_rect holds the latest rectangle, and tile (0, 0)'s stored previous picture already
    // has the new tile width: a 350-wide window with no frame gives 70.
    EXPECT_EQ(sharer.shared_rect(), resized);
    EXPECT_EQ(tile_of(ShareGrid::app, 0, 0).previous->width, resized.width / 5);
}

// There is no wait for placement here: the tick after the window is destroyed must end the share
// by itself.
TEST_F(SharerX11Test, ASharedWindowThatClosesEndsTheShare)
{
    XPainter painter;
    unsigned long window = painter.window("Closing", 10, 10, 300, 200, 0x406080);
    ShareSharer& sharer = share_sharer();
    bool lost = false;
    // The callback refers to the local lost, so it is reset before the test returns, while the
    // sharer lives on.
    sharer.set_share_lost([&] { lost = true; });
    sharer.app_share_approved(window);
    sharer.on_capture_tick();
    ASSERT_TRUE(painter.destroy(window));
    sharer.on_capture_tick();
    EXPECT_TRUE(lost);
    // The share ends completely: the sharing flag clears, the hook library is unloaded and exactly
    // one stop message is sent.
    EXPECT_EQ(g_sharing_app, 0);
    EXPECT_FALSE(sharer.hooks().library_loaded());
    EXPECT_EQ(bodies_of(sent(), MSG_SHARE_APP_STOP).size(), 1u);
    sharer.set_share_lost({});
    // Further ticks do nothing.
    sharer.on_capture_tick();
}

// Focus moves to another window after the first capture, so ticks 2 to 9 capture nothing and send
// no new rectangle, although tick 5 still sends the viewer-alive message.
TEST_F(SharerX11Test, AWindowBehindAnotherIsNotCapturedAndComesBackToTheFront)
{
    XPainter painter;
    unsigned long window = painter.window("Shared", 10, 10, 300, 200, 0x406080);
    unsigned long other = painter.window("Other", 400, 300, 100, 100, 0x808080);
    ShareSharer& sharer = share_sharer();
    sharer.app_share_approved(window);
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_active(window); }));
    sharer.on_capture_tick();
    ASSERT_TRUE(painter.focus(other));
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_active(other); }));
    // Counted from 2 because the tick before the focus change was tick 1.
    for (int i = 2; i <= 9; ++i)
        sharer.on_capture_tick();
    auto messages = sent();
    EXPECT_EQ(bodies_of(messages, MSG_SHARE_APP_WINDOW_RECT).size(), 1u);
    EXPECT_EQ(bodies_of(messages, MSG_APP_VIEWER_ALIVE).size(), 1u);  // tick 5
    sharer.on_capture_tick();  // tick 10 brings it back
    // A window manager hands the focus over in its own time.
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_active(window); }));
    sharer.on_capture_tick();
    // sent() already drained everything earlier, so this finds only the rectangle from the capture
    // after the window came back.
    EXPECT_FALSE(bodies_of(sent(), MSG_SHARE_APP_WINDOW_RECT).empty());
}

// A window that never takes the focus (WM_HINTS input False, as xclock's)
// is never the active one: under a window manager it counts as in front
// while no other window covers it.
TEST_F(SharerX11Test, AWindowThatTakesNoFocusIsCapturedWhileNothingCoversIt)
{
    // openbox is started as the window manager this case needs; without it the test is skipped.
    ChildProcess openbox({ "openbox", "--sm-disable" });
    if (!openbox.started())
        GTEST_SKIP() << "openbox could not be started";
    XPainter painter;
    unsigned long other = painter.window("Other", 400, 300, 200, 150, 0x336699);
    // The trailing false makes the window refuse focus, which x11_window_takes_no_focus confirms
    // below.
    unsigned long clock = painter.window("Clock", 50, 40, 300, 200, 0x204060, false);
    ASSERT_NE(clock, 0u);
    platform::FrameExtents extents;
    // A top extent above zero shows that openbox has framed the window; before that, its rectangle
    // would lack the frame.
    ASSERT_TRUE(wait_until([&] { return platform::x11_frame_extents(clock, extents) && extents.top > 0; }))
        << "openbox did not take the window";
    EXPECT_TRUE(platform::x11_window_takes_no_focus(clock));
    EXPECT_FALSE(platform::x11_window_takes_no_focus(other));

    ShareSharer& sharer = share_sharer();
    sharer.app_share_approved(clock);
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_in_front(clock); }));
    EXPECT_FALSE(platform::x11_window_is_active(clock)) << "it never takes the focus";
    sharer.on_capture_tick();
    EXPECT_EQ(versions(ShareGrid::app), std::vector<int>(25, 1));
    auto messages = sent();
    ASSERT_EQ(bodies_of(messages, MSG_SHARE_APP_WINDOW_RECT).size(), 1u);
    platform::ScreenRect frame;
    // The expected body is built from the frame rectangle the X server reports, not from the
    // request, because openbox chooses the placement.
    ASSERT_TRUE(platform::x11_window_frame_rect(clock, frame));
    EXPECT_EQ(bodies_of(messages, MSG_SHARE_APP_WINDOW_RECT)[0],
              format_text("%4d:%4d:%4d:%4d", frame.left, frame.top, frame.width, frame.height));

    // Another window over it: what shows there is not the clock.
    ASSERT_TRUE(painter.move(other, 100, 100));
    ASSERT_TRUE(painter.focus(other));
    ASSERT_TRUE(wait_until([&] { return !platform::x11_window_is_in_front(clock); }));
    for (int i = 2; i <= 9; ++i)
        sharer.on_capture_tick();
    EXPECT_TRUE(bodies_of(sent(), MSG_SHARE_APP_WINDOW_RECT).empty());
    // The tenth tick brings it back to the front, and the share goes on.
    sharer.on_capture_tick();
    ASSERT_TRUE(wait_until([&] { return platform::x11_window_is_in_front(clock); }));
    sharer.on_capture_tick();
    EXPECT_FALSE(bodies_of(sent(), MSG_SHARE_APP_WINDOW_RECT).empty());
    EXPECT_EQ(sharer.uncaptured_ticks(), 0);
}

namespace {

// A screen that cannot be read, until told otherwise.
class FailingSource : public FrameSource {
public:
    // fail_ is a reference so the test can turn capture on and off after the sharer owns the
    // source. The bool must outlive the source, so the test swaps in another source before
    // returning.
    explicit FailingSource(bool& fail) : fail_(fail) {}
    // While fail_ is set, grab fails; otherwise grab and the row reads pass through to the real
    // X11 source.
    bool grab(const ScreenRect& rect) override
    {
        if (fail_)
            return false;
        return real_.grab(rect);
    }
    const uint32_t* row(int y) const override { return real_.row(y); }
    bool used_shared_memory() const override { return real_.used_shared_memory(); }

private:
    bool& fail_;
    X11FrameSource real_;
};

} // namespace

// Viewers see nothing new while nothing is captured: the sharer hears of it
// once, after the window had its chance to come back, and again only after
// captures had worked in between.
TEST_F(SharerX11Test, ASharerIsToldOnceWhenItsShareCapturesNothing)
{
    // capture_trouble_ticks - 1 failing ticks stay silent, and the next one reports the app grid.
    // Twice as many further failing ticks add no second report.
    XPainter painter;
    unsigned long window = painter.window("Shared", 10, 10, 300, 200, 0x406080);
    bool fail = true;
    std::vector<ShareGrid> told;
    ShareSharer& sharer = share_sharer();
    // The sharer takes ownership of the failing source; fail starts true, so nothing is captured
    // from the first tick on.
    sharer.set_frame_source(std::make_unique<FailingSource>(fail));
    sharer.set_capture_trouble([&](ShareGrid grid) { told.push_back(grid); });
    sharer.app_share_approved(window);
    for (int i = 1; i < ShareSharer::capture_trouble_ticks; ++i)
        sharer.on_capture_tick();
    EXPECT_TRUE(told.empty());
    sharer.on_capture_tick();
    EXPECT_EQ(told, std::vector<ShareGrid> { ShareGrid::app });
    for (int i = 0; i < 2 * ShareSharer::capture_trouble_ticks; ++i)
        sharer.on_capture_tick();
    EXPECT_EQ(told.size(), 1u) << "once per stretch";

    fail = false;
    // Approving again starts a new share while capture works, which sets the uncaptured count back
    // to zero and opens a new stretch.
    sharer.app_share_approved(window);  // a new share: its first pass is a full one
    sharer.on_capture_tick();
    EXPECT_EQ(sharer.uncaptured_ticks(), 0);
    fail = true;
    // Five ticks past the threshold are enough to reach the second report.
    for (int i = 0; i < ShareSharer::capture_trouble_ticks + 5; ++i)
        sharer.on_capture_tick();
    EXPECT_EQ(told.size(), 2u);

    // Both the callback that captures told and the source that refers to fail are replaced before
    // these locals go away.
    sharer.set_capture_trouble({});
    sharer.set_frame_source(std::make_unique<X11FrameSource>());
}

// A desktop share installs the global hooks. Its first tick gives all 36 tiles version 1 and sends
// the screen size as two four-column fields.
TEST_F(SharerX11Test, TheDesktopIsSharedInThirtySixTilesWithItsSize)
{
    XPainter painter;
    unsigned long window = painter.window("Desk", 200, 150, 100, 100, 0xff8000);
    ASSERT_NE(window, 0u);
    ShareSharer& sharer = share_sharer();
    sharer.desktop_share_approved();
    ASSERT_TRUE(sharer.hooks().global_hooks_installed());
    sharer.on_capture_tick();
    EXPECT_EQ(versions(ShareGrid::desk), std::vector<int>(36, 1));
    auto messages = sent();
    ASSERT_EQ(bodies_of(messages, MSG_SHARE_DESK_SIZE).size(), 1u);
    EXPECT_EQ(bodies_of(messages, MSG_SHARE_DESK_SIZE)[0], " 800: 600");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause and the clear drop notices from the window's first drawing.
    view_.clear();
    // Tiles are 133 x 100: screen (210..230, 160..170) is tile (1, 1).
    ASSERT_TRUE(painter.fill(window, 10, 10, 20, 10, 0x0000ff));
    // Global paint notices are given up to 5000 ms.
    ASSERT_TRUE(view_.wait_for([](const LoggedMessage& m) { return m.msg == WM_MY_MSG_HOOK_PAINT_RECT_GLOBAL; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    forward_notices();
    sharer.on_capture_tick();
    std::vector<int> want(36, 1);
    // Row-major with six tiles to a row: tile (1, 1) is index 7.
    want[1 * 6 + 1] = 2;
    EXPECT_EQ(versions(ShareGrid::desk), want);
    EXPECT_NE(file_get_size(tile_z_path(ShareGrid::desk, 1, 1)), -1);
}

// A plain TEST doing its own setup: an Xvfb with DAMAGE and MIT-SHM disabled, no main connection,
// and a share approved without paint hooks. Changes can then be found only by full comparisons.
TEST(SharerWithoutExtensions, NoDamageAndNoSharedMemoryFallBackToFullComparisonsLoggedOnce)
{
    XvfbServer xvfb("800x600x24", { "-extension", "DAMAGE", "-extension", "MIT-SHM" });
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb could not be started";
    TempHome home;
    platform::x11_close_display();
    ASSERT_EQ(create_work_folders(), 0);
    clear_app_sharing();
    set_hook_library_path(TAMBLO_HOOK_LIBRARY);
    XPainter painter;
    unsigned long window = painter.window("Plain", 0, 0, 500, 300, 0x102030);
    // LogCapture is made before approval so the fallback line from the first capture is caught.
    LogCapture log;
    ShareSharer& sharer = share_sharer();
    sharer.app_share_approved(window);
    EXPECT_FALSE(sharer.hooks().paint_hooks_installed());
    sharer.on_capture_tick();
    EXPECT_EQ(versions(ShareGrid::app), std::vector<int>(25, 1));
    // The window sits at the screen origin, so the 10 x 10 fill at (0, 0) lies in tile (0, 0).
    painter.fill(window, 0, 0, 10, 10, 0xffffff);
    for (int i = 2; i <= 6; ++i)
        sharer.on_capture_tick();
    EXPECT_EQ(tile_of(ShareGrid::app, 0, 0).version, 2);  // found by the full pass of tick 6
    // However many ticks ran, the XGetImage fallback is logged once.
    int fallback_lines = 0;
    for (const std::string& line : log.lines())
        fallback_lines += line.find("XGetImage instead") != std::string::npos;
    EXPECT_EQ(fallback_lines, 1);
    // This cleanup mirrors the fixture's TearDown, since this test has no fixture.
    sharer.stop_app_share();
    set_hook_library_path("");
    clear_app_sharing();
    platform::x11_close_display();
}

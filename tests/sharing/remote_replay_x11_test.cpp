// The sharer replays a steering viewer's input on its display through XTest:
// a window of the test's own, on the test's Xvfb, records what reaches it.

#include "core/global_state.h"
#include "platform/sys/clock.h"
#include "platform/x11/screen_capture.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_windows.h"
#include "sharing/remote_control.h"
#include "sharing/share_state.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <algorithm>
#include <vector>

namespace {

// X errors on the test's own connection: counted, so that one fails the
// case instead of ending the process (and leaving its Xvfb behind).
std::atomic<int> g_x_errors { 0 };
int note_x_error(Display*, XErrorEvent*)
{
    ++g_x_errors;
    return 0;
}

// A plain window of 300 x 200 with the focus, that notes every button and
// key event and where the pointer went. A window manager places it where it
// likes, in a frame of its own.
class RecordingWindow {
public:
    RecordingWindow()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        XSetErrorHandler(note_x_error);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 50, 40, 300, 200, 0, 0, 0xffffff);
        XSelectInput(display_, window_, ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | PointerMotionMask | ExposureMask);
        XMapRaised(display_, window_);
        XSync(display_, False);
        // Only a viewable window can take the focus; a window manager maps
        // it when it has framed it, which takes a while on a busy machine.
        viewable_ = wait_until([this] {
            XWindowAttributes a {};
            return XGetWindowAttributes(display_, window_, &a) && a.map_state == IsViewable;
        });
        if (!viewable_)
            return;
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
        drain();
    }
    ~RecordingWindow()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    bool ok() const { return display_ && viewable_; }
    unsigned long id() const { return window_; }
    // Where its top left pixel is on the screen.
    void screen_origin(int& x, int& y)
    {
        Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    }

    // What arrived within wait_ms: "press 1 at 50,40", "key a", "release key a", "motion 50,40".
    std::vector<std::string> events(int wait_ms = 300)
    {
        std::vector<std::string> out;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        while (std::chrono::steady_clock::now() < until) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                switch (e.type) {
                case ButtonPress:
                case ButtonRelease:
                    out.push_back(std::string(e.type == ButtonPress ? "press " : "release ") + std::to_string(e.xbutton.button)
                                  + " at " + std::to_string(e.xbutton.x) + "," + std::to_string(e.xbutton.y));
                    break;
                case KeyPress:
                case KeyRelease: {
                    KeySym sym = XLookupKeysym(&e.xkey, 0);
                    const char* name = XKeysymToString(sym);
                    out.push_back(std::string(e.type == KeyPress ? "key " : "release key ") + (name ? name : "?"));
                    if (e.type == KeyPress)
                        note_typed(e.xkey, name ? name : "?");
                    break;
                }
                case MotionNotify:
                    last_motion_ = std::to_string(e.xmotion.x) + "," + std::to_string(e.xmotion.y);
                    break;
                default: break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }
    void drain() { events(50); }
    // The next count events, waited for with a generous deadline, and any
    // that follow at once.
    std::vector<std::string> take(size_t count)
    {
        std::vector<std::string> out;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.size() < count && std::chrono::steady_clock::now() < until)
            for (std::string& e : events(20))
                out.push_back(std::move(e));
        for (std::string& e : events(100))
            out.push_back(std::move(e));
        return out;
    }
    const std::string& last_motion() const { return last_motion_; }
    // What the presses typed, as the window's own text lookup reads them
    // with the modifiers the X server held; a press with Ctrl or Alt held
    // comes as "<ctrl+alt+s>".
    // Waits (with a generous deadline) until want_len characters are typed.
    std::string take_typed(size_t want_len)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (typed_.size() < want_len && std::chrono::steady_clock::now() < until)
            events(20);
        events(50);  // and nothing more
        return std::exchange(typed_, std::string());
    }

private:
    void note_typed(XKeyEvent& key, const char* name)
    {
        if (platform::keysym_is_modifier(XLookupKeysym(&key, 0)))
            return;
        if (key.state & (ControlMask | Mod1Mask)) {
            typed_ += std::string("<") + ((key.state & ControlMask) ? "ctrl+" : "") + ((key.state & Mod1Mask) ? "alt+" : "")
                + name + ">";
            return;
        }
        char text[16] = {};
        KeySym sym = 0;
        int n = XLookupString(&key, text, sizeof text - 1, &sym, nullptr);
        typed_.append(text, static_cast<size_t>(std::max(n, 0)));
    }

    std::string typed_;
    Display* display_ = nullptr;
    Window window_ = 0;
    bool viewable_ = false;
    std::string last_motion_;
};

using Events = std::vector<std::string>;

class RemoteReplayX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb_.running())
            GTEST_SKIP() << "Xvfb could not be started";
        platform::x11_close_display();
        ASSERT_TRUE(platform::x11_input_available());
        ASSERT_TRUE(window_.ok()) << "the window never became viewable";
        window_.screen_origin(origin_x_, origin_y_);
        // The application share's points count from the corner of what the
        // viewer sees: the window with its frame.
        platform::ScreenRect frame;
        ASSERT_TRUE(platform::x11_window_frame_rect(window_.id(), frame));
        in_frame_x_ = origin_x_ - frame.left;
        in_frame_y_ = origin_y_ - frame.top;
        replay_.set_shared_window([frame](int& left, int& top) {
            left = frame.left;
            top = frame.top;
            return true;
        });
    }
    void TearDown() override
    {
        g_sharing_app = 0;
        g_sharing_desktop = 0;
        platform::x11_close_display();
        EXPECT_EQ(g_x_errors.exchange(0), 0) << "X errors on the test's connection";
    }
    // A point of the window on the screen, and on the shared window's view.
    int screen_x(int x) const { return origin_x_ + x; }
    int screen_y(int y) const { return origin_y_ + y; }
    int shared_x(int x) const { return in_frame_x_ + x; }
    int shared_y(int y) const { return in_frame_y_ + y; }

    TempHome home_;
    XvfbServer xvfb_ { "640x480x24" };
    RecordingWindow window_;
    RemoteReplay replay_;
    int origin_x_ = 0, origin_y_ = 0;
    int in_frame_x_ = 0, in_frame_y_ = 0;
};

} // namespace

TEST_F(RemoteReplayX11, ADesktopSharersDisplayGetsTheViewersClicksAndKeys)
{
    g_sharing_desktop = 1;
    replay_.desk_move(screen_x(100), screen_y(50));
    replay_.desk_button(screen_x(100), screen_y(50), true);
    replay_.desk_button(screen_x(100), screen_y(50), false);
    // A window manager's button grab holds a click back while keys go on:
    // the clicks are waited for before the keys, as a viewer's hand does.
    EXPECT_EQ(window_.take(2), (Events { "press 1 at 100,50", "release 1 at 100,50" }));
    EXPECT_EQ(window_.last_motion(), "100,50");
    replay_.desk_key('A', 0);
    replay_.desk_key(0x0d, 0);  // Enter
    EXPECT_EQ(window_.take(4), (Events { "key a", "release key a", "key Return", "release key Return" }));

    // A double click is two clicks where it says.
    replay_.desk_double_click(screen_x(10), screen_y(10));
    EXPECT_EQ(window_.take(4), (Events { "press 1 at 10,10", "release 1 at 10,10", "press 1 at 10,10", "release 1 at 10,10" }));

    // The 28-byte record: the right button, then a key down and up.
    InputRecord right;
    right.flags = mouse_right_down;
    std::string down = encode_input_record(right);
    right.flags = mouse_right_up;
    std::string up = encode_input_record(right);
    InputRecord key;
    key.kind = input_kind_key;
    key.dx = 'Q';
    std::string key_down = encode_input_record(key);
    key.flags = key_flag_up;
    std::string key_up = encode_input_record(key);
    EXPECT_TRUE(replay_.key_input(down.data(), 28));
    EXPECT_TRUE(replay_.key_input(up.data(), 28));
    EXPECT_EQ(window_.take(2), (Events { "press 3 at 10,10", "release 3 at 10,10" }));
    EXPECT_TRUE(replay_.key_input(key_down.data(), 28));
    EXPECT_TRUE(replay_.key_input(key_up.data(), 28));
    EXPECT_EQ(window_.take(2), (Events { "key q", "release key q" }));
}

// The moves are thinned to every fifth, so the click's own point counts.
TEST_F(RemoteReplayX11, AClickLandsWhereTheViewerClickedNotWhereTheLastMoveWent)
{
    g_sharing_desktop = 1;
    replay_.desk_move(screen_x(100), screen_y(50));
    replay_.desk_button(screen_x(180), screen_y(100), true);
    replay_.desk_button(screen_x(182), screen_y(101), false);
    EXPECT_EQ(window_.take(2), (Events { "press 1 at 180,100", "release 1 at 182,101" }));
}

// 251 carries key downs only: what the viewer types with Shift, Ctrl and
// Alt held arrives as typed, in the order the viewer's view sends it (the
// modifiers held before every key).
TEST_F(RemoteReplayX11, CapitalsSymbolsAndShortcutsArriveWhole)
{
    constexpr int shift = 0x10, ctrl = 0x11, alt = 0x12;
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* typed;
    };
    const Case cases[] = {
        { "a capital", { shift, 'P' }, "P" },
        { "two capitals, Shift repeated before each", { shift, shift, 'P', shift, 'Q', 'r' - 'a' + 'A' }, "PQr" },
        { "a symbol typed with Shift", { shift, '1', shift, 0xbf }, "!?" },
        { "a shortcut", { ctrl, 'S' }, "<ctrl+s>" },
        { "a shortcut of two modifiers", { ctrl, alt, 'T', 'x' - 'a' + 'A' }, "<ctrl+alt+t>x" },
        { "the modifier alone, then a key", { shift, 'A', 'B' }, "Ab" },
    };
    g_sharing_desktop = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int key : c.keys)
            replay_.desk_key(key, 1);
        EXPECT_EQ(window_.take_typed(std::strlen(c.typed)), c.typed);
        EXPECT_EQ(replay_.held_keys(), 0u);
    }

    // A modifier still held when the share ends is let go.
    replay_.desk_key(shift, 1);
    EXPECT_EQ(replay_.held_keys(), 1u);
    replay_.release_held_keys();
    EXPECT_EQ(window_.take(2), (Events { "key Shift_L", "release key Shift_L" }));

    // A modifier the viewer pressed alone and nothing after it: let go
    // once the viewer has been still for a while, not before.
    platform::ManualClock clock(1000);
    platform::set_clock(&clock);
    replay_.desk_key(ctrl, 1);
    clock.advance(RemoteReplay::held_key_idle_ms - 1);
    replay_.release_idle_keys();
    EXPECT_EQ(replay_.held_keys(), 1u);
    clock.advance(1);
    replay_.release_idle_keys();
    EXPECT_EQ(replay_.held_keys(), 0u);
    platform::set_clock(nullptr);
    EXPECT_EQ(window_.take(2), (Events { "key Control_L", "release key Control_L" }));

    // The application share's keys (211) follow the same rule.
    g_sharing_desktop = 0;
    g_sharing_app = 1;
    replay_.app_key(shift, 1);
    replay_.app_key('K', 1);
    EXPECT_EQ(window_.take_typed(1), "K");
}

TEST_F(RemoteReplayX11, AnApplicationSharersWindowGetsPointsRelativeToItsCorner)
{
    g_sharing_app = 1;
    replay_.app_move(shared_x(20), shared_y(30));
    replay_.app_button(shared_x(20), shared_y(30), true);
    replay_.app_button(shared_x(20), shared_y(30), false);
    EXPECT_EQ(window_.take(2), (Events { "press 1 at 20,30", "release 1 at 20,30" }));
    replay_.app_key('7', 0);
    EXPECT_EQ(window_.take(2), (Events { "key 7", "release key 7" }));
    replay_.app_double_click(shared_x(5), shared_y(6));
    EXPECT_EQ(window_.take(4), (Events { "press 1 at 5,6", "release 1 at 5,6", "press 1 at 5,6", "release 1 at 5,6" }));
}

TEST_F(RemoteReplayX11, NothingIsInjectedThatIsNotAShareOrNotKnown)
{
    struct Case {
        const char* what;
        bool sharing;
        std::function<void(RemoteReplay&)> replay;
    };
    InputRecord odd;
    odd.kind = 7;
    const std::string odd_kind = encode_input_record(odd);
    InputRecord unknown_key;
    unknown_key.kind = input_kind_key;
    unknown_key.dx = 0xff;
    const std::string unknown = encode_input_record(unknown_key);
    const Case cases[] = {
        { "a click while not sharing", false, [&](RemoteReplay& r) {
             r.desk_move(screen_x(100), screen_y(100));
             r.desk_button(screen_x(100), screen_y(100), true);
             r.desk_button(screen_x(100), screen_y(100), false);
         } },
        { "a key while not sharing", false, [](RemoteReplay& r) { r.desk_key('A', 0); } },
        { "an application click while not sharing", false, [&](RemoteReplay& r) { r.app_button(shared_x(10), shared_y(10), true); } },
        { "a record while not sharing", false, [&](RemoteReplay& r) { r.key_input(unknown.data(), 28); } },
        { "a record of an unknown kind", true, [&](RemoteReplay& r) { EXPECT_FALSE(r.key_input(odd_kind.data(), 28)); } },
        { "a record with an unknown key", true, [&](RemoteReplay& r) { EXPECT_FALSE(r.key_input(unknown.data(), 28)); } },
        { "a record cut short", true, [&](RemoteReplay& r) { EXPECT_FALSE(r.key_input(odd_kind.data(), 27)); } },
        { "a desktop key without a key sym", true, [](RemoteReplay& r) { r.desk_key(0xff, 0); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_sharing_desktop = c.sharing ? 1 : 0;
        c.replay(replay_);
        Events got = window_.events(150);
        EXPECT_TRUE(got.empty()) << got.front();
    }
}

// A window manager holds the pointer's events back while it looks at a
// press on a window; a second press sent meanwhile was now and then lost,
// leaving a single click. A click, then a double click, many times over.
TEST_F(RemoteReplayX11, EveryDoubleClickArrivesWholeAfterAClick)
{
    g_sharing_app = 1;
    const Events twice { "press 1 at 5,6", "release 1 at 5,6", "press 1 at 5,6", "release 1 at 5,6" };
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        replay_.app_button(shared_x(20), shared_y(30), true);
        replay_.app_button(shared_x(20), shared_y(30), false);
        ASSERT_EQ(window_.take(2).size(), 2u);
        replay_.app_double_click(shared_x(5), shared_y(6));
        ASSERT_EQ(window_.take(4), twice);
    }
}

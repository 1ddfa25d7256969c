// The "Me" dialog among the program's windows and another program's, as an
// X server 800 pixels wide shows them: on a bare server and under openbox
// (the "openbox:" entries). It stays with the main window, keeps out of the
// way of the questions the program asks and of other programs, fits on the
// screen, and comes over the full-screen window; and its pictures, in both
// languages.

#include "core/global_state.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/window_messages.h"
#include "media/ui/dlg_show_me.h"
#include "platform/ui/translations.h"
#include "platform/x11/screen_capture.h"
#include "platform/x11/x11_windows.h"
#include "shell/frame_commands.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/wnd_full_screen.h"
#include "skin/ui/dlg_messagebox.h"
#include "tests/skin/modal_watcher.h"
#include "tests/support/qt_pump.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_painter.h"
#include "tests/support/xvfb_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

platform::XWindowId x_id(QWidget* w) { return static_cast<platform::XWindowId>(w->winId()); }

// The window the X server shows at the point.
bool shown_at(QWidget* w, QPoint p) { return platform::x11_top_level_window_at(p.x(), p.y()) == x_id(w); }

// Where the X server shows the window, its frame included.
QRect x_frame_rect(QWidget* w)
{
    platform::ScreenRect r;
    if (!platform::x11_window_frame_rect(x_id(w), r))
        return {};
    return QRect(r.left, r.top, r.width, r.height);
}

// The window the window manager is told the dialog belongs to.
unsigned long transient_for(QWidget* w)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    Window owner = 0;
    XGetTransientForHint(display, static_cast<Window>(w->winId()), &owner);
    XCloseDisplay(display);
    return owner;
}

QString shots_dir()
{
    QString dir = qEnvironmentVariable("TAMBLO_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

class ShowMeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_xvfb && g_xvfb->running());
        platform::x11_close_display();
        setenv("TAMBLO_CAMERA", "synthetic", 1);
        set_message_box_presenter(&boxes_);
        init_global_state();
        frame_ = std::make_unique<CMainFrame>();
        frame_->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        frame_->show();
        ASSERT_TRUE(pump_until([this] { return shown_at(frame_.get(), frame_->geometry().center()); }));
    }
    void TearDown() override
    {
        show_me_cancel();
        if (g_full_screen)
            leave_full_screen_view();
        frame_.reset();
        set_message_box_presenter(nullptr);
        unsetenv("TAMBLO_CAMERA");
        platform::x11_close_display();
    }
    // The meeting clock's tick, which opens "Me" when it is not open.
    void clock_tick()
    {
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_MEETING_TIME, 0);
        ASSERT_TRUE(pump_until([] { return g_dlg_show_me && g_dlg_show_me->is_shown(); }));
        ASSERT_TRUE(pump_until([] { return !x_frame_rect(g_dlg_show_me).isEmpty(); }));
        pump(200);
    }

    TempHome home_;
    SkinnedMessageBoxPresenter boxes_;
    std::unique_ptr<CMainFrame> frame_;
};

} // namespace

// The welcome box is up when the meeting clock opens "Me": the box can still
// be answered, "Me" opens at a corner of the main window beside it, and it
// belongs to the main window, not above everything.
TEST_F(ShowMeWindows, AQuestionStaysAnswerableWhenMeOpens)
{
    QRect box_rect;
    QRect me_rect;
    bool box_on_top = false;
    ModalWatcher watcher([&](QWidget* box) {
        pump_until([box] { return shown_at(box, box->geometry().center()); });
        clock_tick();
        box_rect = x_frame_rect(box);
        me_rect = x_frame_rect(g_dlg_show_me);
        // Its buttons are not covered.
        box_on_top = pump_until([box] {
            const QRect r = box->geometry();
            return shown_at(box, r.center()) && shown_at(box, r.bottomRight() - QPoint(10, 10))
                && shown_at(box, r.bottomLeft() + QPoint(10, -10));
        });
        static_cast<CDlg_messagebox*>(box)->done(IDOK);
    });
    message_box_printf("Welcome to the meeting server.");
    EXPECT_TRUE(box_on_top);
    ASSERT_FALSE(me_rect.isEmpty());
    EXPECT_FALSE(me_rect.intersects(box_rect)) << "Me at " << me_rect.x() << "," << me_rect.y();
    // At the main window's bottom-right corner, inside the screen's work area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(me_rect));
    const QRect frame = frame_->frameGeometry();
    EXPECT_EQ(me_rect.right(), std::min(frame.right(), area.right()));
    EXPECT_EQ(me_rect.bottom(), std::min(frame.bottom(), area.bottom()));
    EXPECT_EQ(transient_for(g_dlg_show_me), static_cast<unsigned long>(frame_->winId()));
    EXPECT_FALSE(g_dlg_show_me->windowFlags() & Qt::WindowStaysOnTopHint);
}

// A main window so small that "Me" covers the question wherever it stands:
// the question stays above it, its buttons in sight.
TEST_F(ShowMeWindows, AQuestionStaysAboveMeWhereTheyOverlap)
{
    frame_->setGeometry(250, 180, 300, 240);
    ASSERT_TRUE(pump_until([this] { return shown_at(frame_.get(), frame_->geometry().center()); }));
    bool overlapped = false;
    bool box_on_top = false;
    ModalWatcher watcher([&](QWidget* box) {
        pump_until([box] { return shown_at(box, box->geometry().center()); });
        clock_tick();
        overlapped = x_frame_rect(g_dlg_show_me).intersects(x_frame_rect(box));
        box_on_top = pump_until([box] {
            const QRect r = box->geometry();
            return shown_at(box, r.center()) && shown_at(box, r.bottomRight() - QPoint(10, 10))
                && shown_at(box, r.bottomLeft() + QPoint(10, -10)) && shown_at(box, r.topLeft() + QPoint(10, 10))
                && shown_at(box, r.topRight() + QPoint(-10, 10));
        });
        static_cast<CDlg_messagebox*>(box)->done(IDOK);
    });
    message_box_printf("Leave the meeting and exit?");
    EXPECT_TRUE(overlapped);
    EXPECT_TRUE(box_on_top);
}

// Another program's window brought to the front comes over "Me".
TEST_F(ShowMeWindows, AnotherProgramComesOverMe)
{
    clock_tick();
    const QPoint inside = g_dlg_show_me->geometry().center();
    ASSERT_TRUE(pump_until([inside] { return shown_at(g_dlg_show_me, inside); }));
    XPainter other;
    ASSERT_TRUE(other.running());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const unsigned long window = other.window("Another program", area.x(), area.y(), area.width(), area.height(), 0x336699);
    ASSERT_NE(window, 0u);
    platform::x11_activate_window(window);
    EXPECT_TRUE(pump_until([&] { return platform::x11_top_level_window_at(inside.x(), inside.y()) == window; }));
    other.destroy(window);
}

// The largest size on an 800 x 600 screen: the whole dialog shows.
TEST_F(ShowMeWindows, TheLargestSizeFitsTheScreen)
{
    reg_write_int("video", "video_size", 2);
    read_video_settings();
    clock_tick();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect me = x_frame_rect(g_dlg_show_me);
    EXPECT_TRUE(area.contains(me)) << me.width() << "x" << me.height() << " at " << me.x() << "," << me.y();
    reg_write_int("video", "video_size", 0);
    read_video_settings();
}

// F11 while "Me" is open: it stays in sight over the full-screen window, and
// belongs to the main window again when that is left.
TEST_F(ShowMeWindows, MeComesOverTheFullScreenWindow)
{
    clock_tick();
    ASSERT_TRUE(frame_->commands().trigger(cmd::full_screen));
    ASSERT_TRUE(pump_until([] { return g_full_screen && g_full_screen->isVisible(); }));
    EXPECT_TRUE(pump_until([] { return shown_at(g_dlg_show_me, g_dlg_show_me->geometry().center()); }));
    EXPECT_TRUE(pump_until([] {
        const QRect r = g_dlg_show_me->geometry();
        return shown_at(g_full_screen, QPoint(r.left() - 20, r.top() - 20));
    }));
    EXPECT_EQ(transient_for(g_dlg_show_me), static_cast<unsigned long>(g_full_screen->winId()));
    frame_->commands().trigger(cmd::full_screen);
    ASSERT_TRUE(pump_until([] { return !g_full_screen->isVisible(); }));
    EXPECT_TRUE(pump_until([this] { return transient_for(g_dlg_show_me) == static_cast<unsigned long>(frame_->winId()); }));
    EXPECT_TRUE(pump_until([] { return shown_at(g_dlg_show_me, g_dlg_show_me->geometry().center()); }));
}

// Not compared: the main window with "Me" at its corner, for people to look at.
TEST_F(ShowMeWindows, Screenshots)
{
    for (const char* language : { "en", "zh" }) {
        if (std::string(language) == "zh") {
            reg_write("general", "language", "zh_CN");
            ASSERT_TRUE(install_translations());
        }
        CMainFrame frame;
        frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        frame.show();
        ASSERT_TRUE(pump_until([&] { return shown_at(&frame, frame.geometry().center()); }));
        show_me_cancel();
        clock_tick();
        pump(400);
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        ASSERT_FALSE(shot.isNull());
        const QString name = QString("%1/show_me_frame%2_%3.png")
                                 .arg(shots_dir(), under_window_manager() ? "_openbox" : "", language);
        EXPECT_TRUE(shot.save(name)) << name.toStdString();
        show_me_cancel();
    }
}

int main(int argc, char** argv)
{
    return run_tests_on_own_xvfb(argc, argv, {}, [] { platform::x11_close_display(); }, "800x600x24");
}

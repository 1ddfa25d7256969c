// Five stacked notices and the event history as an X server shows them: on
// a bare server and under openbox (the "openbox:" entries), where the notices
// keep their corner while they rise and shrink; and their pictures, in both
// languages, for people to look at.

#include "core/settings.h"
#include "dialogs/event_notice.h"
#include "dialogs/ui/dlg_event.h"
#include "dialogs/ui/dlg_event_history.h"
#include "dialogs/ui/event_notices.h"
#include "platform/ui/translations.h"
#include "platform/ui/window_bridge.h"
#include "platform/x11/x11_windows.h"
#include "skin/skin_table.h"
#include "tests/support/qt_pump.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_main.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Where the X server shows the window.
QRect x_rect(QWidget* w)
{
    platform::ScreenRect r;
    if (!platform::x11_window_rect(w->winId(), r))
        return {};
    return QRect(r.left, r.top, r.width, r.height);
}

// Pictures under openbox get names of their own.
QString shot_name(const char* what, const char* language, int scheme)
{
    return QString("%1%2_%3_scheme_%4.png").arg(what, under_window_manager() ? "_openbox" : "", language).arg(scheme);
}

void shoot_scheme(const char* language, int scheme)
{
    ASSERT_TRUE(g_xvfb && g_xvfb->running());
    skin_table().select_skin(scheme);
    QString dir = qEnvironmentVariable("TAMBLO_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(dir);
    g_skin_not_show_animation = 1;
    install_event_notices();
    show_event_printf("%s joined conference.", "Ann Baker");
    show_event_printf("%s raised hand.", "Bob");
    show_event_printf("Share desktop approved.\nThe main window is minimised while your desktop is shared; it comes back "
                      "when the share ends.");
    show_event_printf("Changed to Free Lance Mode, please click \"Take over microphone\" button to talk.");
    show_event_printf("%s becomes the talking person.", "Chen Wei");
    show_event_history();
    CDlgEventHistory* history = event_history_dialog();
    ASSERT_NE(history, nullptr);
    history->move(40, 40);
    pump(400);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, screen.width(), screen.height());
    ASSERT_FALSE(shot.isNull());
    QString file = dir + "/" + shot_name("event_notices", language, scheme);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    remove_event_notices();
    pump(50);
    g_skin_not_show_animation = 0;
    skin_table().select_skin(0);
}

// The default scheme and the grey one: the notices take the scheme's colours.
void shoot(const char* language)
{
    for (int scheme : { 0, 3 })
        shoot_scheme(language, scheme);
}

class EventScreens : public ::testing::Test {
protected:
    void TearDown() override
    {
        remove_event_notices();
        pump(50);
        g_skin_not_show_animation = 0;
        platform::x11_close_display();
    }
    TempHome home;
};

} // namespace

// Each notice keeps the bottom-right corner it was placed at through its
// whole life, where the X server shows it: also when the window's position
// is reported elsewhere for a moment (a window manager's configure event may
// say (0, 0) while it settles the window).
TEST_F(EventScreens, NoticesKeepTheirCornerWhileTheyRiseStandAndShrink)
{
    ASSERT_TRUE(g_xvfb && g_xvfb->running());
    g_skin_not_show_animation = 0;
    g_event_position_counter = {};
    install_event_notices();
    // Each with the corner it was placed at: the work area's right edge, and
    // its position's bottom.
    std::vector<std::pair<QPointer<CDlgEvent>, QPoint>> notices;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (int i = 0; i < event_position_count; ++i) {
        CDlgEvent* n = pop_up_event("Notice " + std::to_string(i));
        ASSERT_NE(n, nullptr);
        n->stop_ticking();
        const QPoint corner(n->x() + n->width(), n->y() + n->height());
        EXPECT_EQ(corner, QPoint(area.x() + area.width(), area.y() + area.height() - n->position() * n->full_height()))
            << "position " << n->position();
        notices.emplace_back(n, corner);
    }
    auto where_it_belongs = [](CDlgEvent* n, QPoint corner) {
        return QRect(corner.x() - n->width(), corner.y() - n->height(), n->width(), n->height());
    };
    int ticks = 0;
    for (int checkpoint : { 0, 3, 6, 10, 60, 120, 140, 149 }) {
        for (; ticks < checkpoint; ++ticks)
            for (auto& [n, corner] : notices)
                n->OnTimer();
        if (checkpoint == 3) {
            // Moved to the origin, and reported there; the next tick puts it back.
            // A window manager still settling a new window may put it back
            // first: then it is moved again.
            for (auto& [n, corner] : notices) {
                QElapsedTimer since_move;
                since_move.start();
                n->move(0, 0);
                ASSERT_TRUE(pump_until([&] {
                    const bool there = n->pos() == QPoint(0, 0) && x_rect(n).topLeft() == QPoint(0, 0);
                    if (!there && since_move.elapsed() > 300) {
                        n->move(1, 0);
                        n->move(0, 0);
                        since_move.restart();
                    }
                    return there;
                }));
            }
            for (auto& [n, corner] : notices)
                n->OnTimer();
            ++ticks;
        }
        for (auto& [n, corner] : notices) {
            ASSERT_FALSE(n.isNull());
            ASSERT_TRUE(pump_until([&] { return x_rect(n) == where_it_belongs(n, corner); }))
                << "tick " << ticks << " position " << n->position() << ": shown at " << x_rect(n).x() << ","
                << x_rect(n).y() << " " << x_rect(n).width() << "x" << x_rect(n).height();
        }
    }
}

// Not compared: the pictures are for people to look at.
TEST_F(EventScreens, English) { shoot("en"); }

TEST_F(EventScreens, Chinese)
{
    reg_write("general", "language", "zh_CN");
    ASSERT_TRUE(install_translations());
    shoot("zh");
}

int main(int argc, char** argv)
{
    return run_tests_on_own_xvfb(argc, argv);
}

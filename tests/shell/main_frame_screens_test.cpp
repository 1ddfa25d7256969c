// Pictures of the main window as an X server shows it, in every scheme and
// both languages, for people to look at: a test Xvfb of its own, the real
// frame in a meeting, one menu open, the whiteboard, a share another
// attendee runs, the screen read back from the server.

#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "media/ui/dlg_show_me.h"
#include "platform/ui/translations.h"
#include "platform/ui/window_bridge.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "shell/ui/brenmo_view.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/members_page.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_list_ctrl_owner_draw.h"
#include "whiteboard/ui/board_shape_palette.h"
#include "skin/skin_table.h"
#include "skin/ui/my_tool_bar.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb_main.h"
#include "whiteboard/board_model.h"
#include "whiteboard/ui/board_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {


// Pumps events for a fixed time whatever the state, so painting and posted messages settle before
// a screen grab.
void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Another attendee's window as the share view receives it: 25 tiles of a
// 500 x 300 window at (60, 40), a stroke on board 9 over it.
void window_shared_by_another()
{
    // The work folders exist before any tile picture is saved into them.
    ASSERT_EQ(create_work_folders(), 0);
    QImage window(500, 300, QImage::Format_RGB32);
    window.fill(QColor(250, 250, 246));
    QPainter p(&window);
    p.fillRect(0, 0, 500, 24, QColor(40, 90, 160));
    p.setPen(QColor(120, 120, 120));
    for (int y = 50; y < 280; y += 18)
        p.drawLine(20, y, 120 + (y * 37) % 340, y);
    p.fillRect(300, 150, 160, 100, QColor(90, 170, 90));
    // The painter is ended before the picture is copied or saved.
    p.end();
    // The stored share rectangle has the same size as the painted picture.
    store_view_share_rect(60, 40, 500, 300);
    g_desktop_mode = 0;
    // Tile (r, c) is the 100 x 60 cut at (c*100, r*60); for example, (2, 3) starts at (300, 120).
    // It is saved as a BMP at that tile's path.
    for (int r = 0; r < app_grid_size; ++r)
        for (int c = 0; c < app_grid_size; ++c)
            ASSERT_TRUE(window.copy(c * 100, r * 60, 100, 60).save(QString::fromStdString(tile_picture_path(ShareGrid::app, r, c)), "BMP"));
    board_action ring;
    ring.kind = ACTION_ELLIPSE;
    ring.data = { 330, 170, 520, 310, 3, 230, 30, 30, 0 };
    // A negative result means the action was not appended.
    ASSERT_GE(board_append_action(9, ring), 0);
}

// The pictures' folder, made when missing.
QString screenshot_dir()
{
    // Falls back to the current directory when TAMBLO_BUILD_DIR is unset; mkpath also makes
    // missing parents.
    QString dir = qEnvironmentVariable("TAMBLO_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

// This attendee in room 1, its chairman.
void chairman_in_room(int meeting_started)
{
    // Sets the session flags directly, with no server behind them.
    g_connected_to_server = 1;
    g_logged_in = 1;
    g_room_number = 1;
    g_meeting_started = meeting_started;
    g_is_chairman = 1;
}

void shoot_all(const char* language)
{
    ASSERT_TRUE(g_xvfb && g_xvfb->running());
    const QString dir = screenshot_dir();
    chairman_in_room(1);
    window_shared_by_another();
    // Each scheme gets a new frame built after select_skin and destroyed at the end of the
    // iteration.
    for (int scheme = 0; scheme < skin_filled_count; ++scheme) {
        skin_table().select_skin(scheme);
        CMainFrame frame;
        frame.setGeometry(0, 0, 1000, 690);
        frame.set_caption_text(tr_ui("Connected: %s").replace("%s", "Local"));
        frame.show();
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_MEETING_TIME, 754);
        std::string name = "bob";
        // The name goes as a pointer in the message argument, so name must outlive the message's
        // handling.
        send_window_message(WindowSlot::main_frame, WM_MY_MSG_MEMBER_JOINED, reinterpret_cast<uintptr_t>(name.c_str()), 0);
        pump(200);
        // The meeting clock opened "Me"; the pictures are of the frame.
        show_me_cancel();
        // A menu open in two schemes: the longest one and the first.
        QMenu* menu = scheme == 0 ? frame.menu(4) : scheme == 1 ? frame.menu(0) : nullptr;
        if (menu)
            menu->popup(frame.menuBar()->mapToGlobal(frame.menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
        pump(300);
        // Grabs the screen area at the origin with the frame's own 1000 x 690 size.
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 690);
        EXPECT_FALSE(shot.isNull());
        // For example, main_frame_en_scheme_0.png.
        QString file = QString("%1/main_frame_%2_scheme_%3.png").arg(dir, language).arg(scheme);
        EXPECT_TRUE(shot.save(file)) << file.toStdString();
        if (menu)
            menu->hide();
        // The board view with its switch bar, the caption right of it.
        frame.switch_to_board_view();
        pump(200);
        QPixmap board = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 690);
        QString board_file = QString("%1/main_frame_board_%2_scheme_%3.png").arg(dir, language).arg(scheme);
        EXPECT_TRUE(board.save(board_file)) << board_file.toStdString();
        // The drawing band's shapes dropped down, a triangle in use; the Whiteboard menu's Shapes open.
        g_board[0].tool = 42;
        frame.commands().refresh();
        frame.drop_shape_palette();
        pump(300);
        const QRect band_on_screen(frame.band(1)->mapToGlobal(QPoint(0, 0)), frame.band(1)->size());
        // The band's rectangle in screen coordinates, joined with the palette's, with 8 px added
        // on each side.
        const QRect palette_area = (band_on_screen | frame.shape_palette()->geometry()).adjusted(-8, -8, 8, 8);
        QPixmap palette = QGuiApplication::primaryScreen()->grabWindow(0, palette_area.x(), palette_area.y(),
                                                                        palette_area.width(), palette_area.height());
        QString palette_file = QString("%1/shape_palette_%2_scheme_%3.png").arg(dir, language).arg(scheme);
        EXPECT_TRUE(palette.save(palette_file)) << palette_file.toStdString();
        frame.shape_palette()->hide();
        QMenu* board_menu = frame.menu(4);
        board_menu->popup(frame.menuBar()->mapToGlobal(frame.menuBar()->actionGeometry(board_menu->menuAction()).bottomLeft()));
        pump(200);
        QMenu* shapes = board_menu->findChild<QMenu*>("menu_shapes");
        // The Shapes item is made active before its submenu is popped at the parent's top-right,
        // offset by the item's position.
        board_menu->setActiveAction(shapes->menuAction());
        shapes->popup(board_menu->geometry().topRight() + board_menu->actionGeometry(shapes->menuAction()).topLeft());
        pump(300);
        const QRect menus = (board_menu->geometry() | shapes->geometry()).adjusted(-4, -4, 4, 4);
        QPixmap menu_shot = QGuiApplication::primaryScreen()->grabWindow(0, menus.x(), menus.y(), menus.width(), menus.height());
        QString menu_file = QString("%1/shape_menu_%2_scheme_%3.png").arg(dir, language).arg(scheme);
        EXPECT_TRUE(menu_shot.save(menu_file)) << menu_file.toStdString();
        shapes->hide();
        board_menu->hide();
        // The tool is put back so later views and schemes do not start with it.
        g_board[0].tool = 0;
        // The whiteboard's right-click menu as the frame's state makes it: the pointer shown.
        CFormRightUpper1* view = frame.brenmo_view()->board_view();
        g_board[0].show_pointer = 1;
        // The right-click builds the menu from the current state; it is then popped at the same
        // point, mapped to the screen.
        view->OnRButtonUp({ 300, 300 }, false);
        view->context_menu()->popup(reinterpret_cast<QWidget*>(view->canvas())->mapToGlobal(QPoint(300, 300)));
        pump(300);
        const QRect view_menu = view->context_menu()->geometry();
        QPixmap view_menu_shot = QGuiApplication::primaryScreen()->grabWindow(0, view_menu.x(), view_menu.y(),
                                                                              view_menu.width(), view_menu.height());
        // The name puts the scheme before the language, unlike the other files.
        QString view_menu_file = QString("%1/board_menu_scheme_%2_%3.png").arg(dir).arg(scheme).arg(language);
        EXPECT_TRUE(view_menu_shot.save(view_menu_file)) << view_menu_file.toStdString();
        view->context_menu()->hide();
        g_board[0].show_pointer = 0;
        pump(50);
        // A share another attendee started, come forward.
        for (int r = 0; r < app_grid_size; ++r)
            for (int c = 0; c < app_grid_size; ++c)
                tile_of(ShareGrid::app, r, c).fresh = 1;
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_UPPER_VIEW, upper_view_share);
        pump(200);
        QPixmap share = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1000, 690);
        QString share_file = QString("%1/main_frame_share_%2_scheme_%3.png").arg(dir, language).arg(scheme);
        EXPECT_TRUE(share.save(share_file)) << share_file.toStdString();
        // Back to video and hidden before the next scheme's frame is built.
        frame.switch_to_video_view();
        frame.hide();
        pump(50);
    }
}

// Gives the name, a NUL, and the id right-aligned in 4 characters: 1001 gives "1001", and 7 gives
// "   7". Eight bytes fit 4 characters plus the terminator.
std::string member_record(const std::string& name, int id)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4d", id);
    return name + '\0' + digits;
}

// The members page as a new user's 1280 x 800 screen shows it: every button
// in sight without scrolling, the list's Name and Raise Hand columns whole.
void members_page_at_1280x800(const char* language)
{
    ASSERT_TRUE(g_xvfb && g_xvfb->running());
    const QString dir = screenshot_dir();
    chairman_in_room(0);
    g_current_room_name.set("Lobby");
    skin_table().select_skin(0);
    CMainFrame frame;
    frame.setGeometry(0, 0, 1280, 800);
    frame.set_caption_text(tr_ui("Connected: %s").replace("%s", "Local"));
    frame.show();
    int id = 1001;
    for (const char* name : { "ann", "bob", "\xe7\x8e\x8b\xe8\x8a\xb3", "dee" }) {
        std::string r = member_record(name, id);
        // The first member goes as the list's first message with argument 1, and the rest as adds
        // with argument 0.
        send_window_message(WindowSlot::members_page, id == 1001 ? WM_MY_MSG_MEMBER_LIST_FIRST : WM_MY_MSG_MEMBER_LIST_ADD,
                            reinterpret_cast<uintptr_t>(r.data()), id == 1001 ? 1 : 0);
        ++id;
    }
    pump(300);
    show_me_cancel();
    pump(100);
    // The cast checks that the slot really holds the members page.
    auto* page = dynamic_cast<CLeftFormMembers*>(window_in_slot(WindowSlot::members_page));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    QScrollArea* area = page->buttons_scroll();
    // A maximum of 0 means the buttons never need vertical scrolling.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << language;
    const QRect sight = area->viewport()->rect();
    int buttons = 0;
    for (CMyButton* b : page->findChildren<CMyButton*>()) {
        ++buttons;
        // Each button's rectangle is mapped into the viewport's coordinates, so it can be tested
        // against the visible area.
        const QRect at(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(sight.contains(at)) << language << " " << b->text().toStdString();
        // A button no narrower than its size hint does not clip its text.
        EXPECT_GE(b->width(), b->sizeHint().width()) << language << " " << b->text().toStdString();
    }
    EXPECT_EQ(buttons, 16);
    CMyListCtrlOwnerDraw* list = page->member_list();
    // The right edge of column 1 must fit inside the list's viewport.
    const int right = list->header()->sectionViewportPosition(1) + list->header()->sectionSize(1);
    EXPECT_LE(right, list->viewport()->width()) << language;
    for (int column : { 0, 1 }) {
        const QString heading = list->model()->headerData(column, Qt::Horizontal).toString();
        // Each column must be wider than its own heading's text.
        EXPECT_GT(list->header()->sectionSize(column), list->header()->fontMetrics().horizontalAdvance(heading))
            << language << " " << heading.toStdString();
    }
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1280, 800);
    QString file = QString("%1/members_page_1280x800_%2.png").arg(dir, language);
    EXPECT_TRUE(shot.save(file)) << file.toStdString();
    frame.hide();
    pump(50);
    // Clears the chairman flag that chairman_in_room set.
    g_is_chairman = 0;
}

// Each test gets a temporary home, scripted message boxes, fresh global state and a board model.
class MainFrameScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_message_box_presenter(&boxes);
        init_global_state();
        board_model_setup();
    }
    void TearDown() override { set_message_box_presenter(nullptr); }
    TempHome home;
    ScriptedMessageBoxes boxes;
};

} // namespace

// Not compared: the pictures are for people to look at.
TEST_F(MainFrameScreens, EnglishInEveryScheme) { shoot_all("en"); }

TEST_F(MainFrameScreens, MembersPageAt1280x800ShowsEveryButtonAndTheFirstColumnsWhole)
{
    members_page_at_1280x800("en");
    // The language is switched through the setting and the translations reloaded before the second
    // run.
    reg_write("general", "language", "zh_CN");
    ASSERT_TRUE(install_translations());
    members_page_at_1280x800("zh");
}

TEST_F(MainFrameScreens, ChineseInEveryScheme)
{
    reg_write("general", "language", "zh_CN");
    ASSERT_TRUE(install_translations());
    shoot_all("zh");
}

// Runs every test on its own Xvfb screen of 1280 x 800 at 24 bits.
int main(int argc, char** argv)
{
    // A screen as large as the smallest a member is expected to have.
    return run_tests_on_own_xvfb(argc, argv, {}, {}, "1280x800x24");
}

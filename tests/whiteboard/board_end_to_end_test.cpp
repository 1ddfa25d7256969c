// Two clients through a real tamblo-server: gestures made with QTest in this
// program's board view (client A) reach a second client process (B); both
// paint page 0 to the same pixels and hold the same page. The same gestures
// off line give the same page, and a member who joins after an undo (C)
// stays in step through the redo that follows. The view's page selector
// moves everyone when the presenter presses it, and only A otherwise.

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_peer.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/whiteboard/board_shared_state.h"
#include "whiteboard/board_gestures.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "whiteboard/board_shape_tools.h"
#include "whiteboard/ui/board_font.h"
#include "whiteboard/ui/board_paint.h"
#include "whiteboard/ui/board_page_bar.h"
#include "whiteboard/ui/board_view.h"
#include "core/wire_builders.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_static.h"
#include "skin/ui/edit_text_tool.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

bool wait_until(const std::function<bool()>& done, int wait_ms = 10000)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A second client: tamblo_board_peer in its own process and folder.
class PeerClient {
public:
    PeerClient(uint16_t port, const std::string& room, const std::string& name, const std::string& folder,
               int pages_in_use = 10)
        : folder_(folder)
    {
        std::filesystem::create_directories(folder);
        process_ = std::make_unique<ChildProcess>(std::vector<std::string> {
            std::string(TAMBLO_TEST_BUILD_DIR) + "/tests/whiteboard/tamblo_board_peer", std::to_string(port), room,
            name, folder, std::to_string(pages_in_use) });
    }
    // Its current page, its page count and each page's visible count.
    struct Pages {
        int current = -1;
        int count = -1;
        std::vector<int> visible;
    };
    bool pages(Pages& p)
    {
        std::string state;
        QImage page;
        if (!dump(state, page))
            return false;
        std::istringstream in(slurp(folder_ + "/pages"));
        p = Pages {};
        in >> p.current >> p.count;
        for (int v = 0; in >> v;)
            p.visible.push_back(v);
        return p.visible.size() == 10;
    }
    bool joined() { return wait_until([&] { return std::filesystem::exists(folder_ + "/joined"); }); }
    // Its page 0 as it holds it and as it paints it.
    bool dump(std::string& state, QImage& page)
    {
        std::filesystem::remove(folder_ + "/dumped");
        std::ofstream(folder_ + "/dump") << "1\n";
        if (!wait_until([&] { return std::filesystem::exists(folder_ + "/dumped"); }))
            return false;
        state = slurp(folder_ + "/state");
        page = QImage(QString::fromStdString(folder_ + "/page.png")).convertToFormat(QImage::Format_RGB32);
        return true;
    }

private:
    std::string folder_;
    std::unique_ptr<ChildProcess> process_;
};

// This program's side: the main receive thread with its dispatch.
class ClientA {
public:
    ~ClientA() { close(); }
    int connect_and_join(uint16_t port, const std::string& room)
    {
        install_board_handlers();
        set_main_handler(MSG_HELLO_MAIN, do_customer_id_from_server);
        set_main_handler(MSG_LOGIN_OK, do_login_ok_from_server);
        set_main_handler(MSG_ROOM_ENTERED, do_room_entered_from_server);
        g_server_host.set("127.0.0.1");
        g_server_port = port;
        g_login_name.set("drawer");
        g_access_code.set("any");
        g_room_name.set(room);
        g_room_password.set("");
        g_room_number = -1;
        g_auto_login = 1;
        reader_ = std::thread([] { g_recv_thread(); });
        return wait_until([] { return g_room_number.load() >= 0; }) ? 0 : -1;
    }
    void close()
    {
        g_main_sock.close_socket();
        if (reader_.joinable())
            reader_.join();
        reset_receive_handlers();
    }

private:
    std::thread reader_;
};

// What the main frame does with the server's answer to a presenter request.
class PresenterFlag : public WindowTarget {
public:
    intptr_t handle_window_message(uint32_t msg, uintptr_t, intptr_t) override
    {
        if (msg == WM_MY_MSG_PRESENTER_APPROVED)
            g_is_presenter = 1;
        return 0;
    }
};

class BoardEndToEnd : public ::testing::Test {
public:
    void SetUp() override
    {
        board_model_setup();
        g_board_count = 10;
        g_current_board = 0;
        view = std::make_unique<CFormRightUpper1>();
        view->resize(900, 640);
        view->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        g_offline_board = 0;
        board_model_free();
        g_board_count = 1;
    }
    // The host makes the room; B, then A (this program) join it, A on line.
    static void meet(TempHome& home, ServerProcess& server, HeadlessPeer& host, const std::string& room,
                     std::unique_ptr<PeerClient>& b, ClientA& a)
    {
        ASSERT_EQ(host.connect("127.0.0.1", server.port(), true), 0);
        ASSERT_GE(host.join_room(room), 0);
        b = std::make_unique<PeerClient>(server.port(), room, "client b", home.root() + "/b");
        ASSERT_TRUE(b->joined());
        ASSERT_EQ(a.connect_and_join(server.port(), room), 0);
        g_offline_board = 0;
    }
    QWidget* canvas() { return reinterpret_cast<QWidget*>(view->canvas()); }
    void drag(QPoint from, QPoint to, int moves)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= moves; ++i) {
            QPoint p = from + (to - from) * i / moves;
            QMouseEvent move(QEvent::MouseMove, p, canvas()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(canvas(), &move);
        }
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    }
    // The meeting's drawing, as a user makes it in the view.
    void draw_meeting()
    {
        g_board_pen_moves = 0;
        g_board_eraser_moves = 0;
        board_record& r = g_board[0];
        r.tool = tool_pen;
        r.pen_width = 4;
        r.pen_red = 220;
        drag({ 30, 40 }, { 400, 160 }, 44);
        r.tool = tool_eraser;
        r.eraser_width = 10;
        drag({ 150, 20 }, { 170, 200 }, 12);
        r.pen_red = 0;
        r.pen_blue = 200;
        r.pen_width = 2;
        int x = 30;
        for (int tool : { tool_line, tool_filled_rect, tool_ellipse, tool_filled_round_rect, 27, 42, 60, 71, 81 }) {
            r.tool = tool;
            drag({ x, 240 }, { x + 60, 300 }, 6);
            x += 90;
        }
        r.tool = tool_text;
        r.text_red = 0;
        QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 350));
        QTest::keyClicks(g_board_text_tool, "hello board");
        QTest::keyClick(g_board_text_tool, Qt::Key_Return);
        QTest::keyClicks(g_board_text_tool, "second line");
        r.tool = tool_rect;
        drag({ 300, 340 }, { 420, 420 }, 5);  // the click that sends the text
    }
    std::unique_ptr<CFormRightUpper1> view;
};

TEST_F(BoardEndToEnd, GesturesInOneClientAppearInTheOtherAndOffLineGivesTheSamePage)
{
    TempHome home;
    ServerProcess server;
    HeadlessPeer host("host");  // makes the room
    std::unique_ptr<PeerClient> b_client;
    ClientA a;
    ASSERT_NO_FATAL_FAILURE(meet(home, server, host, "board room", b_client, a));
    PeerClient& b = *b_client;

    draw_meeting();
    send_board_undo(0);
    send_board_undo(0);
    send_board_redo(0);
    // The pointer always travels: its relay says everything before it has arrived.
    send_board_pointer(0, 700, 500);
    ASSERT_TRUE(wait_until([] { return g_board[0].pointer_x == 700; }));
    const std::string a_state = board_shared_state(0);
    const QImage a_page = board_page_image(0);
    EXPECT_GT(g_board[0].visible_count, 20);
    // What the view shows was painted as the actions arrived: the same
    // pixels, once it has handled what the receive thread posted it.
    EXPECT_TRUE(wait_until([&] { return view->back_buffer() == a_page; }));

    std::string b_state;
    QImage b_page;
    ASSERT_TRUE(wait_until([&] { return b.dump(b_state, b_page) && b_state == a_state; }, 15000))
        << "client b holds another page";
    EXPECT_EQ(b_page, a_page);

    // A late joiner after the undo and redo above: one gesture is still
    // undone. (The pointer goes back to where a newcomer has it: a reload
    // does not carry it.)
    EXPECT_LT(g_board[0].visible_count, g_board[0].redo_limit);
    send_board_pointer(0, 100, 100);
    ASSERT_TRUE(wait_until([] { return g_board[0].pointer_x == 100; }));
    const std::string a_before_join = board_shared_state(0);
    PeerClient c(server.port(), "board room", "client c", home.root() + "/c");
    ASSERT_TRUE(c.joined());
    std::string c_state;
    QImage c_page;
    ASSERT_TRUE(wait_until([&] { return c.dump(c_state, c_page) && c_state == a_before_join; }, 15000))
        << "the late joiner's reload differs";
    send_board_redo(0);
    send_board_pointer(0, 710, 510);
    ASSERT_TRUE(wait_until([] { return g_board[0].pointer_x == 710; }));
    EXPECT_EQ(g_board[0].visible_count, g_board[0].redo_limit);
    const std::string a_after_redo = board_shared_state(0);
    ASSERT_TRUE(wait_until([&] { return c.dump(c_state, c_page) && c_state == a_after_redo; }, 15000))
        << "the late joiner missed the redo";
    EXPECT_EQ(c_page, board_page_image(0));
    ASSERT_TRUE(wait_until([&] { return b.dump(b_state, b_page) && b_state == a_after_redo; }, 15000));

    // Off line the same gestures give the same page.
    a.close();
    view.reset();
    board_model_setup();
    view = std::make_unique<CFormRightUpper1>();
    view->resize(900, 640);
    view->show();
    QApplication::processEvents();
    g_offline_board = 1;
    draw_meeting();
    send_board_undo(0);
    send_board_undo(0);
    send_board_redo(0);
    board_set_pointer_from_server(" 700: 500", 0, 9);
    QApplication::processEvents();
    EXPECT_EQ(board_shared_state(0), a_state);
    EXPECT_EQ(board_page_image(0), a_page);
    host.close();
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(BoardEndToEnd, ThePresentersPageChangeIsFollowedAndAnotherMembersStaysLocal)
{
    TempHome home;
    ServerProcess server;
    HeadlessPeer host("host");
    ASSERT_EQ(host.connect("127.0.0.1", server.port(), true), 0);
    ASSERT_GE(host.join_room("page room"), 0);
    // B has only the first page, as a member who never added one.
    PeerClient b(server.port(), "page room", "client b", home.root() + "/b", 1);
    ASSERT_TRUE(b.joined());
    g_board_count = 1;
    g_current_board = 0;
    g_is_presenter = 0;
    set_board_sync(1);
    PresenterFlag frame;
    WindowSlotBinding frame_slot(WindowSlot::main_frame, &frame);
    set_main_handler(MSG_PRESENTER_APPROVED, do_presenter_approved_from_server);
    ClientA a;
    ASSERT_EQ(a.connect_and_join(server.port(), "page room"), 0);
    g_offline_board = 0;
    CBoardPageBar& bar = *view->page_bar();
    bar.refresh();  // the view was made with ten pages in use
    ASSERT_TRUE(bar.add_button()->isEnabled());
    EXPECT_FALSE(bar.previous_button()->isEnabled());
    EXPECT_EQ(bar.number_label()->text(), "Page 1/1");

    // Not the presenter: "New Page" moves A only. A line A then draws on its
    // new page reaches B after anything the page change could have sent.
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    EXPECT_EQ(g_current_board.load(), 1);
    EXPECT_EQ(bar.number_label()->text(), "Page 2/2");
    EXPECT_TRUE(bar.previous_button()->isEnabled());
    send_board_line(1, 0, 0, 200, 10, 10, 300, 200, 2, 1);
    PeerClient::Pages pages;
    ASSERT_TRUE(wait_until([&] { return b.pages(pages) && pages.visible[1] == 1; }, 15000));
    EXPECT_EQ(pages.current, 0);
    EXPECT_EQ(pages.count, 1);

    // The presenter: B follows to the new page and back.
    send_cmd(MSG_REQUEST_PRESENTER);
    ASSERT_TRUE(wait_until([] { return g_is_presenter.load() == 1; }));
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    EXPECT_EQ(g_current_board.load(), 2);
    EXPECT_EQ(bar.number_label()->text(), "Page 3/3");
    ASSERT_TRUE(wait_until([&] { return b.pages(pages) && pages.current == 2; }, 15000));
    EXPECT_EQ(pages.count, 3);
    QTest::mouseClick(bar.previous_button(), Qt::LeftButton);
    EXPECT_EQ(g_current_board.load(), 1);
    ASSERT_TRUE(wait_until([&] { return b.pages(pages) && pages.current == 1; }, 15000));
    // A shows the page it moved to: the line drawn there.
    EXPECT_TRUE(wait_until([&] { return view->back_buffer() == board_page_image(1); }));
    EXPECT_NE(board_page_image(1), board_page_image(0));

    a.close();
    reset_receive_handlers();
    host.close();
    EXPECT_EQ(server.stop(), 0);
    g_is_presenter = 0;
    g_current_board = 0;
}

} // namespace

// Every shape of the palette: a drag in A's view sends one action of the
// shape's kind from the press to the release, and B paints the page to the
// same pixels, each shape leaving its mark.
TEST_F(BoardEndToEnd, EveryPaletteShapeDrawnInOneClientLooksTheSameInTheOther)
{
    TempHome home;
    ServerProcess server;
    HeadlessPeer host("host");
    std::unique_ptr<PeerClient> b_client;
    ClientA a;
    ASSERT_NO_FATAL_FAILURE(meet(home, server, host, "shape room", b_client, a));
    PeerClient& b = *b_client;

    board_record& r = g_board[0];
    r.pen_width = 3;
    r.pen_red = 30;
    r.pen_green = 90;
    r.pen_blue = 200;
    const QImage blank = board_page_image(0);
    int n = 0;
    std::vector<QRect> cells;
    for (const BoardShapeTool& t : board_shape_tools()) {
        r.tool = t.code;
        const QPoint from(20 + n % 8 * 105, 20 + n / 8 * 100);
        const QPoint to = from + QPoint(70, 60);
        const int before = r.visible_count;
        drag(from, to, 6);
        ASSERT_TRUE(wait_until([&] { return r.visible_count == before + 1; })) << t.code;
        const board_action sent = *board_action_at(0, before);
        EXPECT_EQ(sent.kind, t.code);
        EXPECT_EQ(sent.flags & 0xff, 1) << "a gesture end";
        EXPECT_EQ(QPoint(sent.data[0], sent.data[1]), from) << t.code;
        EXPECT_EQ(QPoint(sent.data[2], sent.data[3]), to) << t.code;
        EXPECT_EQ(sent.data[4], 3) << t.code;
        cells.push_back(QRect(from, to).adjusted(-12, -12, 12, 12));
        ++n;
    }
    send_board_pointer(0, 700, 500);
    ASSERT_TRUE(wait_until([] { return g_board[0].pointer_x == 700; }));
    const std::string a_state = board_shared_state(0);
    const QImage a_page = board_page_image(0);
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_NE(a_page.copy(cells[i]), blank.copy(cells[i])) << board_shape_tools()[i].code << " drew nothing";
    EXPECT_TRUE(wait_until([&] { return view->back_buffer() == a_page; }));

    std::string b_state;
    QImage b_page;
    ASSERT_TRUE(wait_until([&] { return b.dump(b_state, b_page) && b_state == a_state; }, 15000))
        << "client b holds another page";
    EXPECT_EQ(b_page, a_page);
    host.close();
    EXPECT_EQ(server.stop(), 0);
}

/*
 * Tests the whiteboard message layer over a real loopback socket. SetUp connects the main socket
 * to a local listener and keeps the accepted far end in peer, so next_sent reads back, as wire
 * messages, whatever the send_board_* builders wrote. deliver hands a body to
 * board_dispatch_message the way the receive thread would, and three RecordingWindows in their
 * window slots catch what the handlers post. Scripted message boxes answer prompts. TearDown puts
 * back every global a test changes (offline flag, page count, presenter, board sync, recorder,
 * model), so the tests do not depend on their order.
 */
#include "whiteboard/board_messages.h"
#include "whiteboard/board_pages.h"

#include "core/connections.h"
#include "core/meeting_record.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/window_messages.h"
#include "core/wire_builders.h"
#include "tests/core/loopback.h"
#include "tests/support/queued_window_messages.h"
#include "tests/support/temp_home.h"
#include "tests/whiteboard/board_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace {

// One wire message read back from peer: the parsed head and the head.length bytes that follow it.
struct SentMessage {
    WireHead head;
    std::string body;
};

// Records what a window receives.
class RecordingWindow : public WindowTarget {
public:
    // One call the window received. body is filled only for WM_MY_MSG_BOARD_VERIFY.
    struct Got {
        uint32_t msg;
        uintptr_t wparam;
        intptr_t lparam;
        std::string body;
    };
    intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam) override
    {
        Got g { msg, wparam, lparam, {} };
        // For a verify message wparam points at the list's characters and lparam is their count.
        // They are copied during the call because the buffer they sit in is reused by the next
        // delivered message.
        if (msg == WM_MY_MSG_BOARD_VERIFY)
            g.body.assign(reinterpret_cast<const char*>(wparam), static_cast<size_t>(lparam));
        got.push_back(g);
        return 0;
    }
    // Every call in order of arrival, so tests can check both count and sequence.
    std::vector<Got> got;
};

class BoardMessages : public ::testing::Test {
protected:
    // Builders need a connected main socket, so the connection is made here. An ASSERT failure in
    // SetUp skips the test body.
    void SetUp() override
    {
        board_model_setup();
        // Offline 0 makes builders send to the server instead of drawing on the page; the first
        // test contrasts this with offline 1.
        g_offline_board = 0;
        // Ten pages, so page numbers 0..9 are valid and 10 is the first bad one in the error
        // cases.
        g_board_count = 10;
        set_message_box_presenter(&boxes);
        register_window(WindowSlot::board_view, &board_view);
        register_window(WindowSlot::main_frame, &main_frame);
        register_window(WindowSlot::left_tab, &left_tab);
        // Port 0 is never used: the listener's own port is taken, and the accepted socket is where
        // the builders' bytes arrive.
        g_main_sock.host.set("127.0.0.1");
        g_main_sock.port = listener.port();
        ASSERT_EQ(g_main_sock.connect_server(), 0);
        peer = listener.accept_one();
        ASSERT_GE(peer, 0);
    }
    // Sockets are closed before windows and presenter are removed. The globals go back to one
    // page, not presenter and sync on.
    void TearDown() override
    {
        g_main_sock.close_socket();
        ::close(peer);
        unregister_window(WindowSlot::board_view, &board_view);
        unregister_window(WindowSlot::main_frame, &main_frame);
        unregister_window(WindowSlot::left_tab, &left_tab);
        set_message_box_presenter(nullptr);
        g_offline_board = 0;
        g_board_count = 1;
        g_is_presenter = 0;
        set_board_sync(1);
        // Stopping here also covers a test that failed before its own recorder().stop().
        recorder().stop();
        board_model_free();
    }
    // Reads exactly one message from peer and expects a well-formed head; the body is taken from
    // just after the wire_head_len head bytes.
    SentMessage next_sent()
    {
        FdByteSource source(peer);
        std::vector<char> buffer(wire_recv_buffer_len);
        SentMessage m;
        const HeadReaderLines lines { "test", "test format error at:%d.\n", "content is:%s.\n" };
        EXPECT_EQ(read_wire_message(source, buffer.data(), buffer.size(), lines, m.head), HeadReadResult::message);
        // A negative length in the head is clamped to 0 so the size_t cast cannot become huge.
        m.body.assign(buffer.data() + wire_head_len, static_cast<size_t>(std::max(m.head.length, 0)));
        return m;
    }
    // Hands a message to the dispatch as the receive thread would: from its
    // buffer, which the next message overwrites before the view gets what
    // was posted.
    void deliver(const SentMessage& m) { deliver(m.head.number, m.head.address, m.body); }
    // Builds the head as address = board, number = number, length = body size, so out-of-range
    // pages and odd lengths can be tried directly.
    void deliver(int number, int board, const std::string& body)
    {
        run_from_receive_buffer(queue, [&](const char* b, int len, int) {
            board_dispatch_message(WireHead { 0, board, number, len }, b, len);
        }, body);
    }
    // The body of a text message as a relay brings it: the action, then the characters.
    static std::string text_body(int x, int y, const std::string& text)
    {
        board_action a;
        a.kind = ACTION_TEXT;
        a.set_gesture_end(1);
        a.text_x() = x;
        a.text_y() = y;
        return std::string(reinterpret_cast<const char*>(&a), sizeof a) + text;
    }
    // memcpy instead of a cast, since the string's bytes need not be aligned for board_action.
    static board_action action_of(const std::string& body, size_t offset = 0)
    {
        board_action a;
        std::memcpy(&a, body.data() + offset, sizeof a);
        return a;
    }

    // Gives record files a private directory that is removed with the fixture.
    TempHome home;
    // Holds the lines the code logs, which the bad-body and play-on tests search.
    LogCapture log;
    QueuedWindowMessages queue;
    ScriptedMessageBoxes boxes;
    RecordingWindow board_view;
    RecordingWindow main_frame;
    RecordingWindow left_tab;
    LoopbackListener listener;
    // -1 until accept_one returns the far end of the connection.
    int peer = -1;
};

TEST_F(BoardMessages, OnLineBuildersLeaveThePageUntilTheRelayAndOffLineEqualsOnLine)
{
    // With offline 0 every call only sends, which the 0 visible actions on page 1 confirm.
    draw_every_kind();
    EXPECT_EQ(g_board[1].visible_count, 0);  // nothing drawn before the relay
    std::vector<SentMessage> sent;
    // Exactly draw_every_kind_messages are read, one per message the helper sends.
    for (int i = 0; i < draw_every_kind_messages; ++i)
        sent.push_back(next_sent());
    EXPECT_EQ(sent.front().head.number, MSG_BOARD_FONT_UPLOAD);
    EXPECT_EQ(sent.front().head.address, 0);
    EXPECT_EQ(sent.back().head.number, MSG_BMP_DELETE);
    for (const SentMessage& m : sent)
        deliver(m);
    // Sending back every message in its original order is what draws the pages.
    EXPECT_EQ(g_board[1].visible_count, 21);  // two undos took both texts, the redo brought one back
    EXPECT_EQ(g_board[3].visible_count, 1);
    std::string on_line = board_model_snapshot();

    // A fresh model with offline 1 replays the same calls locally; the snapshot must match the
    // relayed one byte for byte.
    board_model_setup();
    g_offline_board = 1;
    draw_every_kind();
    EXPECT_EQ(board_model_snapshot(), on_line);
}

TEST_F(BoardMessages, BuilderBodiesHaveTheirLayout)
{
    // Arguments run page, colour r g b, x, y, width. The body puts position and width first: {10,
    // 20, 5, 1, 2, 3}.
    send_board_point(2, 1, 2, 3, 10, 20, 5);
    send_board_text(4, 7, 8, 3, "abc", 9, 8, 7);
    send_board_pointer(5, 123, 45);
    send_bmp_pos(1, 2, 30, 40);
    send_bmp_z_order(1, 2, 7);
    send_bmp_delete(1, 9);
    send_board_lock(6);
    send_board_reload(7);

    SentMessage point = next_sent();
    EXPECT_EQ(point.head.address, 2);
    EXPECT_EQ(point.head.number, MSG_BOARD_POINT);
    // A point body is exactly one action, 44 bytes.
    ASSERT_EQ(point.body.size(), 44u);
    board_action p = action_of(point.body);
    EXPECT_EQ(p.kind, ACTION_POINT);
    EXPECT_EQ(p.gesture_end(), 1);
    EXPECT_EQ(p.data, (std::array<int32_t, 9> { 10, 20, 5, 1, 2, 3, 0, 0, 0 }));

    SentMessage text = next_sent();
    EXPECT_EQ(text.head.number, MSG_BOARD_TEXT);
    // 44 bytes of action plus the 3 characters, with no terminator.
    ASSERT_EQ(text.body.size(), 47u);
    board_action t = action_of(text.body);
    EXPECT_EQ(t.kind, ACTION_TEXT);
    // Text data is x, y, colour, then the font index 3 in data[5].
    EXPECT_EQ(t.data, (std::array<int32_t, 9> { 7, 8, 9, 8, 7, 3, 0, 0, 0 }));
    EXPECT_EQ(text.body.substr(44), "abc");

    struct Want { int number; int board; const char* body; };
    // Text bodies hold right-aligned numbers in four-character fields joined by colons; the z
    // order gets an eight-character field. Lock and reload carry only the page in the head and an
    // empty body.
    const Want want[] = { { MSG_BOARD_POINTER, 5, " 123:  45" }, { MSG_BMP_POS, 1, "   2:  30:  40" },
                          { MSG_BMP_Z_ORDER, 1, "   2:       7" }, { MSG_BMP_DELETE, 1, "   9" },
                          { MSG_BOARD_LOCK, 6, "" }, { MSG_BOARD_RELOAD, 7, "" } };
    for (const Want& w : want) {
        SentMessage m = next_sent();
        EXPECT_EQ(m.head.number, w.number);
        EXPECT_EQ(m.head.address, w.board);
        EXPECT_EQ(m.body, w.body);
    }
}

TEST_F(BoardMessages, HalfSizePageHalvesFigureCoordinatesOnly)
{
    // A half-size page: builders halve figure coordinates before sending.
    g_board[0].half_size = 1;
    // Colour (200,100,50) and width 6 pass through. The points (101,51) and (10,10) become (50,25)
    // and (5,5), 101/2 being 50.
    send_board_line(0, 200, 100, 50, 101, 51, 10, 10, 6, 1);
    // -7/2 gives -3, 9/2 gives 4, and width 4 is kept.
    send_board_point(0, 1, 1, 1, -7, 9, 4);
    board_action line = action_of(next_sent().body);
    EXPECT_EQ(line.data, (std::array<int32_t, 9> { 50, 25, 5, 5, 6, 200, 100, 50, 0 }));
    board_action point = action_of(next_sent().body);
    EXPECT_EQ(point.data[0], -3);  // toward zero
    EXPECT_EQ(point.data[1], 4);
    EXPECT_EQ(point.data[2], 4);
}

TEST_F(BoardMessages, AppendingReceiverPostsNewCountAndRecords)
{
    std::string path = home.root() + "/r.mrd";
    // A fresh record file is 60 bytes, the size later tests compare against.
    ASSERT_EQ(recorder().start(path), 0);
    board_action a;
    a.kind = ACTION_RECT;
    a.set_gesture_end(1);
    // Each delivery appends one action to page 6 and posts the page's new visible count to the
    // board view.
    deliver(MSG_BOARD_RECT, 6, std::string(reinterpret_cast<const char*>(&a), sizeof a));
    // The body's action says ACTION_RECT, but it came as a text message.
    deliver(MSG_BOARD_TEXT, 6, std::string(reinterpret_cast<const char*>(&a), sizeof a) + "hi");
    recorder().stop();
    ASSERT_EQ(board_view.got.size(), 2u);
    EXPECT_EQ(board_view.got[1].msg, WM_MY_MSG_BOARD_ACTIONS_ADDED);
    EXPECT_EQ(board_view.got[1].wparam, 6u);
    EXPECT_EQ(board_view.got[1].lparam, 2);
    EXPECT_EQ(board_action_at(6, 1)->kind, ACTION_TEXT);  // a text message always adds a text
    EXPECT_EQ(board_action_text(*board_action_at(6, 1)), "hi");
    std::string file = read_file(path);
    // 60 bytes of file start, then one record per action; the text's record is 2 bytes longer for
    // "hi".
    EXPECT_EQ(file.size(), 60u + (18 + 24 + 52) + (18 + 24 + 52 + 2));
}

TEST_F(BoardMessages, UndoRedoAndClearAreRecordedOnceByTheReceiver)
{
    std::string path = home.root() + "/ops.mrd";
    ASSERT_EQ(recorder().start(path), 0);
    send_board_line(0, 1, 1, 1, 0, 0, 1, 1, 1, 1);
    send_board_undo(0);
    send_board_redo(0);
    send_board_clear(0);
    std::vector<SentMessage> sent;
    for (int i = 0; i < 4; ++i)
        sent.push_back(next_sent());
    // Only what comes back from the relay gets recorded, so sending leaves the file at its start
    // size.
    EXPECT_EQ(read_file(path).size(), 60u);  // builders record nothing
    for (const SentMessage& m : sent)
        deliver(m);
    send_board_undo(0);  // nothing to undo after the clear: relayed, not recorded
    deliver(next_sent());
    recorder().stop();
    // One action record (18 + 24 + 52) for the line. Three 66-byte records for undo, redo and
    // clear: the final undo, with nothing left to undo, adds none.
    EXPECT_EQ(read_file(path).size(), 60u + (18 + 24 + 52) + 3 * (18 + 24 + 24));
}

// The seven-byte index field allows 999999; a server that sends it first
// must not make every page hold a million actions before any has arrived.
TEST_F(BoardMessages, ReloadIndexFarAheadTakesMemoryOnlyForTheActionsThatArrive)
{
    size_t allocated = 0;
    // Counts every action element the model asks for. nothrow new makes a failed allocation a null
    // pointer, not an exception.
    set_board_action_allocator([&](size_t count) {
        allocated += count;
        return std::unique_ptr<board_action[]>(new (std::nothrow) board_action[count]);
    });
    board_action a;
    a.kind = ACTION_LINE;
    a.set_gesture_end(1);
    a.data = { 1, 2, 3, 4, 1, 0, 0, 0, 0 };
    std::string action_bytes(reinterpret_cast<const char*>(&a), sizeof a);
    // The index field is seven characters, "999999:" included. Each page gets one action at its
    // last possible index.
    for (int b = 0; b < board_count; ++b)
        deliver(MSG_BOARD_SET_ACTION, b, "999999:" + action_bytes);
    for (const board_record& r : g_board) {
        // The count is index + 1: 999999 gives 1000000 visible, and redo limit the same.
        EXPECT_EQ(r.visible_count, 1000000);
        EXPECT_EQ(r.redo_limit, 1000000);
    }
    // At most one block per page was allocated, not room for a million actions each.
    EXPECT_LE(allocated, static_cast<size_t>(board_count * board_action_step));
    // The stream that follows fills the page from the start, a block at a time.
    for (int i = 0; i < 3; ++i)
        deliver(MSG_BOARD_SET_ACTION, 3, std::to_string(i) + ":" + std::string(6 - std::to_string(i).size(), ' ') + action_bytes);
    // Indices 0..2 on page 3 need one more block at most. The filler pads each number so the field
    // stays seven characters.
    EXPECT_LE(allocated, static_cast<size_t>((board_count + 1) * board_action_step));
    {
        // Actions are read by pointer into page storage, so the lock is held while they are
        // checked.
        std::lock_guard<std::mutex> guard(board_actions_lock());
        ASSERT_NE(board_action_at(3, 999999), nullptr);
        EXPECT_EQ(*board_action_at(3, 999999), a);
        EXPECT_EQ(*board_action_at(3, 2), a);
        EXPECT_EQ(board_action_at(3, 500000), nullptr);  // nothing arrived there
        EXPECT_EQ(board_action_at(3, 1000000), nullptr);
    }
    // Undo walks back over the holes to the gesture that ends at index 2.
    deliver(MSG_BOARD_UNDO, 3, "");
    // Undo went from 1000000 visible down to 3, keeping indices 0..2.
    EXPECT_EQ(g_board[3].visible_count, 3);
    // A null allocator puts back the default for the following tests.
    set_board_action_allocator(nullptr);
}

TEST_F(BoardMessages, ReloadStreamGrowsThePageAndFillsPoolsByIndex)
{
    board_action a;
    a.kind = ACTION_TEXT;
    a.set_gesture_end(1);
    a.text_pool() = board_pool_short;
    a.text_entry() = 7;
    a.text_address() = 0x1234;  // an address of the sender means nothing here
    // Action index 2500 on page 4, with its text in short pool entry 7.
    std::string body = "2500:  " + std::string(reinterpret_cast<const char*>(&a), sizeof a);
    deliver(MSG_BOARD_SET_ACTION, 4, body);
    // Count 2501 is index + 1. Capacity is rounded up to 3000, not grown to the bare 2501.
    EXPECT_EQ(g_board[4].visible_count, 2501);
    EXPECT_EQ(g_board[4].redo_limit, 2501);
    EXPECT_EQ(g_board[4].capacity, 3000);
    // The sender's text address is zeroed on arrival.
    EXPECT_EQ(board_action_at(4, 2500)->text_address(), 0);
    deliver(MSG_BOARD_SET_ACTION, 4, "3:     " + std::string(reinterpret_cast<const char*>(&a), sizeof a));
    // Filling a lower index leaves the count alone.
    EXPECT_EQ(g_board[4].visible_count, 2501);
    EXPECT_EQ(board_action_at(4, 3)->kind, ACTION_TEXT);

    // Pool bodies use a five-character index field. Entry 7 is the one the action at 2500 points
    // to, so its text reads through.
    deliver(MSG_BOARD_SHORT_STR, 4, "7:   short text");
    EXPECT_EQ(board_action_text(*board_action_at(4, 2500)), "short text");
    // Pools are shared, so page 0 is used as the address. 5000 characters are cut to 3999 plus a
    // terminator in long entry 39.
    deliver(MSG_BOARD_LONG_STR, 0, "39:  " + std::string(5000, 'q'));
    EXPECT_EQ(g_board_long_str[39].length, 3999u);
    EXPECT_EQ(g_board_long_str[39].text[3999], '\0');
    deliver(MSG_BOARD_SHORT_STR, 0, "1:   " + std::string(600, 's'));
    // The short pool holds at most 399 characters.
    EXPECT_EQ(g_board_short_str[1].length, 399u);

    board_logfont f {};
    f[5] = 77;
    // Entry 49 is the last one accepted; 50 is rejected in the bad-body test.
    deliver(MSG_BOARD_FONT, 0, "49:  " + std::string(reinterpret_cast<const char*>(f.data()), f.size()));
    EXPECT_EQ(g_board_font[49].used, 1u);
    EXPECT_EQ(g_board_font[49].logfont, f);
    EXPECT_TRUE(board_view.got.empty());  // the stream is not announced as new actions
}

// A user who has not answered yet: every shown box waits for a release;
// posted ones are only noted.
class UnansweredBoxes : public MessageBoxPresenter {
public:
    // Installs itself for as long as it lives, in place of the fixture's scripted boxes.
    UnansweredBoxes() { set_message_box_presenter(this); }
    // Releases any thread blocked in show before uninstalling, so nothing stays waiting once the
    // test ends.
    ~UnansweredBoxes() override
    {
        answer_all();
        set_message_box_presenter(nullptr);
    }
    // Blocks until answer_all, as a box the user has not closed would.
    int show(MessageBoxKind, int, const std::string&) override
    {
        std::unique_lock<std::mutex> hold(lock_);
        answered_.wait(hold, [&] { return answering_; });
        return IDOK;
    }
    // Returns at once and only notes the text.
    void post(MessageBoxKind, int, const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(lock_);
        posted_.push_back(text);
    }
    void answer_all()
    {
        std::lock_guard<std::mutex> hold(lock_);
        answering_ = true;
        answered_.notify_all();
    }
    std::vector<std::string> posted()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return posted_;
    }

private:
    // Guards answering_ and posted_, used from both the test thread and the delivering thread.
    std::mutex lock_;
    std::condition_variable answered_;
    bool answering_ = false;
    std::vector<std::string> posted_;
};

// One member sending text after text once the long pool is full must not
// stop the receive thread on a box per text: the box is posted, once a page.
TEST_F(BoardMessages, FullTextPoolIsToldOncePerPageWithoutStoppingTheReceiveThread)
{
    // 500 characters go to the long pool, and board_long_str_count of them on page 0 fill it.
    for (int i = 0; i < board_long_str_count; ++i)
        deliver(MSG_BOARD_TEXT, 0, text_body(10, 10, std::string(500, 'l')));
    ASSERT_EQ(board_find_free_long_str(), -1);
    UnansweredBoxes user;
    // Runs on another thread in place of the receive thread. Pages 2, 2, 5, 2, 5 mean five failed
    // texts on two pages.
    std::future<void> receiving = std::async(std::launch::async, [this] {
        for (int board : { 2, 2, 5, 2, 5 })
            deliver(MSG_BOARD_TEXT, board, text_body(10, 10, std::string(500, 'm')));
    });
    // Waits up to five seconds, then answers anyway, so a thread blocked in show can finish before
    // receiving.wait.
    bool returned = receiving.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    user.answer_all();
    receiving.wait();
    EXPECT_TRUE(returned) << "the receive thread waited for the user";
    // Two posts, one for page 2 and one for page 5, not one per text.
    EXPECT_EQ(user.posted(), (std::vector<std::string> { "Long str used up.", "Long str used up." }));
    // A text that finds no pool entry is not added.
    EXPECT_EQ(g_board[2].visible_count, 0);
    EXPECT_EQ(g_board[5].visible_count, 0);
}

TEST_F(BoardMessages, BadBodiesAreDroppedAndLogged)
{
    std::string before = board_model_snapshot();
    // 44 zero bytes: an action of the right size that is neither a valid kind nor a text.
    std::string action(44, '\0');
    struct Case { int number; int board; std::string body; const char* log_part; };
    // Each case breaks one rule. 43 bytes is one short of an action. Page 10 is past the 10 pages,
    // and -1 is below them. A set-action body needs the seven-character index field before its 44
    // bytes. The last pool and font indices are 39, 49 and 399. "1:   " plus 59 bytes is 64, one
    // short of a font body.
    const Case cases[] = {
        { MSG_BOARD_LINE, 0, std::string(43, 'x'), "board_add_line_from_server: body of 43 bytes" },
        { MSG_BOARD_POINT, 0, "", "board_add_point_from_server: body of 0 bytes" },
        { MSG_BOARD_RECT, 10, action, "board_add_general_from_server: board_num:10" },
        { MSG_BOARD_SHAPE, -1, action, "board_add_general_from_server: board_num:-1" },
        { MSG_BOARD_TEXT, 0, action, "board_add_text_from_server: empty text" },
        { MSG_BOARD_FONT_UPLOAD, 0, std::string(59, 'f'), "board_font_upload_from_server: body of 59" },
        { MSG_BOARD_POINTER, 0, "abc", "board_set_pointer_from_server: bad body" },
        { MSG_BOARD_SET_ACTION, 0, "1:" + std::string(44, 'a'), "board_set_action_from_server: board_num:0, len:46" },
        { MSG_BOARD_SET_ACTION, 0, "-5:    " + action, "board_set_action_from_server: bad index" },
        { MSG_BOARD_SET_ACTION, 0, "xx:    " + action, "board_set_action_from_server: bad index" },
        { MSG_BOARD_SHORT_STR, 0, "500: text", "board_set_short_str_from_server: index out of range" },
        { MSG_BOARD_SHORT_STR, 0, "1:", "board_set_short_str_from_server: body of 2 bytes" },
        { MSG_BOARD_LONG_STR, 0, "40:  text", "board_set_long_str_from_server: index out of range" },
        { MSG_BOARD_LONG_STR, 0, "-1:  text", "board_set_long_str_from_server: index out of range" },
        { MSG_BOARD_FONT, 0, "50:  " + std::string(60, 'f'), "board_set_font_from_server: index out of range" },
        { MSG_BOARD_FONT, 0, "-1:  " + std::string(60, 'f'), "board_set_font_from_server: index out of range" },
        { MSG_BOARD_FONT, 0, "1:   " + std::string(59, 'f'), "board_set_font_from_server: body of 64 bytes" },
        { MSG_BMP_POS, 0, "  10:   1:   1", "bmp_set_pos_from_server: board_num:0, bmp_index:10" },
        { MSG_BMP_POS, 0, "   1:   1", "bmp_set_pos_from_server: bad body" },
        { MSG_BMP_Z_ORDER, 12, "   1:       1", "bmp_set_z_order_from_server: board_num:12" },
        { MSG_BMP_DELETE, 0, "  -1", "bmp_delete_from_server: board_num:0, bmp_index:-1" },
        { MSG_BMP_DELETE, 0, "", "bmp_delete_from_server: bad body" },
    };
    // Cases run in one model, and each must leave its own log line.
    for (const Case& c : cases) {
        deliver(c.number, c.board, c.body);
        bool found = false;
        for (const std::string& line : log.lines())
            found = found || line.find(c.log_part) != std::string::npos;
        EXPECT_TRUE(found) << c.log_part;
    }
    // None of them changed the model or posted anything to the board view.
    EXPECT_EQ(board_model_snapshot(), before);
    EXPECT_TRUE(board_view.got.empty());
}

TEST_F(BoardMessages, BitmapMessagesChangeOnlyTheirField)
{
    // Slot 3 of page 2 is filled by hand, so each message's effect can be told apart.
    bmp_slot& s = g_board[2].bitmaps[3];
    s.used = 1;
    s.x = 11;
    s.y = 12;
    s.width = 100;
    copy_to_field(s.path, "/tmp/p.bmp");
    // The eight-character z field takes a negative value; position stays.
    deliver(MSG_BMP_Z_ORDER, 2, "   3:      -4");
    EXPECT_EQ(s.z_order, -4);
    EXPECT_EQ(s.x, 11);
    EXPECT_EQ(s.y, 12);
    // Position fields take a sign inside their four characters; width stays.
    deliver(MSG_BMP_POS, 2, "   3:-100: 250");
    EXPECT_EQ(s.x, -100);
    EXPECT_EQ(s.y, 250);
    EXPECT_EQ(s.width, 100);
    // Delete empties the slot: used, path and position are cleared.
    deliver(MSG_BMP_DELETE, 2, "   3");
    EXPECT_EQ(s.used, 0u);
    EXPECT_EQ(s.path[0], '\0');
    EXPECT_EQ(s.x, 0);
}

TEST_F(BoardMessages, PointerLockAndUnlockSetThePage)
{
    int invalidated = 0;
    // Counts window repaints across the five messages.
    board_window_hooks().invalidate_board_windows = [&](int) { ++invalidated; };
    deliver(MSG_BOARD_POINTER, 5, " 300: 400");
    EXPECT_EQ(g_board[5].pointer_x, 300);
    EXPECT_EQ(g_board[5].pointer_y, 400);
    g_board[5].tool = 22;
    // Locking also puts the page's tool back to 0.
    deliver(MSG_BOARD_LOCK, 5, "");
    EXPECT_EQ(g_board[5].lock_flag, 1);
    EXPECT_EQ(g_board[5].tool, 0);
    deliver(MSG_BOARD_UNLOCK, 5, "");
    EXPECT_EQ(g_board[5].lock_flag, 0);
    // Show and hide act on g_current_board, not on the head's page, which is 0 here.
    g_current_board = 5;
    deliver(MSG_SHOW_POINTER, 0, "");
    EXPECT_EQ(g_board[5].show_pointer, 1);
    deliver(MSG_HIDE_POINTER, 0, "");
    EXPECT_EQ(g_board[5].show_pointer, 0);
    // Three of the five messages led to a repaint.
    EXPECT_EQ(invalidated, 3);
    // Empty hooks again for the following tests.
    board_window_hooks() = BoardWindowHooks {};
}

TEST_F(BoardMessages, VerifyListIsCheckedAgainstVisibleCounts)
{
    g_board[0].visible_count = 3;
    g_board[1].visible_count = 5;
    struct Case { const char* list; int len; BoardVerifyStatus want; std::vector<int> pages; };
    // The list gives each page's count as a four-character field and a colon, matched against
    // visible counts 3, 5, 0, .... "   3:   0:" differs only on page 1. A negative or non-numeric
    // field is a data error, a length of -1 means ended, and an empty list is consistent.
    const Case cases[] = {
        { "   3:   0:", 10, BoardVerifyStatus::differs, { 1 } },
        { "   3:   5:", 10, BoardVerifyStatus::consistent, {} },
        { "   3:  -5:", 10, BoardVerifyStatus::data_error, {} },
        { "   3:x", 6, BoardVerifyStatus::data_error, {} },
        { "   3:   5:", -1, BoardVerifyStatus::ended, {} },
        { "   0:   0:   0:", 15, BoardVerifyStatus::differs, { 0, 1 } },
        { "", 0, BoardVerifyStatus::consistent, {} },
    };
    for (const Case& c : cases) {
        BoardVerifyResult r = board_verify_check(c.list, c.len);
        EXPECT_EQ(r.status, c.want) << c.list;
        EXPECT_EQ(r.differing_pages, c.pages) << c.list;
    }
    // Only the first 50 characters count: page 10 is never read.
    std::string long_list;
    // Twelve fields plus "zzz". Only the first 50 characters, ten fields, are read, and those
    // match pages 0..9.
    for (int i = 0; i < 12; ++i)
        long_list += i == 0 ? "   3:" : i == 1 ? "   5:" : "   0:";
    long_list += "zzz";
    EXPECT_EQ(board_verify_check(long_list.c_str(), static_cast<int>(long_list.size())).status,
              BoardVerifyStatus::consistent);
}

TEST_F(BoardMessages, VerifyRunAsksAndReloadsOnlyDifferingPages)
{
    g_board[0].visible_count = 3;
    g_board[1].visible_count = 5;
    // The receive side checks nothing itself: it posts the list and its length, 10, to the board
    // view.
    deliver(MSG_BOARD_VERIFY, 0, "   3:   0:");
    ASSERT_EQ(board_view.got.size(), 1u);
    EXPECT_EQ(board_view.got[0].msg, WM_MY_MSG_BOARD_VERIFY);
    EXPECT_EQ(board_view.got[0].lparam, 10);
    const std::string list = board_view.got[0].body;

    boxes.answer_with(MessageBoxButton::yes);
    // Yes asks for a reload of each differing page, here page 1 only.
    board_verify_run(list.c_str(), static_cast<int>(list.size()));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].substr(0, 48), "Your white board is not consistent with server's");
    send_board_pointer(0, 1, 1);  // a marker after whatever the check sent
    SentMessage reload = next_sent();
    EXPECT_EQ(reload.head.number, MSG_BOARD_RELOAD);
    EXPECT_EQ(reload.head.address, 1);
    // The marker comes right after the one reload, so nothing else was sent.
    EXPECT_EQ(next_sent().head.number, MSG_BOARD_POINTER);

    boxes.clear();
    boxes.answer_with(MessageBoxButton::no);
    // No sends nothing, so the marker is the next message.
    board_verify_run(list.c_str(), static_cast<int>(list.size()));
    send_board_pointer(0, 1, 1);
    EXPECT_EQ(next_sent().head.number, MSG_BOARD_POINTER);

    boxes.clear();
    // A list that does not parse shows the data-error box.
    board_verify_run("1;", 2);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "board verify data error.");
}

TEST_F(BoardMessages, BoardNavigationFollowsThePresenter)
{
    std::string path = home.root() + "/nav.mrd";
    ASSERT_EQ(recorder().start(path), 0);
    // Three pages, so page 10 in the next select does not exist.
    g_board_count = 3;
    deliver(MSG_BOARD_SELECT, 10, "  10:  20");
    // Board sync reads 0 afterwards. The page, the count and the record file are unchanged.
    EXPECT_EQ(g_board_sync.load(), 0);
    EXPECT_EQ(g_current_board.load(), 0);
    EXPECT_EQ(g_board_count.load(), 3);
    EXPECT_EQ(read_file(path).size(), 60u);

    int kept = -1;
    // Called with the page being left, 0, before the switch.
    board_window_hooks().keep_view_position = [&](int board) { kept = board; };
    // The body gives the new page's scroll position (10, 20).
    deliver(MSG_BOARD_SELECT, 2, "  10:  20");
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(g_current_board.load(), 2);
    EXPECT_EQ(g_board[2].scroll_x, 10);
    EXPECT_EQ(g_board[2].scroll_y, 20);
    EXPECT_EQ(g_board_count.load(), 3);
    // A page the presenter added and this member has not is added here.
    deliver(MSG_BOARD_SELECT, 6, "   0:   0");
    EXPECT_EQ(g_current_board.load(), 6);
    EXPECT_EQ(g_board_count.load(), 7);
    deliver(MSG_BOARD_SELECT, 2, "  10:  20");
    board_window_hooks() = BoardWindowHooks {};

    set_board_sync(1);
    // A page number from the server also turns board sync off here.
    deliver(MSG_BOARD_NUMBER, 1, "");
    EXPECT_EQ(g_board_sync.load(), 0);
    // Zoom is passed on to the main frame for page 2. Page 11 is out of range, so its zoom-out
    // posts nothing.
    deliver(MSG_BOARD_ZOOM_IN, 2, "");
    deliver(MSG_BOARD_ZOOM_OUT, 11, "");
    deliver(MSG_BOARD_NOTICE, 0, "3");
    deliver(MSG_BOARD_VIEW, 0, "1");
    deliver(MSG_BOARD_VIEW, 0, "7"); // no such view: recorded, not followed
    // Only zoom on and view 1 reach the main frame, and only the notice reaches the left tab.
    ASSERT_EQ(main_frame.got.size(), 2u);
    EXPECT_EQ(main_frame.got[0].msg, WM_MY_MSG_BOARD_ZOOM_ON);
    EXPECT_EQ(main_frame.got[0].wparam, 2u);
    EXPECT_EQ(main_frame.got[1].msg, WM_MY_MSG_UPPER_VIEW);
    EXPECT_EQ(main_frame.got[1].wparam, 1u);
    ASSERT_EQ(left_tab.got.size(), 1u);
    EXPECT_EQ(left_tab.got[0].msg, WM_MY_MSG_BOARD_NOTICE);
    EXPECT_EQ(left_tab.got[0].wparam, 3u);
    recorder().stop();
    // Three selects, zoom on, left tab, two upper views: seven interface events.
    EXPECT_EQ(read_file(path).size(), 60u + 7 * (18 + 24 + 24));
}

TEST_F(BoardMessages, NavigationBuildersSendOnlyAsPresenterWithSync)
{
    g_current_board = 4;
    g_board_count = 5;
    // Not the presenter yet, so nothing is sent.
    EXPECT_EQ(send_board_number(), -1);
    g_is_presenter = 1;
    set_board_sync(0);
    // The presenter without board sync sends nothing either.
    EXPECT_EQ(send_board_select(1, 2), -1);
    set_board_sync(1);
    EXPECT_EQ(send_board_number(), 0);
    EXPECT_EQ(send_board_select(30, 40), 0);
    SentMessage number = next_sent();
    EXPECT_EQ(number.head.number, MSG_BOARD_NUMBER);
    // The page number goes in the head's address, here current page 4.
    EXPECT_EQ(number.head.address, 4);
    SentMessage select = next_sent();
    EXPECT_EQ(select.head.number, MSG_BOARD_SELECT);
    // The scroll arguments are written as two four-character fields.
    EXPECT_EQ(select.body, "  30:  40");
}

TEST_F(BoardMessages, PageSelectorChangesTheLocalPageAndTellsTheRoomOnlyAsPresenterWithSync)
{
    g_board_count = 1;
    g_current_board = 0;
    // Each step presses one button and then checks its result, the chosen page, the page count and
    // which buttons are enabled.
    struct Step { int (*press)(); int result; int page; int count; bool can_previous; bool can_next; bool can_add; };
    const Step steps[] = {
        { board_page_previous, -1, 0, 1, false, false, true },
        { board_page_next, -1, 0, 1, false, false, true },
        { board_page_new, 0, 1, 2, true, false, true },
        { board_page_new, 0, 2, 3, true, false, true },
        { board_page_previous, 0, 1, 3, true, true, true },
        { board_page_next, 0, 2, 3, true, false, true },
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.press(), s.result);
        BoardPageChoice c = board_page_choice();
        EXPECT_EQ(c.page, s.page);
        EXPECT_EQ(c.count, s.count);
        EXPECT_EQ(c.can_previous, s.can_previous);
        EXPECT_EQ(c.can_next, s.can_next);
        EXPECT_EQ(c.can_add, s.can_add);
        EXPECT_EQ(g_current_board.load(), s.page);
    }
    // Up to ten pages.
    while (board_page_new() == 0) {
    }
    // It stops at ten pages, leaving page 9 current.
    EXPECT_EQ(g_board_count.load(), 10);
    EXPECT_EQ(g_current_board.load(), 9);
    EXPECT_FALSE(board_page_choice().can_add);
    // Page 10 does not exist with ten pages.
    EXPECT_EQ(board_go_to_page(10), -1);

    // Not the presenter, or without board sync: nothing went out (the undo
    // after them is the first message the server sees).
    g_is_presenter = 1;
    set_board_sync(0);
    board_go_to_page(4);
    send_board_undo(4);
    EXPECT_EQ(next_sent().head.number, MSG_BOARD_UNDO);

    // The presenter with board sync: 410 and 411 with the page's scroll position.
    set_board_sync(1);
    g_board[3].scroll_x = 120;
    g_board[3].scroll_y = 45;
    int invalidated = -1;
    board_window_hooks().invalidate_board_windows = [&](int board) { invalidated = board; };
    // From page 4 back to page 3.
    ASSERT_EQ(board_page_previous(), 0);
    SentMessage number = next_sent();
    EXPECT_EQ(number.head.number, MSG_BOARD_NUMBER);
    EXPECT_EQ(number.head.address, 3);
    SentMessage select = next_sent();
    EXPECT_EQ(select.head.number, MSG_BOARD_SELECT);
    EXPECT_EQ(select.head.address, 3);
    // The select body is page 3's scroll position (120, 45).
    EXPECT_EQ(select.body, " 120:  45");
    // The windows repaint the page they now show.
    EXPECT_EQ(invalidated, 3);
    board_window_hooks() = BoardWindowHooks {};
    g_current_board = 0;
}

TEST_F(BoardMessages, PushMessagesAreHeldWhileARecordPlays)
{
    g_current_board = 2;
    g_board_count = 5;
    g_is_presenter = 1;
    set_board_sync(1);
    // Set while a meeting record plays: select, zoom, view and full-screen sends are held back.
    g_play_on = 1;
    send_board_select(5, 6);
    send_board_zoom(2, 1);
    send_cmd_data_to_all(MSG_BOARD_VIEW, "   3");
    send_cmd_to_all(MSG_FULL_SCREEN_VIEW);
    g_play_on = 0;
    // Sent after playing stops, this must be the first message on the socket.
    send_board_select(7, 8);
    SentMessage first = next_sent();
    EXPECT_EQ(first.head.number, MSG_BOARD_SELECT);
    EXPECT_EQ(first.body, "   7:   8");
    // Each held message is logged by its number.
    EXPECT_TRUE(log.contains("message 411 not sent while a meeting record plays.\n"));
    EXPECT_TRUE(log.contains("message 416 not sent while a meeting record plays.\n"));
}

TEST_F(BoardMessages, HandlersAreInTheMainDispatch)
{
    // Registers every board message number with the main connection's receive dispatch.
    install_board_handlers();
    for (int number : board_message_numbers())
        EXPECT_TRUE(has_receive_handler(ReceiveConnection::main, number)) << number;
    board_action a;
    a.kind = ACTION_LINE;
    a.set_gesture_end(1);
    // Delivery through the dispatch reaches the same handler: a line to page 3 adds one action.
    EXPECT_TRUE(dispatch_received_message(ReceiveConnection::main, MSG_BOARD_LINE, reinterpret_cast<const char*>(&a),
                                          sizeof a, 3));
    EXPECT_EQ(g_board[3].visible_count, 1);
    // Clears the handlers so other tests start with an empty dispatch.
    reset_receive_handlers();
}

} // namespace

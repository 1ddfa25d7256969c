// The four receive threads against the real tamblo-server, and the main
// thread against a scripted server on loopback for what a real server
// never sends.

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "sharing/sharing_messages.h"
#include "core/window_messages.h"
#include "core/wire_builders.h"
#include "core/wire_head.h"
#include "tests/core/loopback.h"
#include "tests/support/headless_peer.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs each of the four receive threads (main, voice, app share and file) as an async future in a
// fixture that routes message boxes to a scripted presenter, captures the log and resets handlers
// and login globals around every test. The first tests start a server process and judge the
// threads by that server's log. The ScriptedServer fixture instead points the main thread at a
// loopback listener. It reads what the client sends through read_message and writes hand-built
// scrambled traffic back. The return value tells how each thread ended: 0 after a local close, -1
// when the server goes away and 999 when no connection was made.
Cwf_socket* const all_sockets[] = { &g_main_sock, &g_share_app_sock, &g_voice_sock, &g_file_sock };

// Counts overlapping matches, because each search restarts one byte past the last hit: "aaa" holds
// "aa" twice. An empty part matches at every position, so it counts text.size() + 1.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class ReceiveThreads : public ::testing::Test {
protected:
    // The globals are set to values the threads must change, so a test can see the change: the id
    // starts at -1 and the connected flag at 1. The host is loopback so that every connection
    // stays local.
    void SetUp() override
    {
        set_message_box_presenter(&boxes_);
        reset_receive_handlers();
        // The id arrives in the server's 80; the login messages' handler stores it.
        set_main_handler(MSG_HELLO_MAIN, do_customer_id_from_server);
        g_my_customer_id = -1;
        g_auto_login = 0;
        g_connected_to_server = 1;
        g_main_connection_lost = 0;
        g_server_host.set("127.0.0.1");
    }
    // Closing every socket first lets threads blocked in a receive return, so the waits below can
    // end. Handlers and the presenter are reset only after that, so no thread that is still
    // running uses them.
    void TearDown() override
    {
        for (Cwf_socket* socket : all_sockets)
            socket->close_socket();
        for (auto& thread : threads_)
            thread.wait();
        reset_receive_handlers();
        set_message_box_presenter(nullptr);
        g_my_customer_id = -1;
    }

    // launch::async forces a real thread. The future is shared so that the test can get() its
    // result while threads_ still holds a copy for TearDown to wait on.
    std::shared_future<int> start(int (*thread)())
    {
        threads_.push_back(std::async(std::launch::async, thread).share());
        return threads_.back();
    }

    // Only waits, so a later get() still returns the thread's result. It is false if the thread
    // has not ended within the limit, five seconds by default.
    static bool ends_within(const std::shared_future<int>& thread, std::chrono::milliseconds wait = 5s)
    {
        return thread.wait_for(wait) == std::future_status::ready;
    }

    TempHome home_;
    ScriptedMessageBoxes boxes_;
    LogCapture log_;
    std::vector<std::shared_future<int>> threads_;
};

// With one client, the server assigns id 1000, and the test looks for that number in its log
// lines. The wait is for the last answer in the list.
TEST_F(ReceiveThreads, FourConnectionsIdentifyAnswerEachQueryOnceAndEndWithZeroWhenClosed)
{
    ServerProcess server;
    g_server_port = server.port();
    auto main = start(g_recv_thread);
    auto voice = start(g_voice_thread);
    auto app = start(g_share_app_thread);
    auto file = start(g_file_thread);

    ASSERT_TRUE(server.wait_for_log("client 1000: voice connection"));
    ASSERT_TRUE(server.wait_for_log("client 1000: app connection"));
    ASSERT_TRUE(server.wait_for_log("client 1000: file connection"));
    ASSERT_TRUE(server.wait_for_log("client 1000: identity 127.0.0.1"));
    EXPECT_EQ(g_my_customer_id, 1000);
    EXPECT_EQ(g_main_sock.name.get(), "main_sock");
    EXPECT_EQ(g_share_app_sock.name.get(), "app sock");
    EXPECT_EQ(g_voice_sock.name.get(), "voice sock");
    EXPECT_EQ(g_file_sock.name.get(), "file sock");
    ASSERT_TRUE(server.wait_for_log("client 1000: answer 646"));
    // Gives any duplicate answer time to reach the log before each answer is counted exactly once.
    std::this_thread::sleep_for(50ms);
    for (const char* answer : { "answer 622", "answer 628", "answer 636", "answer 646" })
        EXPECT_EQ(occurrences(server.log_text(), answer), 1u) << answer;

    // Main last: losing it makes the server close the other three itself.
    for (Cwf_socket* socket : { &g_file_sock, &g_voice_sock, &g_share_app_sock, &g_main_sock })
        socket->close_socket();
    // Every thread must end with 0, the result for a connection closed on this side rather than
    // lost.
    for (auto* thread : { &main, &voice, &app, &file }) {
        ASSERT_TRUE(ends_within(*thread));
        EXPECT_EQ(thread->get(), 0);
    }
    // A local close must not be reported as a failed receive.
    EXPECT_FALSE(log_.contains("g_recv_thread receive first 20 byte failed.\n"));
}

// The voice and file threads connect at once, but they send their identification only after the
// main thread has stored the id.
TEST_F(ReceiveThreads, OtherConnectionsWaitForTheIdBeforeIdentifying)
{
    ServerProcess server;
    g_server_port = server.port();
    auto voice = start(g_voice_thread);
    auto file = start(g_file_thread);
    // For 200 ms after the server sees the connection, no voice connection or identification may
    // appear in its log. Only once the main thread starts do both connections identify.
    ASSERT_TRUE(server.wait_for_log("connection from 127.0.0.1"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.log_text().find("voice connection"), std::string::npos);
    EXPECT_EQ(server.log_text().find("identification"), std::string::npos);

    start(g_recv_thread);
    EXPECT_TRUE(server.wait_for_log("client 1000: voice connection"));
    EXPECT_TRUE(server.wait_for_log("client 1000: file connection"));
}

// Stopping the server makes every thread end with -1 and write its own exit line. Each socket's
// m_sock is left at 0 afterwards.
TEST_F(ReceiveThreads, ServerGoingAwayEndsEachThreadWithMinusOneAndItsLine)
{
    ServerProcess server;
    g_server_port = server.port();
    auto main = start(g_recv_thread);
    auto voice = start(g_voice_thread);
    auto app = start(g_share_app_thread);
    auto file = start(g_file_thread);
    ASSERT_TRUE(server.wait_for_log("client 1000: file connection"));
    ASSERT_TRUE(server.wait_for_log("client 1000: app connection"));
    ASSERT_TRUE(server.wait_for_log("client 1000: voice connection"));
    server.stop();
    for (auto* thread : { &main, &voice, &app, &file }) {
        ASSERT_TRUE(ends_within(*thread));
        EXPECT_EQ(thread->get(), -1);
    }
    EXPECT_TRUE(log_.contains("g_recv_thread receive first 20 byte failed.\n"));
    EXPECT_TRUE(log_.contains("g_voice_sock.m_sock recv<0, g_voice_thread exiting.\n"));
    EXPECT_TRUE(log_.contains("g_share_app_sock.m_sock recv<0, g_share_app_thread exiting.\n"));
    EXPECT_TRUE(log_.contains("g_file_sock.m_sock recv<0, g_file_thread exiting!!!!...\n"));
    for (Cwf_socket* socket : all_sockets)
        EXPECT_EQ(socket->m_sock, 0);
}

// The port has no listener. The main thread returns 999, clears g_connected_to_server and shows
// "failed to connect.".
TEST_F(ReceiveThreads, NoServerEndsWith999AndOnlyMainSaysSo)
{
    g_server_port = unused_loopback_port();
    auto main = start(g_recv_thread);
    ASSERT_TRUE(ends_within(main));
    EXPECT_EQ(main.get(), 999);
    EXPECT_EQ(g_connected_to_server, 0);
    auto texts = boxes_.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "failed to connect."), texts.end());

    // The boxes are cleared so that the check below counts only what the three other threads show:
    // they also return 999 but show nothing.
    boxes_.clear();
    for (int (*thread)() : { g_voice_thread, g_share_app_thread, g_file_thread }) {
        auto other = start(thread);
        ASSERT_TRUE(ends_within(other));
        EXPECT_EQ(other.get(), 999);
    }
    EXPECT_TRUE(boxes_.texts().empty());
}

// Remote input both ways between the program's core and a headless peer,
// through the real server: the relay rewrites field 2 to the sender.
class RecordingShareView : public WindowTarget {
public:
    intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam) override
    {
        std::lock_guard lock(lock_);
        // wparam goes through intptr_t before narrowing so that a negative coordinate keeps its
        // sign.
        received_.push_back({ msg, static_cast<int>(static_cast<intptr_t>(wparam)), static_cast<int>(lparam) });
        return 0;
    }
    std::vector<std::array<int, 3>> received()
    {
        std::lock_guard lock(lock_);
        std::vector<std::array<int, 3>> out;
        for (const auto& r : received_)
            out.push_back({ static_cast<int>(r.msg), r.x, r.y });
        return out;
    }

private:
    // One delivered message, with wparam as x and lparam as y.
    struct Entry {
        uint32_t msg;
        int x;
        int y;
    };
    std::mutex lock_;
    std::vector<Entry> received_;
};

// The program logs in as "sharer" and, through auto login, joins Lobby. g_room_number stays below
// 0 until the room-entered handler sets it, which gives at most about five seconds (1000 × 5 ms).
TEST_F(ReceiveThreads, RemoteInputTravelsBetweenTheProgramAndAPeerInTheSameRoom)
{
    ServerProcess server;
    g_server_port = server.port();
    install_sharing_handlers();
    set_main_handler(MSG_ROOM_ENTERED, do_room_entered_from_server);
    g_login_name.set("sharer");
    g_access_code.set("any");
    g_room_name.set("Lobby");
    g_room_password.set("");
    g_room_number = -1;
    g_auto_login = 1;
    RecordingShareView view;
    WindowSlotBinding binding(WindowSlot::share_view, &view);
    start(g_recv_thread);
    for (int i = 0; i < 1000 && g_room_number < 0; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(g_room_number, 0);

    HeadlessPeer viewer("viewer");
    ASSERT_EQ(viewer.connect("127.0.0.1", server.port(), true), 0);
    ASSERT_GT(viewer.join_room("Lobby"), 0);
    // Input reaches the program only while it shares and lets this viewer steer.
    ASSERT_EQ(viewer.send(PeerChannel::main, MSG_REMOTE_APP_LBUTTON_DOWN, g_my_customer_id, "   1:   1"), 0);
    ASSERT_EQ(send_share_app_allow_control(g_my_customer_id), 0);
    ASSERT_EQ(send_share_app_start(g_my_customer_id), 0);
    ASSERT_TRUE(server.wait_for_log("shares an application"));
    // The viewer asks for control and waits for the grant before sending its click.
    ASSERT_EQ(viewer.send(PeerChannel::main, MSG_REQUEST_APP_CONTROL, g_my_customer_id), 0);
    ASSERT_TRUE(viewer.await_number(MSG_APP_CONTROL_ALLOWED));
    ASSERT_EQ(viewer.send(PeerChannel::main, MSG_REMOTE_APP_LBUTTON_DOWN, g_my_customer_id, "  30:  40"), 0);
    // The click at 30, 40 must arrive once, as the window message for a left-button press with x
    // 30 and y 40.
    for (int i = 0; i < 1000 && view.received().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(view.received().size(), 1u);
    EXPECT_EQ(view.received()[0], (std::array<int, 3> { static_cast<int>(WM_MY_MSG_REMOTE_APP_LBUTTON_DOWN), 30, 40 }));

    // The sharer itself steers nothing: its input goes nowhere.
    ASSERT_EQ(send_app_mouse_move(viewer.customer_id(), 7, -8), 0);
    // The server logs the input from the sharer's id, but the viewer receives no mouse move.
    EXPECT_TRUE(server.wait_for_log("remote input 62 from " + std::to_string(g_my_customer_id.load())));
    EXPECT_EQ(viewer.count(MSG_REMOTE_APP_MOUSE_MOVE), 0u);
}

// A scripted server: the test reads what the main thread sends and writes
// what it likes.
class ScriptedServer : public ReceiveThreads {
protected:
    // Runs the base SetUp first, because that SetUp does not touch the port. Then it points the
    // port at this fixture's listener.
    void SetUp() override
    {
        ReceiveThreads::SetUp();
        g_server_port = listener_.port();
    }

    // Starts the main thread and accepts its connection. It returns the peer descriptor, which is
    // negative if no connection was accepted.
    int accept_main()
    {
        main_ = start(g_recv_thread);
        peer_ = listener_.accept_one();
        return peer_;
    }
    // The base TearDown closes the client sockets and waits for the threads before the peer side
    // is closed.
    void TearDown() override
    {
        ReceiveThreads::TearDown();
        if (peer_ >= 0)
            ::close(peer_);
    }

    // One message from the client; the body unscrambled.
    std::pair<WireHead, std::string> read_message(int wait_ms = 5000)
    {
        // If the head is short or does not parse, the returned head keeps -1 in every field and
        // the body is empty. Checks on the message number then fail instead of blocking on a body
        // read.
        std::string head = read_bytes(peer_, wire_head_len, wait_ms);
        WireHead parsed { -1, -1, -1, -1 };
        if (head.size() != wire_head_len || !parse_wire_head(head.data(), parsed))
            return { parsed, {} };
        std::string body = read_bytes(peer_, static_cast<size_t>(parsed.length), wait_ms);
        // Unscrambles the body in place, using the length the head announced.
        scramble_message_body(body.data(), static_cast<int>(body.size()));
        return { parsed, body };
    }

    bool nothing_more(int wait_ms = 200)
    {
        // poll returns 0 only when the wait runs out with nothing to read. Data, a closed peer
        // (end of stream counts as readable) or an error all give false.
        pollfd p { peer_, POLLIN, 0 };
        return ::poll(&p, 1, wait_ms) == 0;
    }

    LoopbackListener listener_;
    int peer_ = -1;
    std::shared_future<int> main_;
};

// Only the first round, with the flag at 0, brings the two extra messages after the hello and the
// identity. The second round shows that the first connection set the flag, so they are not sent
// again.
TEST_F(ScriptedServer, OpensWith80And84ThenTheFirstConnectionNoticesOnce)
{
    g_first_connect_notices_sent = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_GE(accept_main(), 0);
        auto [hello, hello_body] = read_message();
        EXPECT_EQ(hello.number, MSG_HELLO_MAIN);
        EXPECT_EQ(hello.length, 0);
        auto [identity, identity_body] = read_message();
        EXPECT_EQ(identity.number, MSG_CLIENT_IDENTITY);
        EXPECT_EQ(identity_body, "127.0.0.1");
        if (round == 0) {
            EXPECT_EQ(read_message().first.number, MSG_990);
            EXPECT_EQ(read_message().first.number, MSG_SERVER_VERSION_REQUEST);
        }
        EXPECT_TRUE(nothing_more());
        // Closing on the client side ends the thread with 0 in both rounds.
        g_main_sock.close_socket();
        ASSERT_TRUE(ends_within(main_));
        EXPECT_EQ(main_.get(), 0);
        ::close(peer_);
        peer_ = -1;
    }
}

// The voice hello carries the id right-aligned in six characters: 1001 becomes "  1001", length 6.
// An id of seven digits is not cut: "1234567", length 7. The head's length follows the actual
// body.
TEST_F(ScriptedServer, IdentificationHeadCountsTheIdItCarries)
{
    const struct {
        int id;
        std::string body;
    } cases[] = { { 1001, "  1001" }, { 1234567, "1234567" } };
    for (const auto& c : cases) {
        g_my_customer_id = c.id;
        auto voice = start(g_voice_thread);
        peer_ = listener_.accept_one();
        ASSERT_GE(peer_, 0);
        auto [hello, body] = read_message();
        EXPECT_EQ(hello.number, MSG_HELLO_VOICE) << c.id;
        EXPECT_EQ(hello.length, static_cast<int>(c.body.size())) << c.id;
        EXPECT_EQ(body, c.body) << c.id;
        EXPECT_TRUE(nothing_more()) << c.id << ": nothing behind the body the head announced";
        g_voice_sock.close_socket();
        ASSERT_TRUE(ends_within(voice));
        EXPECT_EQ(voice.get(), 0);
        ::close(peer_);
        peer_ = -1;
    }
}

// The notices flag is 1, so only the hello and the identity come first, and the two reads below
// drop them. The throwing handler gets the chat text, and the query written right behind it must
// still be answered.
TEST_F(ScriptedServer, AHandlerThatThrowsIsLoggedAndTheLoopGoesOn)
{
    g_first_connect_notices_sent = 1;
    set_main_handler(MSG_CHAT_TEXT, [](const char*, int, int) { throw std::runtime_error("handler failed"); });
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();
    ASSERT_TRUE(write_bytes(peer_, scrambled_message(WireHead { 0, 0, MSG_CHAT_TEXT, 2 }, "hi")
                                       + scrambled_message(WireHead { 0, 0, MSG_QUERY_621, 0 }, "")));
    EXPECT_EQ(read_message().first.number, MSG_ANSWER_622);
    // The exception is logged with the message number, and the thread goes on receiving.
    EXPECT_TRUE(log_.contains("exception in g_recv_thread handling message 41\n"));
    EXPECT_EQ(main_.wait_for(0ms), std::future_status::timeout) << "still receiving";
}

// A send that fails (the keep-alive, say) closes the connection before the
// reading thread hears of it: the session is still lost, not closed by the user.
TEST_F(ScriptedServer, ASendThatFailsFirstStillEndsTheSessionAsLost)
{
    // The flag at 1 means exactly two opening messages are read and dropped.
    g_first_connect_notices_sent = 1;
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();
    // Our side of the link can no longer send; reading is untouched.
    ASSERT_EQ(::shutdown(g_main_sock.m_sock, SHUT_WR), 0);
    // The keep-alive send fails on the shut write side. The thread that then reads must still end
    // with -1 and mark the connection lost.
    send_cmd(MSG_KEEP_ALIVE);
    ASSERT_TRUE(ends_within(main_));
    EXPECT_EQ(main_.get(), -1);
    EXPECT_EQ(g_main_connection_lost, 1);
    EXPECT_TRUE(log_.contains("g_recv_thread receive first 20 byte failed.\n"));
}

// With auto login on, the client sends the login as name:code and then the join as room:password,
// and it clears g_auto_login.
TEST_F(ScriptedServer, AutoLoginSendsLoginAndJoinOnce)
{
    g_first_connect_notices_sent = 1;
    g_auto_login = 1;
    g_login_name.set("anna");
    g_access_code.set("secret");
    g_room_name.set("room one");
    g_room_password.set("pw");
    g_login_pending = 0;
    g_join_pending = 0;
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();
    auto [login, login_body] = read_message();
    EXPECT_EQ(login.number, MSG_LOGIN);
    EXPECT_EQ(login_body, "anna:secret");
    auto [join, join_body] = read_message();
    EXPECT_EQ(join.number, MSG_ROOM_JOIN);
    EXPECT_EQ(join_body, "room one:pw");
    EXPECT_EQ(g_auto_login, 0);
    // Pending once the sends have returned.
    const auto until = std::chrono::steady_clock::now() + 10s;
    // The pending flags are set only after the sends return, so they are polled for up to ten
    // seconds.
    while ((g_login_pending != 1 || g_join_pending != 1) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(g_login_pending, 1);
    EXPECT_EQ(g_join_pending, 1);
}

// An empty access code still sends the login, as "anna:". An empty room name means no join
// follows.
TEST_F(ScriptedServer, AutoLoginWithoutAnAccessCodeStillLogsIn)
{
    g_first_connect_notices_sent = 1;
    g_auto_login = 1;
    g_login_name.set("anna");
    g_access_code.clear();
    g_room_name.clear();
    g_login_pending = 0;
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();
    auto [login, login_body] = read_message();
    EXPECT_EQ(login.number, MSG_LOGIN);
    EXPECT_EQ(login_body, "anna:");
    // Pending once the send has returned.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (g_login_pending != 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(g_login_pending, 1);
    // No room stored: no join.
    EXPECT_TRUE(nothing_more());
}

TEST_F(ScriptedServer, MalformedTrafficIsSkippedAndTheStreamStaysInStep)
{
    g_first_connect_notices_sent = 1;
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();

    // A bad head is followed by one discarding read; let it take only its junk.
    ASSERT_TRUE(write_bytes(peer_, "   0;   0:  35:   0:junk after the head"));
    // Lets the one discarding read take only this junk before the next script arrives on the
    // socket.
    std::this_thread::sleep_for(300ms);
    std::string script;
    script += scrambled_message(WireHead { 0, 0, MSG_MODE_CHAIRMAN, 9000 }, std::string(9000, 'x'));  // too long: skipped whole
    script += "   0:   0:  35:  -4:";                                                                // negative: nothing to read
    script += scrambled_message(WireHead { 0, 0, 130, 10 }, "0123456789");                           // in a range, no case
    script += scrambled_message(WireHead { 0, 0, MSG_PRIVATE_VOICE_85, 3 }, "abc");                  // no case at all
    script += scrambled_message(WireHead { 0, 0, MSG_QUERY_621, 0 }, "");
    script += scrambled_message(WireHead { 0, 0, MSG_MODE_CHAIRMAN, 0 }, "");
    // Reset before the script, so a 1 afterwards can only come from the chairman message at the
    // end of the script.
    g_chairman_control_mode = 0;
    ASSERT_TRUE(write_bytes(peer_, script));

    // The query is answered, and the answer has an empty body. The chairman message after it still
    // takes effect, which shows that no skipped or bad message left the stream out of step.
    auto [answer, answer_body] = read_message();
    EXPECT_EQ(answer.number, MSG_ANSWER_622);
    EXPECT_EQ(answer.length, 0);
    EXPECT_TRUE(nothing_more());
    for (int i = 0; i < 200 && g_chairman_control_mode == 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(g_chairman_control_mode, 1);
    EXPECT_TRUE(log_.contains("g_recv_thread command format error at:4.\n"));
    EXPECT_TRUE(log_.contains("content is:   0;   0:  35:   0:.\n"));
    EXPECT_TRUE(log_.contains("g_recv_thread skipped a body of 9000 bytes.\n"));
    EXPECT_TRUE(log_.contains("g_recv_thread skipped a body of -4 bytes.\n"));
    EXPECT_EQ(main_.wait_for(0ms), std::future_status::timeout) << "still connected";
}

TEST_F(ScriptedServer, TextBodiesAreFollowedByAZeroByte)
{
    g_first_connect_notices_sent = 1;
    std::promise<std::string> seen;
    // Called on the receive thread. The promise is set once, so only one chat message may reach
    // this handler. body[len] shows whether a zero byte follows the body.
    set_main_handler(MSG_CHAT_TEXT, [&seen](const char* body, int len, int) {
        seen.set_value(std::string(body, static_cast<size_t>(len)) + (body[len] == '\0' ? "|zero" : "|no zero"));
    });
    ASSERT_GE(accept_main(), 0);
    read_message();
    read_message();
    // A long message first fills the buffer; the short one after must still end in a zero.
    std::string script = scrambled_message(WireHead { 0, 0, MSG_SERVER_TEXT_792, 8172 }, std::string(8172, 'y'))
                       + scrambled_message(WireHead { 0, 0, MSG_CHAT_TEXT, 5 }, "hello");
    ASSERT_TRUE(write_bytes(peer_, script));
    auto got = seen.get_future();
    ASSERT_EQ(got.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(got.get(), "hello|zero");
}

} // namespace

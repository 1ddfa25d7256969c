// The main frame's commands against a real tamblo-server: the client core
// (its main connection, receive thread, handlers) under the real frame with
// the window-message bridge, a headless peer in the same room, and each
// command's enabled and checked look at every step of a session.

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "core/server_notices.h"
#include "dialogs/event_notice.h"
#include "media/record_sound.h"
#include "media/voice_parts.h"
#include "media/voice_state.h"
#include "sharing/share_sharer.h"
#include "sharing/share_state.h"
#include "sharing/ui/share_view.h"
#include "sharing/share_viewer.h"
#include "sharing/sharing_messages.h"
#include "shell/ui/brenmo_view.h"
#include "shell/ui/chairman_password_dlg.h"
#include "shell/ui/command_registry.h"
#include "shell/connect_flow.h"
#include "shell/ui/main_frame.h"
#include "tests/support/headless_peer.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "whiteboard/board_messages.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the Qt event loop in slices of at most 5 ms until done() holds or wait_ms has passed, then
// asks done() once more so the result is the state after the last slice. Called with a predicate
// that is never true, it becomes a plain wait of wait_ms that still delivers queued window
// messages.
bool pump_until(const std::function<bool()>& done, int wait_ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < wait_ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One command's expected look: its cmd id, whether its action should be enabled, and whether it
// should be checked, which is compared only when the action is checkable.
struct Row {
    int id;
    bool enabled;
    bool checked;
};

// The rows every step checks: one or more commands of each rule, and some
// whose feature is not in the program yet (disabled at every step).
struct Expect {
    // Facts a step has reached, all false by default, so {} means not connected. rows_for never
    // derives one fact from another, so a step in a room must also set connected and logged_in.
    bool connected = false;
    bool logged_in = false;
    bool in_room = false;
    bool chairman = false;
    bool presenter = false;
    bool meeting = false;
    bool chairman_mode = false;
};

// Builds the expected table from the facts. For example, with {connected, logged_in}, login is
// disabled because connected && !logged_in is false. Join and logout are enabled. Start Meeting is
// enabled because !in_room makes its chairman clause true.
std::vector<Row> rows_for(const Expect& e)
{
    // The drawing tools follow the meeting alone; the table has no lock fact, so it describes an
    // unlocked board.
    bool board = e.meeting;
    return {
        { cmd::connect_server, true, false },
        { cmd::disconnect_server, e.connected, false },
        { cmd::login, e.connected && !e.logged_in, false },
        { cmd::join_meeting_room, e.logged_in, false },
        { cmd::logout, e.logged_in, false },
        // In a room the meeting is the chairman's to start.
        { cmd::start_meeting, !e.meeting && (!e.in_room || e.chairman), false },
        { cmd::stop_meeting, e.meeting, false },
        { cmd::work_offline, true, false },
        { cmd::meeting_talk, e.in_room, false },
        { cmd::take_over_mic, e.in_room, false },
        { cmd::chairman_control_mode, e.in_room, e.chairman_mode },
        { cmd::free_lance_mode, e.in_room, !e.chairman_mode },
        { cmd::request_chairman, e.in_room, e.chairman },
        { cmd::request_presenter, e.in_room, e.presenter },
        { cmd::push_mode, e.presenter, false },
        { cmd::show_video, true, false },
        { cmd::tool_pointer, board, true },
        { cmd::tool_pen, board, false },
        { cmd::show_pointer, board, false },
        { cmd::board_undo, board, false },
        { cmd::board_clear, board, false },
        { cmd::board_reload, board, false },
        { cmd::board_lock, e.meeting, false },
        { cmd::board_zoom, true, false },
        { cmd::record_start, true, false },
        { cmd::record_stop, false, false },
        { cmd::misc_bar, true, true },
        { cmd::share_desktop, e.meeting, false },
        { cmd::share_application, e.meeting, false },
        { cmd::share_browser, e.meeting, false },
        { cmd::text_chat, e.in_room, false },
        { cmd::reload_chat, e.in_room, false },
        { cmd::about, true, false },
    };
}

// Each test gets a fresh server process started from a one-room config, fresh global state and
// handler tables, and a shown frame; TearDown undoes these in reverse order.
class FrameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the frame and the media parts are created, so they are in place whenever
        // those read the environment.
        setenv("TAMBLO_CAMERA", "none", 1);
        setenv("TAMBLO_AUDIO", "null", 1);
        // Message boxes go to boxes_, which records their texts for the test to read back through
        // texts().
        set_message_box_presenter(&boxes_);
        // The temporary stream is flushed and closed at the end of this statement, before the
        // server reads the file; tests join the room it names, Lobby.
        std::ofstream(config_path_) << "[room]\nname = Lobby\n";
        server_ = std::make_unique<ServerProcess>(std::vector<std::string> { "--config", config_path_ });
        init_global_state();
        // Handlers left from an earlier test are dropped before this test's installs; the frame is
        // built only after every handler is in place.
        reset_receive_handlers();
        install_control_handlers();
        install_board_handlers();
        install_sharing_handlers();
        install_share_viewer_handlers();
        install_voice_parts();
        install_sharing_parts();
        frame_ = std::make_unique<CMainFrame>();
        frame_->resize(900, 600);
        frame_->show();
    }
    void TearDown() override
    {
        // recv_done_ starts true, so a test that never called connect_client passes straight
        // through the wait below.
        g_main_sock.close_socket();
        // The receive thread may be sending the frame a window message: the
        // UI thread delivers it while the thread ends, then joins.
        pump_until([this] { return recv_done_.load(); }, 5000);
        // The thread is joinable only when connect_client ran.
        if (recv_thread_.joinable())
            recv_thread_.join();
        // The frame goes only after the receive thread has ended, so no window message from that
        // thread can reach a destroyed frame; the peers and the server follow.
        frame_.reset();
        peers_.clear();
        server_->stop();
        // Cleared again so nothing installed for this test outlives it.
        reset_receive_handlers();
        set_message_box_presenter(nullptr);
    }

    // Refreshes first, so every action reflects the current global state. A failure names the step
    // and the command id.
    void check(const char* step, const Expect& e)
    {
        frame_->commands().refresh();
        for (const Row& r : rows_for(e)) {
            QAction* a = frame_->commands().action(r.id);
            EXPECT_EQ(a->isEnabled(), r.enabled) << step << ": command " << r.id << " enabled";
            if (a->isCheckable()) {
                EXPECT_EQ(a->isChecked(), r.checked) << step << ": command " << r.id << " checked";
            }
        }
    }

    // What the connect flow does: the link flag, then the main receive thread.
    void connect_client()
    {
        g_server_host.set("127.0.0.1");
        g_server_port = server_->port();
        g_server_display_name.set("Local");
        g_first_connect_notices_sent = 0;
        g_connected_to_server = 1;
        // Cleared before the thread starts, so TearDown waits for this thread; it is set true only
        // after g_recv_thread returns.
        recv_done_ = false;
        recv_thread_ = std::thread([this] {
            g_recv_thread();
            recv_done_ = true;
        });
        // The client counts as connected once the server has given it a customer id, which makes
        // g_my_customer_id non-negative.
        ASSERT_TRUE(pump_until([] { return g_my_customer_id >= 0; }));
    }

    // The peer is owned by peers_ through a unique_ptr, so the returned reference stays valid as
    // the vector grows. It connects to this test's server and logs in under the given name.
    HeadlessPeer& peer(const std::string& name)
    {
        peers_.push_back(std::make_unique<HeadlessPeer>(name));
        HeadlessPeer& p = *peers_.back();
        EXPECT_EQ(p.connect("127.0.0.1", server_->port(), true), 0);
        EXPECT_EQ(p.login(name), 0);
        return p;
    }

    TempHome home_;
    ScriptedMessageBoxes boxes_;
    std::string config_path_ = home_.root() + "/server.ini";
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<CMainFrame> frame_;
    std::vector<std::unique_ptr<HeadlessPeer>> peers_;
    std::thread recv_thread_;
    // Written by the receive thread and read by the UI thread in TearDown, so it is atomic.
    std::atomic<bool> recv_done_ { true };
};

} // namespace

TEST_F(FrameEndToEnd, CommandsFollowTheSessionThroughTheRealServer)
{
    // With {}, only the always-on commands and Start Meeting are enabled; Start Meeting is enabled
    // because !in_room holds.
    check("not connected", {});
    // Before login, Start Meeting is there to say why not, and sends nothing.
    frame_->commands().action(cmd::start_meeting)->trigger();
    // Checked right after the trigger with no pumping, so the box is raised within the trigger
    // itself.
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "Please login first." });

    connect_client();
    check("connected", { .connected = true });

    // Cleared so the search below sees only boxes raised from here on.
    boxes_.clear();
    ASSERT_EQ(send_login("ann", "code"), 0);
    ASSERT_TRUE(pump_until([] { return g_logged_in == 1; }));
    // The title is awaited apart from the flag, because it changes on the UI thread after the
    // login is handled.
    ASSERT_TRUE(pump_until([&] { return frame_->windowTitle() == "Local: You are logged in as ann"; }));
    check("logged in", { .connected = true, .logged_in = true });
    frame_->commands().action(cmd::start_meeting)->trigger();
    // A fixed 100 ms wait, so any box the command raises is delivered; find is used rather than
    // equality because other texts may also be recorded.
    pump_until([] { return false; }, 100);
    std::vector<std::string> texts = boxes_.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Please join a meeting room first."), texts.end());

    // The peer is in the room first and so its chairman.
    HeadlessPeer& bob = peer("bob");
    // Bob joins before ann, so the room's chair is his.
    ASSERT_GE(bob.join_room("Lobby"), 0);
    ASSERT_EQ(send_join_meeting_room("Lobby", ""), 0);
    ASSERT_TRUE(pump_until([] { return g_room_number >= 0; }));
    // Only the prefix is compared; the rest of the title is not fixed here.
    ASSERT_TRUE(pump_until([&] { return frame_->windowTitle().startsWith("Local: "); }));
    // Ann is in the room but not chairman, so Start Meeting is disabled: !in_room || chairman is
    // false.
    check("in a room", { .connected = true, .logged_in = true, .in_room = true });

    // Chairman mode is the chairman's.
    boxes_.clear();
    frame_->commands().action(cmd::chairman_control_mode)->trigger();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "Only Chairman could set talk mode." });

    // The peer gives the chair up; the frame's Request Chairman asks for the password and gets it.
    bob.send(PeerChannel::main, MSG_GIVE_UP_CHAIRMAN);
    ASSERT_TRUE(bob.await_number(MSG_CHAIRMAN_GIVEN_UP));
    // Armed before the trigger, because the password dialog is modal and the trigger returns only
    // once the dialog closes. The timer fires inside the dialog's own event loop and presses OK on
    // it.
    QTimer::singleShot(50, [] {
        if (auto* dlg = qobject_cast<CDlgMeetingRoomChairmanPasswd*>(QApplication::activeModalWidget()))
            dlg->OnOK();
    });
    frame_->commands().action(cmd::request_chairman)->trigger();
    // The flag changes only once the server's answer is handled.
    ASSERT_TRUE(pump_until([] { return g_is_chairman == 1; }));
    check("chairman", { .connected = true, .logged_in = true, .in_room = true, .chairman = true });

    frame_->commands().action(cmd::request_presenter)->trigger();
    ASSERT_TRUE(pump_until([] { return g_is_presenter == 1; }));
    check("presenter", { .connected = true, .logged_in = true, .in_room = true, .chairman = true, .presenter = true });

    frame_->commands().action(cmd::start_meeting)->trigger();
    ASSERT_TRUE(pump_until([] { return g_meeting_started == 1; }));
    check("meeting", { .connected = true, .logged_in = true, .in_room = true, .chairman = true, .presenter = true, .meeting = true });

    frame_->commands().action(cmd::chairman_control_mode)->trigger();
    // chairman_mode=true expects Chairman Control Mode checked and Free Lance Mode unchecked.
    ASSERT_TRUE(pump_until([] { return g_chairman_control_mode == 1; }));
    check("chairman control mode",
          { .connected = true, .logged_in = true, .in_room = true, .chairman = true, .presenter = true, .meeting = true, .chairman_mode = true });
    // The peer hears the mode change that the frame's command sent.
    EXPECT_TRUE(bob.await_number(MSG_MODE_CHAIRMAN));

    // A raised hand shows once the server answers.
    frame_->commands().action(cmd::raise_hand)->trigger();
    // Raise Hand is not in rows_for, so its checked state is tested by itself here.
    ASSERT_TRUE(pump_until([] { return g_hand_raised == 1; }));
    frame_->commands().refresh();
    EXPECT_TRUE(frame_->commands().action(cmd::raise_hand)->isChecked());

    // A board locked by its own command disables the drawing tools; unlocking brings them back.
    frame_->commands().action(cmd::board_lock)->trigger();
    // The lock shows as soon as the trigger returns, with no pumping. The unlock below is awaited
    // on g_board[0].lock_flag before the tools are checked.
    frame_->commands().refresh();
    EXPECT_TRUE(frame_->commands().action(cmd::board_lock)->isChecked());
    EXPECT_FALSE(frame_->commands().action(cmd::tool_pen)->isEnabled());
    frame_->commands().action(cmd::board_lock)->trigger();
    ASSERT_TRUE(pump_until([] { return g_board[0].lock_flag == 0; }));
    frame_->commands().refresh();
    EXPECT_TRUE(frame_->commands().action(cmd::tool_pen)->isEnabled());

    // Stop Meeting ends it for the room.
    frame_->commands().action(cmd::stop_meeting)->trigger();
    ASSERT_TRUE(pump_until([] { return g_meeting_started == 0; }));
    EXPECT_TRUE(bob.await_number(MSG_MEETING_STOPPED));
    // With the meeting false, the board tools and the share commands turn disabled, and Start
    // Meeting turns enabled again because ann is still chairman. The control mode stays set.
    check("meeting stopped",
          { .connected = true, .logged_in = true, .in_room = true, .chairman = true, .presenter = true, .chairman_mode = true });

    // Logout: the server's "not logged in" ends the session in the frame.
    frame_->commands().action(cmd::logout)->trigger();
    // Both are cleared by the server's answer, not by the trigger itself.
    ASSERT_TRUE(pump_until([] { return g_logged_in == 0 && g_room_number == -1; }));
    EXPECT_TRUE(pump_until([&] { return frame_->windowTitle() == "You are not logged in."; }));
}

TEST_F(FrameEndToEnd, PresenterInPushModeSendsTheShareViewToTheRoom)
{
    // Here ann joins first, so the wait below expects her to be chairman.
    connect_client();
    ASSERT_EQ(send_login("ann", ""), 0);
    ASSERT_TRUE(pump_until([] { return g_logged_in == 1; }));
    ASSERT_EQ(send_join_meeting_room("Lobby", ""), 0);
    ASSERT_TRUE(pump_until([] { return g_room_number >= 0 && g_is_chairman == 1; }));
    HeadlessPeer& bob = peer("bob");
    ASSERT_GE(bob.join_room("Lobby"), 0);
    frame_->commands().action(cmd::request_presenter)->trigger();
    ASSERT_TRUE(pump_until([] { return g_is_presenter == 1; }));

    // Without push mode the view changes here only.
    bob.clear();
    frame_->switch_to_share_view();
    // The absence is checked over 300 ms only.
    EXPECT_FALSE(bob.await_number(MSG_BOARD_VIEW, 300));
    // Back to video first, so the next switch is again a change of view.
    frame_->switch_to_video_view();
    frame_->commands().action(cmd::push_mode)->trigger();
    // Read straight after the trigger, so the flag is set within the command.
    EXPECT_EQ(g_push_mode, 1);
    frame_->switch_to_share_view();
    auto view = bob.await_number(MSG_BOARD_VIEW);
    ASSERT_TRUE(view.has_value());
    // Compared exactly, leading spaces included.
    EXPECT_EQ(view->body, "   3");

    // The zoom goes to the room too, naming the board.
    frame_->commands().action(cmd::board_zoom)->trigger();
    auto zoom = bob.await_number(MSG_BOARD_ZOOM_IN);
    ASSERT_TRUE(zoom.has_value());
    EXPECT_EQ(zoom->head.address, 0);
}

TEST_F(FrameEndToEnd, AShareComesForwardWhenItStartsAndGoesWhenItEnds)
{
    connect_client();
    ASSERT_EQ(send_login("ann", ""), 0);
    ASSERT_TRUE(pump_until([] { return g_logged_in == 1; }));
    ASSERT_EQ(send_join_meeting_room("Lobby", ""), 0);
    ASSERT_TRUE(pump_until([] { return g_room_number >= 0; }));
    HeadlessPeer& bob = peer("bob");
    ASSERT_GE(bob.join_room("Lobby"), 0);
    CBrenmoView* views = frame_->brenmo_view();
    // Demands both the global view index and the widget actually on top, so the flag changing
    // without the widget swap does not pass.
    auto showing = [views](int index) { return g_current_view == index && views->visible_upper_view() == views->upper_view(index); };
    std::vector<std::string> notices;
    // The sink captures a local vector by reference, so it is cleared before the test returns.
    set_event_notice_sink([&notices](const std::string& text) { notices.push_back(text); });
    // Starts on the board view, so the share's end can be seen returning to it.
    frame_->switch_to_board_view();

    // Bob shares a window: its first rectangle brings the share forward.
    bob.send(PeerChannel::main, MSG_SHARE_APP_START);
    // Bob waits for the server's reply to his start before he sends the rectangle.
    ASSERT_TRUE(bob.await_number(MSG_202));
    bob.send(PeerChannel::main, MSG_SHARE_APP_WINDOW_RECT, 0, "  40:  30: 400: 300");
    // The long waits print the server's log on failure.
    ASSERT_TRUE(pump_until([&] { return showing(upper_view_share); }, 20000)) << server_->log_text();
    EXPECT_EQ(g_current_board, 9);
    // Its end takes ann back to the whiteboard she was looking at.
    bob.send(PeerChannel::main, MSG_SHARE_APP_STOP);
    ASSERT_TRUE(pump_until([&] { return showing(upper_view_board); }, 20000)) << server_->log_text();

    // Bob shares the desktop: forward again; ann turns to the video and stays there while it runs and after it ends.
    bob.send(PeerChannel::main, MSG_SHARE_DESK_START);
    ASSERT_TRUE(bob.await_number(MSG_SHARE_DESK_ALLOWED));
    bob.send(PeerChannel::main, MSG_SHARE_DESK_SIZE, 0, " 800: 600");
    ASSERT_TRUE(pump_until([&] { return showing(upper_view_share); }, 20000)) << server_->log_text();
    frame_->switch_to_video_view();
    // A second size is awaited through g_view_desk_width. One more processEvents then delivers any
    // view switch it would cause before the view is checked.
    bob.send(PeerChannel::main, MSG_SHARE_DESK_SIZE, 0, "1024: 768");
    ASSERT_TRUE(pump_until([] { return g_view_desk_width == 1024; }, 20000));
    QApplication::processEvents();
    EXPECT_TRUE(showing(upper_view_video)) << "a share is brought forward once";
    bob.send(PeerChannel::main, MSG_SHARE_DESK_STOP);
    auto told = [&notices](const std::string& text) { return std::count(notices.begin(), notices.end(), text); };
    // Each notice must come exactly once; the list holds both shares' notices.
    ASSERT_TRUE(pump_until([&] { return told("Desktop Sharing Stopped.") == 1; }, 20000)) << ::testing::PrintToString(notices);
    EXPECT_EQ(told("Application Sharing Stopped."), 1);
    EXPECT_TRUE(showing(upper_view_video));
    set_event_notice_sink(nullptr);
}

namespace {

// Loads the atomic pointer once and checks it for null before reading m_running, so having no
// recorder counts as not running.
bool recorder_running()
{
    CRecordSound* r = g_record_sound.load();
    return r && r->m_running != 0;
}

} // namespace

// Three ways of ending a session are each expected to undo the same set of running parts.
class SessionEndToEnd : public FrameEndToEnd {
protected:
    // Chairman and presenter of a running meeting, talking and sharing the desktop.
    void start_everything()
    {
        connect_client();
        ASSERT_EQ(send_login("ann", ""), 0);
        ASSERT_TRUE(pump_until([] { return g_logged_in == 1; }));
        ASSERT_EQ(send_join_meeting_room("Lobby", ""), 0);
        // Ann is alone in the room here, so she becomes chairman.
        ASSERT_TRUE(pump_until([] { return g_room_number >= 0 && g_is_chairman == 1; }));
        frame_->commands().action(cmd::request_presenter)->trigger();
        ASSERT_TRUE(pump_until([] { return g_is_presenter == 1; }));
        frame_->commands().action(cmd::start_meeting)->trigger();
        ASSERT_TRUE(pump_until([] { return g_meeting_started == 1; }));
        ASSERT_TRUE(pump_until([this] { return !frame_->meeting_clock_text().isEmpty(); }));
        frame_->commands().action(cmd::meeting_talk)->trigger();
        // Talk counts as started only when both the flag and the recorder are up.
        ASSERT_TRUE(pump_until([] { return g_talk_active == 1 && recorder_running(); }));
        // Answers yes to the box that the desktop share raises, so the share proceeds without a
        // user.
        boxes_.answer_with(MessageBoxButton::yes);
        frame_->commands().action(cmd::share_desktop)->trigger();
        ASSERT_TRUE(pump_until([this] { return g_sharing_desktop == 1 && share_view()->share_timer_running(); }));
        frame_->commands().refresh();
        ASSERT_TRUE(frame_->commands().action(cmd::meeting_talk)->isChecked());
    }

    CFormRightUpper2* share_view() { return frame_->brenmo_view()->share_view(); }

    // Nothing of the session runs, and no command shows it.
    void expect_nothing_running(const char* how)
    {
        // Waits for all four together, then prints each value on failure.
        EXPECT_TRUE(pump_until([this] {
            return g_sharing_desktop == 0 && !share_view()->share_timer_running() && g_talk_active == 0 && !recorder_running();
        })) << how << ": sharing " << g_sharing_desktop << ", timer " << share_view()->share_timer_running() << ", talk "
            << g_talk_active << ", recorder " << recorder_running();
        EXPECT_FALSE(share_sharer().sharer()) << how;
        for (AtomicInt* flag : { &g_is_chairman, &g_is_presenter, &g_talk_allowed, &g_hand_raised, &g_meeting_started })
            EXPECT_EQ(flag->load(), 0) << how;
        EXPECT_EQ(g_room_number, -1) << how;
        // A 100 ms wait, so late window messages are handled before the commands are refreshed.
        pump_until([] { return false; }, 100);
        frame_->commands().refresh();
        for (int id : { cmd::meeting_talk, cmd::request_chairman, cmd::request_presenter })
            EXPECT_FALSE(frame_->commands().action(id)->isChecked()) << how << ": command " << id;
        EXPECT_EQ(frame_->meeting_clock_text(), "") << how;
    }
};

TEST_F(SessionEndToEnd, DisconnectStopsEverythingTheSessionStarted)
{
    start_everything();
    frame_->commands().action(cmd::disconnect_server)->trigger();
    expect_nothing_running("Disconnect");
    EXPECT_EQ(g_logged_in, 0);
}

TEST_F(SessionEndToEnd, LosingTheServerStopsEverythingAndLoginWaitsForReconnect)
{
    start_everything();
    // The server goes away without the client disconnecting; the client notices this through
    // g_main_connection_lost.
    server_->stop();
    ASSERT_TRUE(pump_until([] { return g_main_connection_lost == 1; }));
    expect_nothing_running("server lost");
    EXPECT_EQ(g_logged_in, 0);
    frame_->commands().refresh();
    // Login has no connection to go on; Reconnect and Disconnect do.
    EXPECT_FALSE(frame_->commands().action(cmd::login)->isEnabled());
    EXPECT_TRUE(frame_->commands().action(cmd::reconnect_server)->isEnabled());
    EXPECT_TRUE(frame_->commands().action(cmd::disconnect_server)->isEnabled());
    // TearDown calls stop() on whatever server_ holds, so a new process from the same config is
    // put there.
    server_ = std::make_unique<ServerProcess>(std::vector<std::string> { "--config", config_path_ });
}

TEST_F(SessionEndToEnd, LeavingTheRoomStopsWhatRanInIt)
{
    start_everything();
    ASSERT_EQ(send_leave_meeting_room(), 0);
    expect_nothing_running("leave");
    // Leaving the room keeps the login.
    EXPECT_EQ(g_logged_in, 1);
}

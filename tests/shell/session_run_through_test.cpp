// A user's run through a session against the real tamblo-server, with the
// program's parts installed as the program installs them: connect, log in,
// enter a room, start the meeting, talk, send video, share the desktop of an
// Xvfb of the test's own; then Disconnect or lose the server, reconnect,
// go on, and exit. Nothing of an ended session may go on running, and the
// server's log must show no message of a wrong session: no tile of a share
// that ended, nothing before identification, no unknown id, no frame that
// lacks its key frame.
//
// The test's thread stands in for the windows: it runs the capture timer
// while the sharer wants it, the "Me" dialog's frame ticks, and the window
// steps of a session end when the frame's message comes.

#include "core/connection_threads.h"
#include "core/connections.h"
#include "core/control_messages.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "core/session_end.h"
#include "core/text_util.h"
#include "media/record_sound.h"
#include "media/video_send.h"
#include "media/voice_state.h"
#include "platform/camera/capture_source.h"
#include "platform/x11/x11_windows.h"
#include "sharing/paint_hook.h"
#include "sharing/share_sharer.h"
#include "sharing/share_state.h"
#include "sharing/sharing_messages.h"
#include "shell/connect_flow.h"
#include "shell/login_rules.h"
#include "shell/program_parts.h"
#include "shell/room_rules.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The frame as far as this run needs it: the share's approval and the
// session's end, taken on whichever thread posts them.
class FrameStandIn : public WindowTarget {
public:
    intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t) override
    {
        if (msg == WM_MY_MSG_SHARE_DESKTOP_APPROVED)
            desktop_approved = true;
        if (msg == WM_MY_MSG_SESSION_ENDED)
            ended_scope = static_cast<int>(wparam);
        return 0;
    }
    std::atomic<bool> desktop_approved { false };
    std::atomic<int> ended_scope { -1 };
    WindowSlotBinding binding { WindowSlot::main_frame, this };
};

bool recorder_running()
{
    CRecordSound* r = g_record_sound.load();
    return r && r->m_running != 0;
}

bool all_four_open()
{
    for (Cwf_socket* s : { &g_main_sock, &g_share_app_sock, &g_voice_sock, &g_file_sock })
        if (s->m_sock == 0)
            return false;
    return true;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class SessionRunThrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb_.running())
            GTEST_SKIP() << "Xvfb could not be started";
        setenv("TAMBLO_AUDIO", "null", 1);
        platform::x11_close_display();
        set_message_box_presenter(&boxes_);
        reset_receive_handlers();
        install_program_parts();
        // The state's set-up empties every window slot: the frame comes after it.
        init_global_state();
        frame_ = std::make_unique<FrameStandIn>();
        ASSERT_EQ(create_work_folders(), 0);
        set_hook_library_path(TAMBLO_HOOK_LIBRARY);
        g_server_host.set("127.0.0.1");
        g_server_display_name.set("Local");
        share_sharer().set_timer_control([this](bool run) { capture_timer_ = run; });
        g_video_size_index = 0;
        set_video_size_by_index();
        ASSERT_EQ(camera_.start(g_video_width, g_video_height), 0);
    }
    void TearDown() override
    {
        if (!xvfb_.running())
            return;
        end_connections_at_exit();
        end_session();
        serve_for(0ms);
        share_sharer().set_timer_control({});
        set_hook_library_path("");
        frame_.reset();
        wait_for([] {
            return receive_threads_running(ReceiveConnection::main) + receive_threads_running(ReceiveConnection::app)
                       + receive_threads_running(ReceiveConnection::voice) + receive_threads_running(ReceiveConnection::file)
                   == 0;
        });
        reset_receive_handlers();
        set_message_box_presenter(nullptr);
        platform::x11_close_display();
    }

    // The windows' work, done on this thread for a while (0: once).
    void serve_for(std::chrono::milliseconds how_long)
    {
        const auto until = std::chrono::steady_clock::now() + how_long;
        do {
            int scope = frame_->ended_scope.exchange(-1);
            if (scope >= 0)
                run_session_end_window_steps(static_cast<SessionEndScope>(scope));
            if (capture_timer_)
                share_sharer().on_capture_tick();
            if (camera_on_)
                ticker_.tick(&camera_);
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
    }
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds wait = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            serve_for(0ms);
        }
        return true;
    }
    bool identified(ServerProcess& server)
    {
        return wait_for([] { return g_my_customer_id >= 0 && all_four_open() && !g_share_app_sock.awaiting_identification(); })
               && server.wait_for_log(format_text("client %d: app connection", g_my_customer_id.load()));
    }

    // Connected, logged in as chairman of a running meeting, talking, with
    // the camera on and the desktop shared.
    void start_everything(ServerProcess& server)
    {
        g_server_port = server.port();
        ASSERT_EQ(connect_to_current_server(), 0);
        ASSERT_TRUE(identified(server));
        ASSERT_EQ(send_login_from_dialog("ann", "code"), 0);
        ASSERT_TRUE(wait_for([] { return g_logged_in == 1; }));
        ASSERT_EQ(join_room("Lobby", "", false), 0);
        ASSERT_TRUE(wait_for([] { return g_room_number >= 0; }));
        ASSERT_EQ(send_start_meeting(), 0);
        ASSERT_TRUE(wait_for([] { return g_meeting_started == 1; }));
        ASSERT_EQ(send_talk_start(), 0);
        ASSERT_TRUE(wait_for([] { return g_talk_active == 1 && recorder_running(); }));
        camera_on_ = true;
        ASSERT_EQ(send_share_desk_start(), 0);
        ASSERT_TRUE(wait_for([this] { return frame_->desktop_approved.load(); })) << server.log_text();
        share_sharer().desktop_share_approved();
        ASSERT_TRUE(capture_timer_);
        // Tiles, talk and frames go out for a while.
        serve_for(1500ms);
    }

    void expect_nothing_running(const char* how)
    {
        EXPECT_TRUE(wait_for([this] {
            return !capture_timer_ && g_sharing_desktop == 0 && g_talk_active == 0 && !recorder_running();
        }, 10s)) << how << ": timer " << capture_timer_ << ", sharing " << g_sharing_desktop << ", talk " << g_talk_active
                 << ", recorder " << recorder_running();
        EXPECT_FALSE(share_sharer().hooks().global_hooks_installed()) << how;
        for (AtomicInt* flag : { &g_is_chairman, &g_is_presenter, &g_logged_in, &g_meeting_started, &g_login_pending, &g_join_pending })
            EXPECT_EQ(flag->load(), 0) << how;
    }

    void expect_clean_log(ServerProcess& server, const char* how)
    {
        const std::string log = server.log_text();
        for (const char* wrong : { "(no tile begun)", "(not the sharer)", "before identification", "unknown id",
                                   "without a key frame" })
            EXPECT_EQ(occurrences(log, wrong), 0u) << how << ": " << wrong << "\n" << log;
    }

    XvfbServer xvfb_;
    TempHome home_;
    ScriptedMessageBoxes boxes_;
    std::unique_ptr<FrameStandIn> frame_;
    std::atomic<bool> capture_timer_ { false };
    bool camera_on_ = false;
    platform::SyntheticCaptureSource camera_;
    VideoCaptureTicker ticker_;
};

} // namespace

TEST_F(SessionRunThrough, DisconnectReconnectAndExitLeaveNothingRunningAndTheServerLogClean)
{
    ServerProcess server;
    start_everything(server);
    disconnect_server();
    expect_nothing_running("Disconnect");

    ASSERT_EQ(reconnect_server(), 0);
    ASSERT_TRUE(identified(server));
    ASSERT_TRUE(wait_for([] { return g_logged_in == 1 && g_room_number >= 0; }));
    // The camera goes on sending on the new connection; the share asks anew.
    serve_for(1500ms);
    EXPECT_EQ(g_sharing_desktop, 0);
    EXPECT_FALSE(capture_timer_);

    end_connections_at_exit();
    end_session();
    serve_for(500ms);
    EXPECT_FALSE(connection_watchdog_running());
    expect_clean_log(server, "Disconnect, Reconnect, exit");
}

TEST_F(SessionRunThrough, LosingTheServerEndsEverythingAndReconnectStartsClean)
{
    auto server = std::make_unique<ServerProcess>();
    const uint16_t port = server->port();
    start_everything(*server);
    server->stop();
    ASSERT_TRUE(wait_for([] { return g_main_connection_lost == 1; }));
    expect_nothing_running("server lost");
    serve_for(500ms);

    server = std::make_unique<ServerProcess>(std::vector<std::string> { "--listen", format_text("127.0.0.1:%d", port) });
    ASSERT_EQ(reconnect_server(), 0);
    ASSERT_TRUE(identified(*server));
    ASSERT_TRUE(wait_for([] { return g_logged_in == 1 && g_room_number >= 0; }));
    serve_for(1500ms);
    EXPECT_EQ(g_sharing_desktop, 0);
    expect_clean_log(*server, "server lost, Reconnect");
}

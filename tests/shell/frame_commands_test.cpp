/*
 * Checks the frame's command table and the rules that enable, check and refuse its commands for a
 * given CommandState. It also checks the meeting clock's text and counting, and how the layout
 * settings are read back. The three helpers nest: each starts from the one before, so
 * meeting_state is connected, logged in, in room 3 and started. Most tests are table driven and
 * print a case name or value, so a failing row says which rule broke. The layout test runs under a
 * TempHome and writes its own values with reg_write before reading them back.
 */
#include "core/settings.h"
#include "shell/frame_commands.h"
#include "whiteboard/board_geometry.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Sets both session flags, because the cases below show that logout needs the connection as well
// as the login.
CommandState logged_in_state()
{
    CommandState s;
    s.connected = true;
    s.logged_in = true;
    return s;
}

CommandState in_room_state()
{
    CommandState s = logged_in_state();
    s.room_number = 3;
    return s;
}

CommandState meeting_state()
{
    CommandState s = in_room_state();
    s.meeting_started = true;
    return s;
}

} // namespace

// Comparing the lookup's pointer with the address of the loop's entry shows that
// find_frame_command hands back the table entry itself. Id 1 is not in the table, and an id that
// is not found reads as disabled.
TEST(FrameCommands, EveryIdOnceWithAText)
{
    std::set<int> seen;
    for (const FrameCommand& c : frame_commands()) {
        EXPECT_TRUE(seen.insert(c.id).second) << c.id;
        EXPECT_STRNE(c.text, "") << c.id;
        EXPECT_EQ(find_frame_command(c.id), &c);
    }
    EXPECT_EQ(find_frame_command(1), nullptr);
    EXPECT_FALSE(command_enabled(1, CommandState {}));
}

TEST(FrameCommands, RulesFollowTheSessionStep)
{
    struct Case {
        const char* name;
        CommandState state;
        int id;
        bool enabled;
    };
    // Each state below is a helper's result with one flag changed, so that a case shows which flag
    // its rule reads. For example, room_not_logged keeps its connection and room 3 but loses the
    // login, and text_chat goes off.
    CommandState connected;
    connected.connected = true;
    CommandState locked = meeting_state();
    locked.board_locked = true;
    // Offline with the board locked: the drawing cases expect pen and undo to stay enabled, while
    // board_lock still wants a started meeting.
    CommandState offline;
    offline.offline = true;
    offline.board_locked = true;
    CommandState logged_not_connected;
    logged_not_connected.logged_in = true;
    CommandState room_not_logged = in_room_state();
    room_not_logged.logged_in = false;
    CommandState presenter = in_room_state();
    presenter.presenter = true;
    CommandState share_view = meeting_state();
    share_view.current_view = 3;
    CommandState chairman_in_room = in_room_state();
    chairman_in_room.chairman = true;
    // Start meeting is enabled in the empty state so that pressing it can show the refusal that
    // start_meeting_refusal gives ("Please login first."). In a room it is enabled only for the
    // chairman.
    const Case cases[] = {
        { "connect always", CommandState {}, cmd::connect_server, true },
        { "disconnect needs a connection", CommandState {}, cmd::disconnect_server, false },
        { "disconnect connected", connected, cmd::disconnect_server, true },
        { "login when connected", connected, cmd::login, true },
        { "login not twice", logged_in_state(), cmd::login, false },
        { "logout needs the connection too", logged_not_connected, cmd::logout, false },
        { "logout logged in", logged_in_state(), cmd::logout, true },
        { "room dialog logged in", logged_in_state(), cmd::join_meeting_room, true },
        { "room needs login", room_not_logged, cmd::text_chat, false },
        { "start before login shows its refusal", CommandState {}, cmd::start_meeting, true },
        { "start once started", meeting_state(), cmd::start_meeting, false },
        { "start in a room is the chairman's", in_room_state(), cmd::start_meeting, false },
        { "start by the chairman", chairman_in_room, cmd::start_meeting, true },
        { "stop needs the meeting", in_room_state(), cmd::stop_meeting, false },
        { "stop in the meeting", meeting_state(), cmd::stop_meeting, true },
        { "talk in a room", in_room_state(), cmd::meeting_talk, true },
        { "push mode is the presenter's", in_room_state(), cmd::push_mode, false },
        { "push mode presenter", presenter, cmd::push_mode, true },
        { "share in the meeting", meeting_state(), cmd::share_desktop, true },
        { "share not before", in_room_state(), cmd::share_desktop, false },
        { "pen in the meeting", meeting_state(), cmd::tool_pen, true },
        { "pen on a locked board", locked, cmd::tool_pen, false },
        { "pen off line even locked", offline, cmd::tool_pen, true },
        { "undo off line", offline, cmd::board_undo, true },
        { "reload the board", meeting_state(), cmd::board_reload, true },
        { "reload off while the shared screen shows", share_view, cmd::board_reload, false },
        { "lock needs the meeting", offline, cmd::board_lock, false },
        { "net speed connected", connected, cmd::net_speed_test, true },
        { "net speed not before", CommandState {}, cmd::net_speed_test, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(command_enabled(c.id, c.state), c.enabled) << c.name;
}

// Recording and playing share one expectation table. When off, only start is enabled. When on,
// pause and stop are enabled but start is not. When on and paused, all three are enabled and pause
// shows checked.
TEST(FrameCommands, RecordingAndPlayingStartPauseStop)
{
    struct Case {
        bool on, paused;
        bool start, pause, stop, pause_checked;
    };
    const Case cases[] = {
        { false, false, true, false, false, false },
        { true, false, false, true, true, false },
        { true, true, true, true, true, true },
    };
    for (const Case& c : cases) {
        CommandState s;
        s.record_on = c.on;
        s.record_paused = c.paused;
        EXPECT_EQ(command_enabled(cmd::record_start, s), c.start) << c.on << c.paused;
        EXPECT_EQ(command_enabled(cmd::record_pause, s), c.pause) << c.on << c.paused;
        EXPECT_EQ(command_enabled(cmd::record_stop, s), c.stop) << c.on << c.paused;
        EXPECT_EQ(command_checked(cmd::record_pause, s), c.pause_checked) << c.on << c.paused;
        CommandState p;
        p.play_on = c.on;
        p.play_paused = c.paused;
        EXPECT_EQ(command_enabled(cmd::play_record, p), c.start) << c.on << c.paused;
        EXPECT_EQ(command_enabled(cmd::play_pause, p), c.pause) << c.on << c.paused;
        EXPECT_EQ(command_enabled(cmd::play_stop, p), c.stop) << c.on << c.paused;
        EXPECT_EQ(command_checked(cmd::play_pause, p), c.pause_checked) << c.on << c.paused;
        // Whether play_pause is checkable does not depend on state, so it is asked without one.
        EXPECT_TRUE(command_checkable(cmd::play_pause));
    }
}

TEST(FrameCommands, EachDrawingToolIsCheckedAtItsCode)
{
    // The plain tools use codes 0 to 10. The inner loop sweeps board_tool over that whole range,
    // so each tool must be checked at its own code and at no other.
    const std::pair<int, int> tools[] = {
        { cmd::tool_pointer, 0 }, { cmd::tool_pen, 1 }, { cmd::tool_eraser, 2 }, { cmd::tool_text, 3 },
        { cmd::tool_line, 4 }, { cmd::tool_void_rect, 5 }, { cmd::tool_solid_rect, 6 }, { cmd::tool_void_circle, 7 },
        { cmd::tool_solid_circle, 8 }, { cmd::tool_void_round_rect, 9 }, { cmd::tool_solid_round_rect, 10 },
    };
    for (auto [id, code] : tools) {
        ASSERT_EQ(find_frame_command(id)->tool_code, code);
        EXPECT_TRUE(command_checkable(id));
        CommandState s = meeting_state();
        for (int tool = 0; tool <= 10; ++tool) {
            s.board_tool = tool;
            EXPECT_EQ(command_checked(id, s), tool == code) << id << " at " << tool;
        }
    }
}

// The drawing-tool bar's shapes: each command chooses its code, is checked
// only at that code and, like every drawing tool, waits while the page is locked.
TEST(FrameCommands, EachShapeCommandSetsItsCode)
{
    // The number of pairs must equal the number of table commands whose tool_code
    // board_is_shape_code accepts. A shape command added to the table without a row here therefore
    // fails the count check.
    const std::pair<int, int> shapes[] = {
        { 32861, 20 }, { 32862, 21 }, { 32863, 22 }, { 32864, 23 }, { 32848, 24 }, { 32849, 25 }, { 32850, 26 },
        { 32851, 27 }, { 32875, 28 }, { 32876, 29 }, { 32879, 30 }, { 32880, 31 }, { 32836, 40 }, { 32840, 41 },
        { 32852, 42 }, { 32853, 43 }, { 32854, 44 }, { 32855, 45 }, { 32869, 46 }, { 32870, 47 }, { 32843, 50 },
        { 32844, 60 }, { 32845, 61 }, { 32871, 62 }, { 32872, 63 }, { 32865, 70 }, { 32857, 71 }, { 32858, 72 },
        { 32859, 73 }, { 32860, 74 }, { 32882, 80 }, { 32881, 81 },
    };
    size_t shape_commands = 0;
    for (const FrameCommand& c : frame_commands())
        shape_commands += board_is_shape_code(c.tool_code) ? 1 : 0;
    EXPECT_EQ(shape_commands, std::size(shapes));
    for (auto [id, code] : shapes) {
        const FrameCommand* c = find_frame_command(id);
        ASSERT_NE(c, nullptr) << id;
        EXPECT_EQ(c->tool_code, code) << id;
        EXPECT_STRNE(c->text, "") << id;
        EXPECT_TRUE(command_checkable(id));
        CommandState s = meeting_state();
        // The check runs over the listed codes and not over a range, because the codes jump: 20 to
        // 31, 40 to 47, 50, 60 to 63, 70 to 74, 80 and 81.
        for (auto [other_id, other_code] : shapes) {
            s.board_tool = other_code;
            EXPECT_EQ(command_checked(id, s), other_code == code) << id << " at " << other_code;
        }
        // After the loop s.board_tool holds the last listed code, 81. A shape is enabled in the
        // meeting and off once the page is locked. Setting offline enables it again even though
        // the page stays locked.
        EXPECT_TRUE(command_enabled(id, s)) << id;
        s.board_locked = true;
        EXPECT_FALSE(command_enabled(id, s)) << id;
        s.offline = true;
        EXPECT_TRUE(command_enabled(id, s)) << id;
    }
}

// The refusal texts come in order: login first, then the room, then the chairman's rule.
// not_logged_with_room has a room and chairman control but no login, and it still gets the login
// text. An empty string means there is no refusal.
TEST(FrameCommands, MeetingRefusalsInTheirOrder)
{
    CommandState chairman_mode_guest = in_room_state();
    chairman_mode_guest.chairman_control = true;
    CommandState chairman_mode_chairman = chairman_mode_guest;
    chairman_mode_chairman.chairman = true;
    CommandState not_logged_with_room;
    not_logged_with_room.room_number = 2;
    not_logged_with_room.chairman_control = true;
    struct Case {
        const char* name;
        CommandState state;
        const char* start;
        const char* stop;
    };
    const Case cases[] = {
        { "nothing", CommandState {}, "Please login first.", "Please login first." },
        { "login first even with a room", not_logged_with_room, "Please login first.", "Please login first." },
        { "no room", logged_in_state(), "Please join a meeting room first.", "Please join a meeting room first." },
        { "free lance guest", in_room_state(), "", "" },
        { "chairman mode guest", chairman_mode_guest, "",
          "Only Chairman could stop meeting. Please request chairman first." },
        { "chairman mode chairman", chairman_mode_chairman, "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start_meeting_refusal(c.state), c.start) << c.name;
        EXPECT_EQ(stop_meeting_refusal(c.state), c.stop) << c.name;
    }
    // Only under chairman control does sharing need the presenter role. A plain room guest gets no
    // refusal.
    CommandState presenter = chairman_mode_guest;
    presenter.presenter = true;
    EXPECT_EQ(sharing_refusal(chairman_mode_guest), "Only presenter can do this in Chairman control mode.");
    EXPECT_EQ(sharing_refusal(presenter), "");
    EXPECT_EQ(sharing_refusal(in_room_state()), "");
}

// Each field is at least two digits and the hours are not capped. For example, 3723 seconds gives
// 01:02:03, 360000 seconds gives 100:00:00, and a negative count shows as zero.
TEST(FrameCommands, MeetingClockText)
{
    struct Case {
        int64_t seconds;
        const char* want;
    };
    const Case cases[] = {
        { 0, "Meeting Started: 00:00:00" },     { -5, "Meeting Started: 00:00:00" },
        { 59, "Meeting Started: 00:00:59" },    { 61, "Meeting Started: 00:01:01" },
        { 3600 + 120 + 3, "Meeting Started: 01:02:03" }, { 100 * 3600, "Meeting Started: 100:00:00" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(meeting_clock_text("Meeting Started", c.seconds), c.want) << c.seconds;
}

// With no report yet the text is empty. report(59, at) sets the count, and text() adds only whole
// seconds since that tick. 999 ms later it still shows 59; at 1000 ms it shows 60, printed as
// 00:01:00. At 3601000 ms it shows 3660, which is 01:01:00. While the meeting flag is false it
// shows nothing.
TEST(FrameCommands, MeetingClockCountsFromTheLastReportWhileTheMeetingRuns)
{
    MeetingClock clock;
    EXPECT_EQ(clock.text("Meeting Started", true, 0), "");
    // Reported at tick 0xfffff000: the count goes on across the tick's wrap.
    const uint32_t at = 0xfffff000u;
    clock.report(59, at);
    struct Case {
        uint32_t after_ms;
        bool meeting;
        const char* want;
    };
    const Case cases[] = {
        { 0, true, "Meeting Started: 00:00:59" },    { 999, true, "Meeting Started: 00:00:59" },
        { 1000, true, "Meeting Started: 00:01:00" }, { 3601 * 1000, true, "Meeting Started: 01:01:00" },
        { 5000, false, "" },
    };
    // at plus the larger offsets passes 2^32, so the tick handed in wraps to a small value. The
    // expected texts still count the full elapsed time.
    for (const Case& c : cases)
        EXPECT_EQ(clock.text("Meeting Started", c.meeting, at + c.after_ms), c.want) << c.after_ms;
    // A new report (a join) sets the count again.
    clock.report(10, 5);
    // The report at tick 5 with 10 seconds, read at tick 2005, is 2000 ms later, so the count is
    // 10 + 2 = 12. stop() then empties the text whatever the meeting flag says.
    EXPECT_EQ(clock.text("Meeting Started", true, 2005), "Meeting Started: 00:00:12");
    clock.stop();
    EXPECT_EQ(clock.text("Meeting Started", true, 2005), "");
}

// A lost main connection blocks login even though connected is still set. Reconnect and disconnect
// stay available, and clearing the flag brings login back.
TEST(FrameCommands, LoginWaitsForReconnectOnceTheMainConnectionIsLost)
{
    CommandState lost;
    lost.connected = true;
    lost.connection_lost = true;
    EXPECT_FALSE(command_enabled(cmd::login, lost));
    EXPECT_TRUE(command_enabled(cmd::reconnect_server, lost));
    EXPECT_TRUE(command_enabled(cmd::disconnect_server, lost));
    lost.connection_lost = false;
    EXPECT_TRUE(command_enabled(cmd::login, lost));
}

// With nothing stored, the defaults are 1, 1, 1, 200, 350 and 150. The written values test the
// limits. "0" is kept for the talk bar, but "7" and "-1" read as 1. A width of 5 and a height of
// 999999 read as their defaults, while 240 is kept.
TEST(FrameCommands, LayoutSettingsOutOfRangeGiveTheDefaults)
{
    TempHome home;
    FrameLayoutSettings d = read_frame_layout_settings();
    EXPECT_EQ(d.show_talk_bar, 1);
    EXPECT_EQ(d.show_draw_bar, 1);
    EXPECT_EQ(d.show_misc_bar, 1);
    EXPECT_EQ(d.left_width, 200);
    EXPECT_EQ(d.upper_height, 350);
    EXPECT_EQ(d.lower_height, 150);

    reg_write("general", "show_talk_bar", "0");
    reg_write("general", "show_draw_bar", "7");
    reg_write("general", "show_misc_bar", "-1");
    reg_write("general", "left_panel_width", "5");
    reg_write("general", "upper_view_height", "999999");
    reg_write("general", "chat_view_height", "240");
    FrameLayoutSettings s = read_frame_layout_settings();
    EXPECT_EQ(s.show_talk_bar, 0);
    EXPECT_EQ(s.show_draw_bar, 1);
    EXPECT_EQ(s.show_misc_bar, 1);
    EXPECT_EQ(s.left_width, 200);
    EXPECT_EQ(s.upper_height, 350);
    EXPECT_EQ(s.lower_height, 240);

    // The middle size, 3, reads back as the default 350, while 180 and 260 are kept. The
    // left_panel_width, upper_view_height and chat_view_height keys feed left_width, upper_height
    // and lower_height.
    write_splitter_sizes(180, 3, 260);
    s = read_frame_layout_settings();
    EXPECT_EQ(s.left_width, 180);
    EXPECT_EQ(s.upper_height, 350);
    EXPECT_EQ(s.lower_height, 260);
}

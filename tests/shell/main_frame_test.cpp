// The main frame offscreen: its layout and bands, its settings, the window
// messages it handles (fed through the bridge, from a worker where the
// message is sent), its commands that need no server, and closing.

#include "core/global_state.h"
#include "core/meeting_record.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "core/title_status.h"
#include "dialogs/event_notice.h"
#include "dialogs/ui/dlg_event_history.h"
#include "dialogs/ui/event_notices.h"
#include "skin/ui/my_edit.h"
#include "media/ui/dlg_show_me.h"
#include "platform/ui/file_dialog.h"
#include "shell/ui/brenmo_view.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/left_form.h"
#include "shell/ui/main_frame.h"
#include "sharing/share_state.h"
#include "dialogs/ui/prop_skin.h"
#include "dialogs/ui/prop_video.h"
#include "shell/ui/member_pictures_page.h"
#include "media/ui/dlg_volume.h"
#include "media/voice_audio.h"
#include "core/folders.h"
#include "platform/audio/wav_file.h"
#include "skin/skin_table.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_combo_box.h"
#include "skin/ui/my_menu.h"
#include "skin/ui/my_property_sheet.h"
#include "skin/ui/my_rebar.h"
#include "skin/ui/my_splitter_wnd.h"
#include "skin/ui/my_tool_bar.h"
#include "tests/support/alsa_tap.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "skin/ui/edit_text_tool.h"
#include "whiteboard/board_shape_tools.h"
#include "whiteboard/ui/board_shape_palette.h"
#include "whiteboard/ui/board_view.h"
#include "playback/meeting_playback.h"
#include "playback/ui/playback_view.h"
#include "media/ui/video_view.h"
#include "sharing/ui/share_view.h"
#include "shell/ui/chat_view.h"
#include "shell/ui/wnd_switch_bar.h"
#include "skin/ui/my_static.h"
#include "shell/ui/dlg_private_chat.h"
#include "skin/ui/my_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <functional>
#include <thread>

namespace {

// Runs the event loop for ms milliseconds in slices of at most 5 ms, so posted window messages,
// timers and deferred layout get handled before a check; with the default of 30 ms most single
// messages have been dispatched.
void pump(int ms = 30)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Polls done between short event batches until it holds or wait_ms has passed, then returns one
// last check of done, so a condition met exactly at the deadline still counts as reached.
bool pump_until(const std::function<bool()>& done, int wait_ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < wait_ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A sent message comes from a worker, which waits while the UI thread handles it.
void send_from_worker(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    // Atomic because the worker writes it while the UI thread reads it in the loop below.
    std::atomic<bool> done { false };
    // The worker captures the flag and arguments by reference; the join below keeps them alive
    // until it has finished.
    std::thread worker([&] {
        // The send blocks the worker until the UI thread has handled the message, so a body
        // pointer into the caller's memory stays valid for the whole handling.
        send_window_message(WindowSlot::main_frame, msg, wparam, lparam);
        done = true;
    });
    // The UI thread must keep dispatching here; if it waited on the worker without processing
    // events, the sent message would never be handled and both threads would block for ever.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    // Lets anything the handler posted in turn, such as a status or notice update, run before the
    // caller checks.
    pump();
}

// Each test gets its own home folder, a scripted message box presenter and freshly reset globals,
// so settings, flags and board pages do not carry from one test to the next.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before any frame exists so the video code opens the synthetic camera; one test
        // overrides it with "none" before making its frame.
        setenv("TAMBLO_CAMERA", "synthetic", 1);
        // Routes every message box to the scripted presenter, which records the text and returns
        // queued answers instead of showing a real dialog.
        set_message_box_presenter(&boxes);
        init_global_state();
        // Resets the board pages before each test so that zoom, lock, tool and action counts left
        // by an earlier test are not seen.
        install_board_model_for_tests();
    }
    void TearDown() override
    {
        // Undoes what tests may have set: the presenter goes back to none, the file dialog gets no
        // scripted answer, and any recording a test left running is stopped.
        set_message_box_presenter(nullptr);
        set_file_dialog_answer({});
        recorder().stop();
    }
    static void install_board_model_for_tests()
    {
        // Assigns a default-constructed record to each entry of g_board, clearing every page, not
        // only the current one.
        for (board_record& b : g_board)
            b = board_record {};
    }
    // Builds the frame at 1024 by 700, shows it and pumps once, so the splitters, bands and views
    // have their real geometry before a test measures or clicks them.
    std::unique_ptr<CMainFrame> make_frame()
    {
        auto frame = std::make_unique<CMainFrame>();
        frame->resize(1024, 700);
        frame->show();
        pump();
        return frame;
    }
    // The caption the room and connect messages write is the frame's window title.
    QString caption(CMainFrame& f) const { return f.windowTitle(); }
    // Connected, logged in, in room 2 with the meeting started; or none of it.
    static void set_in_meeting(bool on)
    {
        // Puts all four session flags in one state together, since the frame's command rules read
        // them as a set; off means room number -1, the value used elsewhere for no room.
        g_connected_to_server = on ? 1 : 0;
        g_logged_in = on ? 1 : 0;
        g_room_number = on ? 2 : -1;
        g_meeting_started = on ? 1 : 0;
    }

    // Its root() is the folder the tests write their recording files under.
    TempHome home;
    // Collects each box text for later comparison and answers with what answer_with queued.
    ScriptedMessageBoxes boxes;
};

} // namespace

// Creating the frame registers it as g_main_frame and in the main-frame window slot; destroying it
// must undo both.
TEST_F(MainFrameTest, StartsWithTheVideoViewAndAllBands)
{
    auto frame = make_frame();
    // Window messages are delivered through the slot, so a frame that failed to register would
    // miss every one of them.
    EXPECT_EQ(g_main_frame, frame.get());
    EXPECT_TRUE(window_exists(WindowSlot::main_frame));
    // The video view is the one shown at start; the board, share and playback views stay hidden
    // until switched to.
    EXPECT_EQ(g_current_view, upper_view_video);
    CBrenmoView& right = *frame->brenmo_view();
    EXPECT_EQ(right.visible_upper_view(), right.upper_view(upper_view_video));
    EXPECT_TRUE(right.video_view()->isVisible());
    EXPECT_FALSE(right.board_view()->isVisible());
    EXPECT_FALSE(right.share_view()->isVisible());
    EXPECT_FALSE(right.playback_view()->isVisible());
    EXPECT_TRUE(right.chat_view()->isVisible());
    // All three bands are shown when no setting says otherwise.
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE(frame->band_shown(band)) << band;
    // The bands in the rebar's order: 161, 131, 144; the talk band 60 pixels at least.
    ASSERT_EQ(frame->rebar()->band_count(), 3);
    // The rebar keeps its bands in this order, which the band indices 0, 1 and 2 used throughout
    // the tests depend on.
    EXPECT_EQ(frame->band(0)->resource_id(), 161);
    EXPECT_EQ(frame->band(1)->resource_id(), 131);
    EXPECT_EQ(frame->band(2)->resource_id(), 144);
    EXPECT_GE(frame->rebar()->band_rect(0).width(), talk_bar_width_px);
    // No meeting runs: the clock pane is empty.
    EXPECT_EQ(frame->meeting_clock_text(), "");
    // The bands carry their commands, each with its tool tip, enabled as its action is.
    for (int id : { 32834, 32890 })
        EXPECT_FALSE(frame->band(0)->button_rect(id).isEmpty()) << id;
    // Each listed command must own a non-empty button rectangle on its band, which is how a user
    // reaches it.
    for (int id : { 32785, 32805, 32786 })
        EXPECT_FALSE(frame->band(1)->button_rect(id).isEmpty()) << id;
    // The largest band holds nine commands, among them the connect command whose tip is checked
    // below.
    for (int id : { 32810, 32812, 32811, 32808, 32809, 32806, 32820, 32817, 32818 })
        EXPECT_FALSE(frame->band(2)->button_rect(id).isEmpty()) << id;
    // Tool tips are read per command id from the band that holds the button.
    EXPECT_EQ(frame->band(2)->tip(32810), "Connect to server");
    EXPECT_EQ(frame->band(0)->tip(32890), "Show me");
    // With the fresh global state nothing is connected; 32810 stands enabled while 32809 stands
    // disabled, as their actions are.
    EXPECT_TRUE(frame->band(2)->is_enabled(32810));
    EXPECT_FALSE(frame->band(2)->is_enabled(32809));
    // Destroying the frame must clear g_main_frame and free its window slot, or later messages
    // would be delivered to a deleted window.
    frame.reset();
    EXPECT_EQ(g_main_frame, nullptr);
    EXPECT_FALSE(window_exists(WindowSlot::main_frame));
}

TEST_F(MainFrameTest, BandsFollowTheSettingsAndTheirToggles)
{
    // One startup case: the three stored setting strings and the bands expected shown for them.
    struct Case {
        const char* talk;
        const char* draw;
        const char* misc;
        bool shown[3];
    };
    // Only the exact text "0" hides a band; an empty value, "1", "5", "-1" and "x" all leave it
    // shown, so any unreadable or unexpected value falls back to showing.
    const Case cases[] = {
        { "", "", "", { true, true, true } },
        { "0", "", "", { false, true, true } },
        { "1", "0", "0", { true, false, false } },
        { "5", "-1", "x", { true, true, true } },
    };
    // The settings are written before each frame is made because the frame reads them only while
    // it is being built.
    for (const Case& c : cases) {
        reg_write("general", "show_talk_bar", c.talk);
        reg_write("general", "show_draw_bar", c.draw);
        reg_write("general", "show_misc_bar", c.misc);
        auto frame = make_frame();
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ(frame->band_shown(band), c.shown[band]) << c.talk << c.draw << c.misc << " band " << band;
        EXPECT_EQ(frame->commands().action(cmd::audio_video_bar)->isChecked(), c.shown[0]);
        EXPECT_EQ(frame->commands().action(cmd::ctrl_bar)->isChecked(), c.shown[1]);
        EXPECT_EQ(frame->commands().action(cmd::misc_bar)->isChecked(), c.shown[2]);
    }

    // Clears all three settings so the frame below starts with every band shown.
    reg_write("general", "show_talk_bar", "");
    reg_write("general", "show_draw_bar", "");
    reg_write("general", "show_misc_bar", "");
    auto frame = make_frame();
    // Each toggle command paired with the setting it writes; the order differs from the band order
    // to show each pair acts on its own.
    const std::pair<int, const char*> toggles[] = { { cmd::misc_bar, "show_misc_bar" }, { cmd::ctrl_bar, "show_draw_bar" },
                                                    { cmd::audio_video_bar, "show_talk_bar" } };
    // One trigger from the shown state hides the band, stores 0 under its setting and unchecks the
    // action.
    for (auto [id, setting] : toggles) {
        frame->commands().action(id)->trigger();
        // Starts at -1 so a value that was never written cannot pass as 0.
        int stored = -1;
        reg_read_int("general", setting, stored);
        EXPECT_EQ(stored, 0) << setting;
        EXPECT_FALSE(frame->commands().action(id)->isChecked()) << setting;
    }
    for (int band = 0; band < 3; ++band)
        EXPECT_FALSE(frame->band_shown(band)) << band;
    // The server's talk-mode change brings the talk band back.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_SHOW_TALK_BAR);
    // The message is posted, so it is only handled once the event loop runs.
    pump();
    EXPECT_TRUE(frame->band_shown(0));
    // The frame's own show_talk_bar field is set to 1 as well as the band shown and the action
    // checked, keeping all three in step.
    EXPECT_EQ(frame->show_talk_bar, 1);
    EXPECT_TRUE(frame->commands().action(cmd::audio_video_bar)->isChecked());
}

// Every valid index returns 0, becomes g_current_view and leaves exactly one of the four upper
// views visible.
TEST_F(MainFrameTest, SwitchesOneUpperViewAtATime)
{
    auto frame = make_frame();
    CBrenmoView& right = *frame->brenmo_view();
    for (int index : { upper_view_board, upper_view_share, upper_view_playback, upper_view_video }) {
        EXPECT_EQ(frame->show_upper_view(index), 0);
        EXPECT_EQ(g_current_view, index);
        // Upper view indices run from 1 to 4, so this covers every view.
        for (int other = 1; other <= 4; ++other)
            EXPECT_EQ(right.upper_view(other)->isVisible(), other == index) << index << " " << other;
    }
    // The share view has its own switch method, which gives the same result as show_upper_view
    // with the share index.
    EXPECT_EQ(frame->switch_to_share_view(), 0);
    EXPECT_EQ(g_current_view, upper_view_share);
    // Indices outside 1 to 4, including 0 and negatives, return -1 and leave the current view as
    // it was.
    for (int bad : { 0, 5, -1, 99 }) {
        EXPECT_EQ(frame->show_upper_view(bad), -1);
        EXPECT_EQ(g_current_view, upper_view_share);
    }
    // The presenter's view, pushed to this attendee, is followed.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_UPPER_VIEW, upper_view_board);
    pump();
    EXPECT_EQ(g_current_view, upper_view_board);
    EXPECT_TRUE(right.upper_view(upper_view_board)->isVisible());
    // An out-of-range index in the message is ignored just as in a direct call: the board view
    // stays.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_UPPER_VIEW, 9);
    pump();
    EXPECT_EQ(g_current_view, upper_view_board);
    frame->switch_to_share_view();

    // The board's reload stands disabled while the shared screen is up.
    g_offline_board = 1;
    // Action states are recomputed only on refresh(), so each change of view is followed by one
    // before reading.
    frame->commands().refresh();
    EXPECT_FALSE(frame->commands().action(cmd::board_reload)->isEnabled());
    frame->switch_to_board_view();
    frame->commands().refresh();
    EXPECT_TRUE(frame->commands().action(cmd::board_reload)->isEnabled());
    g_offline_board = 0;
}

TEST_F(MainFrameTest, SplitterSizesSurviveARestartAndBadOnesGiveTheDefaults)
{
    // Splitter sizes are read through out-parameters; only the current size is returned and the
    // minimum is dropped.
    auto column = [](CMySplitterWnd* s, int col) {
        int current = 0, min_px = 0;
        s->GetColumnInfo(col, current, min_px);
        return current;
    };
    auto row = [](CMySplitterWnd* s, int r) {
        int current = 0, min_px = 0;
        s->GetRowInfo(r, current, min_px);
        return current;
    };
    // Set inside the first block and checked after that frame has been closed.
    int wider = 0;
    {
        // The first frame lives in its own scope, so it is closed and destroyed before the second
        // frame reads the stored sizes.
        auto frame = make_frame();
        // The default, or wider when the left panel's tabs or members page need it.
        EXPECT_EQ(column(frame->outer_splitter(), 0), std::max(200, frame->left_form()->minimumWidth()));
        // Sixty pixels over the minimum is always a legal width and always differs from the
        // default, so the saved value can be told apart.
        wider = frame->left_form()->minimumWidth() + 60;
        frame->outer_splitter()->SetColumnInfo(0, wider, splitter_min_px);
        frame->outer_splitter()->RecalcLayout();
        CMySplitterWnd* inner = frame->brenmo_view()->splitter();
        // Row 0 gets the two rows' total minus 250, leaving row 1 about 250; with rows of 400 and
        // 200 the total is 600 and row 0 becomes 350.
        inner->SetRowInfo(0, row(inner, 0) + row(inner, 1) - 250, splitter_min_px);
        inner->RecalcLayout();
        // Closing is what stores the splitter sizes in the settings, which the read below
        // confirms.
        frame->close();
        pump();
    }
    int left = 0;
    reg_read_int("general", "left_panel_width", left);
    EXPECT_EQ(left, wider);
    auto frame = make_frame();
    EXPECT_EQ(column(frame->outer_splitter(), 0), wider);
    // Row 1 comes back within 2 pixels of the 250 set before closing.
    EXPECT_NEAR(row(frame->brenmo_view()->splitter(), 1), 250, 2);
    frame.reset();

    // A negative width and a non-numeric height are both rejected, and the frame uses its default
    // sizes instead.
    reg_write("general", "left_panel_width", "-40");
    reg_write("general", "upper_view_height", "nonsense");
    auto fresh = make_frame();
    EXPECT_EQ(column(fresh->outer_splitter(), 0), std::max(200, fresh->left_form()->minimumWidth()));
}

TEST_F(MainFrameTest, WindowMessagesShowTheirTexts)
{
    auto frame = make_frame();
    // These names and numbers feed the formatted texts in the cases below; the room caption is
    // built as server display name, room name and current room name joined with ": ".
    g_server_display_name.set("Local");
    g_login_name.set("ann");
    g_room_name.set("Lobby");
    g_current_room_name.set("Lobby");
    g_newest_version_major = 1;
    g_newest_version_minor = 9;
    g_newest_version_build = 5;
    g_new_presenter_name.set("cy");
    g_new_chairman_name.set("dan");
    g_presenter_applicant.set("eve");

    // The frame's notices go to the event notices, the questions to boxes.
    std::vector<std::string> notices;
    // Notices are collected here in place of the event notice display, so a case can check exactly
    // which texts it produced.
    set_event_notice_sink([&notices](const std::string& text) { notices.push_back(text); });
    enum class Where { box, notice, caption };
    struct Case {
        const char* name;
        std::function<void()> setup;
        uint32_t msg;
        Where where;
        const char* text;
    };
    // The setups act on shared globals in order: the free lance case relies on g_talk_allowed
    // still being 0 from the chairman case before it.
    const Case cases[] = {
        { "talk started, talk allowed", [] { g_talk_allowed = 1; }, WM_MY_MSG_TALK_STARTED, Where::notice, "Talking Started." },
        { "talk started, chairman mode", [] { g_talk_allowed = 0; g_chairman_control_mode = 1; }, WM_MY_MSG_TALK_STARTED,
          Where::notice, "Talking started, it is in chairman control mode, only Chairman could allow people to talk." },
        { "talk started, free lance", [] { g_chairman_control_mode = 0; }, WM_MY_MSG_TALK_STARTED, Where::notice,
          "Talking started, it is in free lance mode, please click \"Take over microphone\" button to talk." },
        { "talk stopped", {}, WM_MY_MSG_TALK_STOPPED, Where::notice, "Talking stopped." },
        { "desktop denied", {}, WM_MY_MSG_SHARE_DESKTOP_DENIED, Where::notice,
          "Share desktop denied.\nAnother desktop or application already in share." },
        { "desktop approved", {}, WM_MY_MSG_SHARE_DESKTOP_APPROVED, Where::notice,
          "Share desktop approved.\nThe main window is minimised while your desktop is shared; it comes back when the share ends." },
        { "application ended", {}, WM_MY_MSG_SHARE_APP_ENDED, Where::notice, "Application Sharing Stopped." },
        { "desktop ended", {}, WM_MY_MSG_SHARE_DESK_ENDED, Where::notice, "Desktop Sharing Stopped." },
        { "chairman denied", {}, WM_MY_MSG_CHAIRMAN_DENIED, Where::notice,
          "Chairman request denied, password not correct or chairman already exist." },
        { "chairman approved", {}, WM_MY_MSG_CHAIRMAN_APPROVED, Where::notice, "Chairman request approved." },
        { "chairman given up", {}, WM_MY_MSG_CHAIRMAN_GIVEN_UP, Where::notice, "Chairman gived up." },
        { "presenter approved", {}, WM_MY_MSG_PRESENTER_APPROVED, Where::notice, "Presenter request approved." },
        { "presenter given up", {}, WM_MY_MSG_PRESENTER_GIVEN_UP, Where::notice, "Presenter gived up." },
        { "presenter denied", {}, WM_MY_MSG_PRESENTER_DENIED, Where::notice, "Presenter request denied." },
        { "new version", {}, WM_MY_MSG_NEW_VERSION, Where::box,
          "Tamblo 1.9.5 available, your current version is:1.9.4, would you like to do update?" },
        { "room caption", [] { g_current_room_name.set("Lobby"); }, WM_MY_MSG_ROOM_CAPTION, Where::caption,
          "Local: Lobby: Lobby" },
        { "chairman control mode", {}, WM_MY_MSG_CHAIRMAN_CONTROL_MODE, Where::notice,
          "Changed to Chairman Control  Mode, only the person designated by Chairman could talk." },
        { "free lance mode", {}, WM_MY_MSG_FREE_LANCE_MODE, Where::notice,
          "Changed to Free Lance Mode, please click \"Take over microphone\" button to talk." },
        { "become presenter", {}, WM_MY_MSG_BECOME_PRESENTER, Where::notice, "cy become presenter." },
        { "become chairman", {}, WM_MY_MSG_BECOME_CHAIRMAN, Where::notice, "dan become chairman." },
        { "presenter apply, not chairman", [] { g_is_chairman = 0; }, WM_MY_MSG_PRESENTER_APPLY, Where::notice,
          "eve apply for presenter." },
        { "presenter apply asks the chairman", [] { g_is_chairman = 1; }, WM_MY_MSG_PRESENTER_APPLY, Where::box,
          "eve apply for presenter.\nDo you want to approve it" },
    };
    // These messages carry a body pointer and length, so they are sent from a worker and handled
    // while the body is still alive; the others are posted without a body.
    const uint32_t sent_with_body[] = { WM_MY_MSG_CHAIRMAN_DENIED, WM_MY_MSG_CHAIRMAN_APPROVED, WM_MY_MSG_CHAIRMAN_GIVEN_UP,
                                        WM_MY_MSG_PRESENTER_APPROVED, WM_MY_MSG_PRESENTER_GIVEN_UP,
                                        WM_MY_MSG_PRESENTER_DENIED, WM_MY_MSG_NEW_VERSION };
    // Each case starts from a cleared status, caption, box list and notice list, so only its own
    // output is seen.
    for (const Case& c : cases) {
        boxes.clear();
        notices.clear();
        frame->set_status_text({});
        frame->set_caption_text("Tamblo");
        if (c.setup)
            c.setup();
        bool sent = std::find(std::begin(sent_with_body), std::end(sent_with_body), c.msg) != std::end(sent_with_body);
        // The body is passed as its pointer in wparam and its length in lparam.
        std::string body = "ann";
        if (sent)
            send_from_worker(c.msg, reinterpret_cast<uintptr_t>(body.c_str()), static_cast<intptr_t>(body.size()));
        else
            post_window_message(WindowSlot::main_frame, c.msg, c.msg == WM_MY_MSG_PRESENTER_APPLY ? 7 : 0);
        // Lets a posted message reach the frame before the check.
        pump();
        switch (c.where) {
        // A question may come with other boxes, so it is enough that the text is among those
        // shown.
        case Where::box: {
            std::vector<std::string> texts = boxes.texts();
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.name;
            break;
        }
        case Where::notice:
            // A notice case must produce exactly that one notice and no box at all.
            EXPECT_EQ(notices, std::vector<std::string> { c.text }) << c.name;
            EXPECT_TRUE(boxes.texts().empty()) << c.name;
            break;
        case Where::caption: EXPECT_EQ(caption(*frame).toStdString(), c.text) << c.name; break;
        }
    }
    // Clears the sink so later notices no longer write into the local vector, which is about to go
    // out of scope.
    set_event_notice_sink(nullptr);
    // The flags the role messages set and clear.
    send_from_worker(WM_MY_MSG_CHAIRMAN_APPROVED, reinterpret_cast<uintptr_t>("ann"), 3);
    EXPECT_EQ(g_is_chairman, 1);
    send_from_worker(WM_MY_MSG_CHAIRMAN_GIVEN_UP, reinterpret_cast<uintptr_t>("ann"), 3);
    EXPECT_EQ(g_is_chairman, 0);
    send_from_worker(WM_MY_MSG_PRESENTER_APPROVED, reinterpret_cast<uintptr_t>("ann"), 3);
    EXPECT_EQ(g_is_presenter, 1);
    send_from_worker(WM_MY_MSG_PRESENTER_GIVEN_UP, reinterpret_cast<uintptr_t>("ann"), 3);
    EXPECT_EQ(g_is_presenter, 0);
    // Not logged in ends the session's room state.
    g_logged_in = 1;
    g_room_number = 4;
    g_meeting_started = 1;
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_NOT_LOGGED_IN);
    pump();
    EXPECT_EQ(g_logged_in, 0);
    EXPECT_EQ(g_room_number, -1);
    EXPECT_EQ(g_meeting_started, 0);
    EXPECT_EQ(g_current_room_name.get(), "");
}

// A chairman flooded with one member's presenter applications is asked
// once at a time; the repeats while the question is open are dropped.
TEST_F(MainFrameTest, RepeatedPresenterApplicationsAskTheChairmanOnceAtATime)
{
    // The application only becomes a question when this member is chairman; otherwise it is a
    // notice.
    auto frame = make_frame();
    g_is_chairman = 1;
    g_presenter_applicant.set("eve");
    // Open as a modal box is: the window messages go on meanwhile.
    struct ModalBoxes : MessageBoxPresenter {
        int show(MessageBoxKind, int, const std::string& text) override
        {
            texts.push_back(text);
            pump(50);
            return IDNO;
        }
        std::vector<std::string> texts;
    } modal;
    set_message_box_presenter(&modal);
    // Five applications are queued before any is handled.
    for (int i = 0; i < 5; ++i)
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_PRESENTER_APPLY, 7);
    // Long enough for the first question and all four repeats to be dispatched.
    pump(100);
    // Only one question appears: the repeats that arrive while it is open are dropped, not queued
    // for later.
    EXPECT_EQ(modal.texts, std::vector<std::string> { "eve apply for presenter.\nDo you want to approve it" });
    // Puts the fixture's presenter back before the local presenter goes out of scope.
    set_message_box_presenter(&boxes);
    g_is_chairman = 0;
}

TEST_F(MainFrameTest, MemberNoticesCarryTheNameCutTo127)
{
    auto frame = make_frame();
    // Each member message and the format whose %s takes the member's name.
    const std::pair<uint32_t, const char*> notices[] = {
        { WM_MY_MSG_HAND_RAISED, "%s raised hand." },       { WM_MY_MSG_HAND_LOWERED, "%s lowered hand." },
        { WM_MY_MSG_MEMBER_JOINED, "%s joined conference." }, { WM_MY_MSG_MEMBER_LEFT, "%s left conference." },
        { WM_MY_MSG_TALKER_CHANGED, "%s becomes the talking person." },
        { WM_MY_MSG_TALKER_GAVE_UP, "%s giveup talking." },
    };
    std::vector<std::string> sounds;
    // Replaces sound playing with a recorder of the requested paths, so the test neither needs nor
    // makes audio.
    main_frame_hooks().play_sound = [&](const std::string& path) { sounds.push_back(path); };
    // At 300 characters, longer than the 127 the notice keeps.
    std::string long_name(300, 'n');
    for (auto [msg, format] : notices) {
        for (const std::string& name : { std::string("bob"), long_name }) {
            // lparam stays 0 for these member messages; the name is given by its pointer alone.
            send_from_worker(msg, reinterpret_cast<uintptr_t>(name.c_str()), 0);
            // The expected text cuts the name to 127 characters first: a 300-letter name yields
            // 127 letters followed by the format's tail.
            std::string want = format_text(format, cut_copy(name, 127).c_str());
            EXPECT_EQ(frame->status_text().toStdString(), want) << format;
        }
    }
    // Twelve sends give two sounds, so exactly one message kind plays one, once for each name; the
    // first requested path ends with the knock file.
    ASSERT_EQ(sounds.size(), 2u);
    // The name "sound/knock_door.wav" is 20 characters long; requiring a longer path shows a
    // folder comes before it.
    EXPECT_TRUE(sounds[0].size() > 20 && sounds[0].substr(sounds[0].size() - 20) == "sound/knock_door.wav") << sounds[0];
    main_frame_hooks().play_sound = {};
}

// The knock of a join is played from the program's folder through the
// program's sound backend: here real ALSA, whose default PCM records to a file.
TEST_F(MainFrameTest, AJoinKnocksThroughTheSoundBackend)
{
    // Taps ALSA's default PCM under the test home, so what the program plays can be compared with
    // the expected samples.
    AlsaFileTap tap(home.root());
    // Chosen before the frame is made so the frame's players open their devices from it.
    use_voice_audio_backend(platform::make_audio_backend("alsa"));
    auto frame = make_frame();
    // The frame fills this hook itself; the join sound would not reach the backend without it.
    ASSERT_TRUE(main_frame_hooks().play_sound) << "the frame plays the join sound itself";
    std::string folder;
    // get_data_path returns 0 on success; the folder is joined directly to the relative name, so
    // it ends with its separator.
    ASSERT_EQ(get_data_path(folder), 0);
    std::vector<uint8_t> knock;
    // The file is read into unsigned 8-bit samples at 8000 per second, as tap.heard compares them.
    ASSERT_EQ(platform::read_wav_as_u8_8000(folder + "sound/knock_door.wav", knock), 0);
    std::string name = "bob";
    send_from_worker(WM_MY_MSG_MEMBER_JOINED, reinterpret_cast<uintptr_t>(name.c_str()), 0);
    EXPECT_EQ(frame->status_text().toStdString(), "bob joined conference.");
    // On failure the count of bytes the tap received shows whether anything was played at all.
    EXPECT_TRUE(tap.heard(knock)) << tap.played().size() << " bytes played";
    EXPECT_TRUE(boxes.texts().empty());
    frame.reset();
    // The backend is reset only after the frame, whose players use it, has been destroyed.
    use_voice_audio_backend(nullptr);
}

TEST_F(MainFrameTest, ConnectedShowsTheGreetingAndAskedForNoLoginWhileTheLauncherLogsIn)
{
    auto frame = make_frame();
    g_server_display_name.set("Local");
    std::string greeting = "Welcome";
    // The connect message clears this flag, so no login is asked while the launcher logs in.
    g_launch_params_given = 1;
    // lparam 7 is the greeting's length.
    send_from_worker(WM_MY_MSG_CONNECTED, reinterpret_cast<uintptr_t>(greeting.c_str()), 7);
    // The caption becomes "Connected: " followed by the server display name.
    EXPECT_EQ(caption(*frame), "Connected: Local");
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Welcome" });
    EXPECT_EQ(g_launch_params_given, 0);
    // Greetings are cut to 2047 characters.
    boxes.clear();
    // Five thousand characters are shown as a box of 2047.
    std::string long_greeting(5000, 'g');
    send_from_worker(WM_MY_MSG_CONNECTED, reinterpret_cast<uintptr_t>(long_greeting.c_str()), 5000);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].size(), 2047u);
}

TEST_F(MainFrameTest, NullOrOverLongBodiesAreDroppedWithOneLogLine)
{
    auto frame = make_frame();
    struct Case {
        uint32_t msg;
        const char* body;
        intptr_t len;
    };
    // One hundred bytes over the limit a message body may have.
    std::string huge(window_message_body_limit + 100, 'x');
    // Each case is dropped: a null body with any length, a body over the limit, a negative length,
    // or an oversized name given by pointer alone.
    const Case cases[] = {
        { WM_MY_MSG_CONNECTED, nullptr, 0 },
        { WM_MY_MSG_CONNECTED, huge.c_str(), static_cast<intptr_t>(huge.size()) },
        { WM_MY_MSG_PRIVATE_CHAT_FROM_SERVER, nullptr, 5 },
        { WM_MY_MSG_PRIVATE_CHAT_FROM_SERVER, "a:b", -3 },
        { WM_MY_MSG_HAND_RAISED, nullptr, 0 },
        { WM_MY_MSG_MEMBER_JOINED, huge.c_str(), 0 },
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so the count covers only that case's message.
        LogCapture log;
        boxes.clear();
        frame->set_status_text({});
        send_from_worker(c.msg, reinterpret_cast<uintptr_t>(c.body), c.len);
        // A dropped body writes exactly one log line and shows neither a box nor a status text.
        EXPECT_EQ(log.lines().size(), 1u) << c.msg;
        EXPECT_TRUE(boxes.texts().empty()) << c.msg;
        EXPECT_TRUE(frame->status_text().isEmpty()) << c.msg;
    }
    // A private chat opens the writer's dialog with the line; one the dialogs
    // cannot read says so in the log.
    LogCapture log;
    // The writer's name is the text before the colon and the line the text after it; the dialog
    // shows them as "bob: hi". Length 6 covers "bob:hi".
    send_from_worker(WM_MY_MSG_PRIVATE_CHAT_FROM_SERVER, reinterpret_cast<uintptr_t>("bob:hi"), 6);
    ASSERT_NE(find_private_chat("bob"), nullptr);
    EXPECT_EQ(find_private_chat("bob")->conversation()->toPlainText(), "bob: hi");
    // A body without a colon cannot be split into writer and line, so only the log line below
    // results.
    send_from_worker(WM_MY_MSG_PRIVATE_CHAT_FROM_SERVER, reinterpret_cast<uintptr_t>("no colon"), 8);
    EXPECT_TRUE(log.contains("something goes wrong in CMainFrame::OnMyMsgPrivateChatFromServer\n"));
    // Closes the dialog opened above so it does not outlive the frame.
    destroy_private_chats();
}

TEST_F(MainFrameTest, MeetingTimeSetsTheClockWhichRunsUntilTheMeetingStopsAndOpensMe)
{
    auto frame = make_frame();
    // The meeting must be marked started for the clock to keep running.
    g_meeting_started = 1;
    // wparam is seconds since the start: 3723 is 1 hour, 2 minutes and 3 seconds, shown as
    // 01:02:03.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_MEETING_TIME, 3723);
    pump();
    EXPECT_EQ(frame->meeting_clock_text(), "Meeting Started: 01:02:03");
    // The same message opens the "Me" dialog.
    ASSERT_NE(g_dlg_show_me, nullptr);
    EXPECT_TRUE(g_dlg_show_me->is_shown());
    // The clock moves on by itself (a late timer may skip a second).
    EXPECT_TRUE(pump_until(
        [&] {
            const QString t = frame->meeting_clock_text();
            // The fixed-width time compares as text in time order, so a later second sorts after
            // "01:02:03" even if a late timer skips one.
            return t.startsWith("Meeting Started: 01:02:") && t > "Meeting Started: 01:02:03";
        },
        10000))
        << frame->meeting_clock_text().toStdString();
    // Closed here so its reopening by the next message can be seen.
    show_me_cancel();
    // A negative start time is shown as 00:00:00, and the dialog opens again.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_MEETING_TIME, static_cast<uintptr_t>(-20));
    pump();
    EXPECT_EQ(frame->meeting_clock_text(), "Meeting Started: 00:00:00");
    EXPECT_TRUE(g_dlg_show_me->is_shown());
    // The meeting stops: the pane empties.
    g_meeting_started = 0;
    // The clock notices the stopped meeting on a later tick, so the test waits for the empty pane
    // rather than checking at once.
    EXPECT_TRUE(pump_until([&] { return frame->meeting_clock_text().isEmpty(); }, 5000));
    show_me_cancel();
}

TEST_F(MainFrameTest, ShowVideoWithoutACameraSaysSo)
{
    // Set before the frame is made, so no camera is found.
    setenv("TAMBLO_CAMERA", "none", 1);
    auto frame = make_frame();
    frame->commands().action(cmd::show_video)->trigger();
    pump();
    // Showing video with no device gives this one box and leaves the "Me" dialog hidden.
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Video device not available." });
    ASSERT_NE(g_dlg_show_me, nullptr);
    EXPECT_FALSE(g_dlg_show_me->is_shown());
}

TEST_F(MainFrameTest, BoardZoomMessagesSetTheScrollSizeOfTheirBoard)
{
    auto frame = make_frame();
    // wparam is the board index; zoom on doubles page 0's 1600 by 1000 scroll size to 3200 by 2000
    // and the view follows, since 0 is the current page.
    send_from_worker(WM_MY_MSG_BOARD_ZOOM_ON, 0, 0);
    EXPECT_EQ(g_board[0].half_size, 1);
    EXPECT_EQ(g_board[0].scroll_width, 3200);
    EXPECT_EQ(g_board[0].scroll_height, 2000);
    EXPECT_EQ(frame->brenmo_view()->board_view()->scroll_size(), QSize(3200, 2000));
    send_from_worker(WM_MY_MSG_BOARD_ZOOM_OFF, 0, 0);
    EXPECT_EQ(g_board[0].half_size, 0);
    EXPECT_EQ(frame->brenmo_view()->board_view()->scroll_size(), QSize(1600, 1000));
    // Another board keeps the view as it is.
    send_from_worker(WM_MY_MSG_BOARD_ZOOM_ON, 3, 0);
    EXPECT_EQ(g_board[3].half_size, 1);
    EXPECT_EQ(frame->brenmo_view()->board_view()->scroll_size(), QSize(1600, 1000));
    LogCapture log;
    // Board index 10 lies outside the pages and is logged once instead of being applied.
    send_from_worker(WM_MY_MSG_BOARD_ZOOM_ON, 10, 0);
    EXPECT_EQ(log.lines().size(), 1u);
    // The zoom command flips the current board and records nothing while no recording runs.
    g_current_board = 0;
    // Each trigger flips half_size of the current page and leaves the action checked to match.
    frame->commands().action(cmd::board_zoom)->trigger();
    EXPECT_EQ(g_board[0].half_size, 1);
    EXPECT_TRUE(frame->commands().action(cmd::board_zoom)->isChecked());
    frame->commands().action(cmd::board_zoom)->trigger();
    EXPECT_EQ(g_board[0].half_size, 0);
}

TEST_F(MainFrameTest, OffLineBoardCommandsActLocally)
{
    auto frame = make_frame();
    CommandRegistry& r = frame->commands();
    // Drawing tools are disabled at start, since the frame is neither in a meeting nor off line.
    r.refresh();
    EXPECT_FALSE(r.action(cmd::tool_pen)->isEnabled());
    // Work off line enables the tools without a server.
    r.action(cmd::work_offline)->trigger();
    EXPECT_EQ(g_offline_board, 1);
    EXPECT_TRUE(r.action(cmd::work_offline)->isChecked());
    EXPECT_TRUE(r.action(cmd::tool_pen)->isEnabled());
    // Commands with a negative tool code are not drawing tools and are skipped; each other one
    // sets page 0's tool and becomes checked.
    for (const FrameCommand& c : frame_commands()) {
        if (c.tool_code < 0)
            continue;
        r.action(c.id)->trigger();
        EXPECT_EQ(g_board[0].tool, c.tool_code);
        EXPECT_TRUE(r.action(c.id)->isChecked());
    }
    // The tools exclude each other: choosing the pointer unchecks the pen.
    r.action(cmd::tool_pointer)->trigger();
    EXPECT_FALSE(r.action(cmd::tool_pen)->isChecked());
    // Clearing asks first; No keeps the board.
    boxes.answer_with(MessageBoxButton::no);
    r.action(cmd::board_clear)->trigger();
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Are you sure to clear all the content in the current board? Can not undo after done." });
    // Turning off line off disables the tools again.
    r.action(cmd::work_offline)->trigger();
    EXPECT_EQ(g_offline_board, 0);
    EXPECT_FALSE(r.action(cmd::tool_pen)->isEnabled());
}

TEST_F(MainFrameTest, ShareCommandsKeepThePresenterRuleAndCancelSendsNothing)
{
    auto frame = make_frame();
    // Sets a running meeting in chairman control mode with this member not presenter.
    g_connected_to_server = 1;
    g_logged_in = 1;
    g_room_number = 2;
    g_meeting_started = 1;
    g_chairman_control_mode = 1;
    g_is_presenter = 0;
    frame->commands().refresh();
    // The share commands stay enabled for a non-presenter; the presenter rule is applied when the
    // command runs, with a box.
    EXPECT_TRUE(frame->commands().action(cmd::share_desktop)->isEnabled());
    // trigger returns true because the command ran, even though it only explained that it cannot
    // share.
    EXPECT_TRUE(frame->commands().trigger(cmd::share_desktop));
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Only presenter can do this in Chairman control mode." });
    boxes.clear();
    EXPECT_TRUE(frame->commands().trigger(cmd::share_application));
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Only presenter can do this in Chairman control mode." });
    boxes.clear();
    g_is_presenter = 1;
    // As presenter the question about remote control is asked; Cancel leaves desktop sharing off.
    boxes.answer_with(MessageBoxButton::cancel);
    EXPECT_TRUE(frame->commands().trigger(cmd::share_desktop));
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Do you allow others to control your desktop?" });
    EXPECT_EQ(g_sharing_desktop, 0);
    // Resets the mode and role so later tests start from the fixture's defaults.
    g_chairman_control_mode = 0;
    g_is_presenter = 0;
}

TEST_F(MainFrameTest, ViewEventHistoryShowsTheNoticesSoFar)
{
    auto frame = make_frame();
    // Installs the notice display, whose collected texts the history dialog shows.
    install_event_notices();
    std::string name = "bob";
    send_from_worker(WM_MY_MSG_MEMBER_JOINED, reinterpret_cast<uintptr_t>(name.c_str()), 0);
    // Posted without a body, the approval still yields its notice text.
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_CHAIRMAN_APPROVED);
    pump();
    ASSERT_TRUE(frame->commands().trigger(cmd::event_history));
    pump();
    CDlgEventHistory* history = event_history_dialog();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    // The history holds the notices in the order they came, one per line, each ending with a
    // newline.
    EXPECT_EQ(history->edit()->toPlainText(), "bob joined conference.\nChairman request approved.\n");
    EXPECT_TRUE(boxes.texts().empty());
    remove_event_notices();
}

TEST_F(MainFrameTest, EveryCommandIsHandledAndReachable)
{
    auto frame = make_frame();
    // In a meeting so that commands disabled outside one can still be checked for their handler.
    set_in_meeting(true);
    frame->commands().refresh();
    for (int id : { cmd::connect_server, cmd::login, cmd::join_meeting_room, cmd::start_meeting, cmd::stop_meeting,
                    cmd::logout, cmd::meeting_talk, cmd::about, cmd::share_desktop, cmd::share_application, cmd::share_browser,
                    cmd::pen_colour, cmd::pen_width, cmd::board_font, cmd::paste_window, cmd::print, cmd::options,
                    cmd::volume_control, cmd::text_chat, cmd::reload_chat, cmd::full_screen, cmd::play_record, cmd::invite_url,
                    cmd::invite_outlook, cmd::play_pause, cmd::play_stop })
        EXPECT_TRUE(frame->commands().has_handler(id)) << id;
    // Every command is in the registry, and each reaches the user through the menu or a band.
    std::set<QAction*> reachable;
    // Walks each menu and its submenus recursively, so nested entries count as reachable.
    std::function<void(QMenu*)> add_menu = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            reachable.insert(a);
            if (a->menu())
                add_menu(a->menu());
        }
    };
    for (int m = 0; m < frame->menu_count(); ++m)
        add_menu(frame->menu(m));
    // A command with a non-empty button rectangle on any band is reachable through that band.
    for (int band = 0; band < 3; ++band) {
        for (const FrameCommand& c : frame_commands()) {
            if (!frame->band(band)->button_rect(c.id).isEmpty())
                reachable.insert(frame->commands().action(c.id));
        }
    }
    for (const FrameCommand& c : frame_commands()) {
        ASSERT_NE(frame->commands().action(c.id), nullptr) << c.id;
        // join_meeting_room_2 is the only command exempt from needing a menu entry or band button.
        if (c.id != cmd::join_meeting_room_2) {
            EXPECT_TRUE(reachable.count(frame->commands().action(c.id))) << c.id;
        }
    }
}

// Every shape is an entry of the Whiteboard menu's Shapes and a button of the
// drawing band's drop-down; each sets its code, and the band's button shows
// the shape in use, checked, or the last one chosen.
TEST_F(MainFrameTest, ShapesComeFromTheWhiteboardMenuAndTheDrawingBandsDropDown)
{
    auto frame = make_frame();
    set_in_meeting(true);
    frame->commands().refresh();
    board_record& page = g_board[0];
    // The shapes submenu is found under the fifth menu by its object name.
    QMenu* shapes = frame->menu(4)->findChild<QMenu*>("menu_shapes");
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(frame->menu(4)->title(), "&Whiteboard");
    std::vector<QAction*> entries;
    // Separators are not shapes, so they are left out before comparing the count.
    for (QAction* a : shapes->actions())
        if (!a->isSeparator())
            entries.push_back(a);
    // One entry per shape tool, in the same order, so entry i can be compared with tool i.
    ASSERT_EQ(entries.size(), board_shape_tools().size());
    CMyToolBar* band = frame->band(1);
    const QRect button = band->button_rect(board_shape_palette_id);
    ASSERT_FALSE(button.isEmpty());
    // The shapes button is as wide as a plain button plus the drop-down arrow.
    EXPECT_EQ(button.width(), band->button_rect(32786).width() + band->model().metrics.drop_down_arrow_px);
    EXPECT_FALSE(band->is_checked(board_shape_palette_id));
    // Before any shape is chosen the tip names Arrow.
    EXPECT_EQ(band->tip(board_shape_palette_id), "Shapes: Arrow");
    CBoardShapePalette* palette = frame->shape_palette();
    for (size_t i = 0; i < entries.size(); ++i) {
        const BoardShapeTool& t = board_shape_tools()[i];
        // From the menu.
        EXPECT_EQ(entries[i], frame->commands().action(t.command_id)) << t.command_id;
        EXPECT_EQ(entries[i]->text(), t.text);
        EXPECT_FALSE(entries[i]->icon().isNull()) << t.command_id;
        // Resetting to the pen before each trigger makes every choice a change the button must
        // show.
        page.tool = tool_pen;
        frame->commands().refresh();
        entries[i]->trigger();
        EXPECT_EQ(page.tool, t.code) << t.command_id;
        EXPECT_TRUE(entries[i]->isChecked()) << t.command_id;
        EXPECT_TRUE(band->is_checked(board_shape_palette_id)) << t.command_id;
        EXPECT_EQ(frame->shown_shape_code(), t.code);
        EXPECT_EQ(band->tip(board_shape_palette_id), QString("Shapes: ") + t.text);
        // From the band's drop-down.
        page.tool = tool_pen;
        frame->commands().refresh();
        EXPECT_FALSE(band->is_checked(board_shape_palette_id));
        // Clicking the button's centre opens the palette rather than choosing a shape.
        QTest::mouseClick(band, Qt::LeftButton, Qt::NoModifier, button.center());
        pump();
        ASSERT_TRUE(palette->isVisible()) << t.command_id;
        // The palette opens one pixel below the button's bottom-left corner, in global
        // coordinates.
        EXPECT_EQ(palette->geometry().topLeft(), band->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
        CMyToolBar* row = palette->row_of(t.command_id);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->is_enabled(t.command_id));
        EXPECT_EQ(row->tip(t.command_id), t.text);
        // Clicking a shape in its row closes the palette and sets the same tool as the menu entry
        // does.
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->button_rect(t.command_id).center());
        pump();
        EXPECT_FALSE(palette->isVisible());
        EXPECT_EQ(page.tool, t.code) << t.command_id;
        EXPECT_TRUE(frame->commands().action(t.command_id)->isChecked()) << t.command_id;
        EXPECT_TRUE(row->is_checked(t.command_id)) << t.command_id;
        EXPECT_TRUE(band->is_checked(board_shape_palette_id)) << t.command_id;
    }
    // Another tool: the button stands unchecked with the last shape.
    page.tool = tool_line;
    frame->commands().refresh();
    EXPECT_FALSE(band->is_checked(board_shape_palette_id));
    EXPECT_EQ(frame->shown_shape_code(), 81);
    // A locked page takes no drawing: neither the shapes nor their button.
    page.lock_flag = 1;
    frame->commands().refresh();
    EXPECT_FALSE(band->is_enabled(board_shape_palette_id));
    EXPECT_FALSE(frame->commands().action(32861)->isEnabled());
    EXPECT_FALSE(frame->commands().trigger(32861));
    EXPECT_EQ(page.tool, tool_line);
    page.lock_flag = 0;
}

// The whiteboard's right-click menu takes the frame's states: an item the
// frame would drop is disabled, a toggle shows whether it is on, and every
// enabled item reaches its command.
TEST_F(MainFrameTest, BoardViewMenuShowsTheFramesEnableAndCheckStates)
{
    auto frame = make_frame();
    frame->switch_to_board_view();
    CFormRightUpper1* view = frame->brenmo_view()->board_view();
    board_record& page = g_board[0];
    // The menu's items by their command, with the frame's command each stands for.
    auto menu_items = [&] {
        std::map<int, QAction*> items;
        EXPECT_EQ(view->OnRButtonUp({ 300, 300 }, false), 264);
        for (QAction* a : view->context_menu()->actions())
            if (!a->isSeparator())
                items[a->data().toInt()] = a;
        return items;
    };
    // Two menu ids map to different frame commands, 33070 to 32815 and 33071 to 32943; every other
    // id is the frame's own.
    auto frame_id = [](int id) { return id == 33070 ? 32815 : id == 33071 ? 32943 : id; };
    // The menu items the view forwards to the frame.
    const std::vector<int> forwarded { 32798, 32799, 32866, 32792, 32795, 32800, 32801, 32802, 32822, 32804, 33070, 33071 };
    struct Case {
        const char* name;
        bool in_meeting;
        bool locked;
        bool zoomed;
        bool pointer;
    };
    // Cases cover the meeting flag, the page's lock, zoom and pointer, each set before the menu is
    // built.
    for (const Case& c : { Case { "not in a meeting", false, false, false, false },
                           Case { "in a meeting", true, false, false, false },
                           Case { "locked, zoomed, pointer shown", true, true, true, true },
                           Case { "zoomed, pointer shown", true, false, true, true } }) {
        set_in_meeting(c.in_meeting);
        page.lock_flag = c.locked ? 1 : 0;
        page.half_size = c.zoomed ? 1 : 0;
        page.show_pointer = c.pointer ? 1 : 0;
        std::map<int, QAction*> items = menu_items();
        frame->commands().refresh();
        // Each forwarded item must match the frame's action in enabled and checked state.
        for (int id : forwarded) {
            ASSERT_TRUE(items.count(id)) << id;
            QAction* mine = frame->commands().action(frame_id(id));
            ASSERT_NE(mine, nullptr) << id;
            EXPECT_EQ(items[id]->isEnabled(), mine->isEnabled()) << c.name << " " << id;
            EXPECT_EQ(items[id]->isChecked(), mine->isChecked()) << c.name << " " << id;
            // An enabled item is one the frame runs.
            if (items[id]->isEnabled())
                EXPECT_TRUE(frame->commands().has_handler(frame_id(id))) << id;
        }
        // What the frame disables is seen.
        EXPECT_EQ(items[32800]->isEnabled(), c.in_meeting && !c.locked) << c.name << " Undo";
        EXPECT_EQ(items[32804]->isEnabled(), c.in_meeting && !c.locked) << c.name << " Clear";
        EXPECT_EQ(items[32866]->isEnabled(), c.in_meeting) << c.name << " Lock";
        EXPECT_EQ(items[32866]->isChecked(), c.locked) << c.name << " Lock";
        EXPECT_EQ(items[32792]->isChecked(), c.zoomed) << c.name << " Zoom";
        EXPECT_EQ(items[32795]->isChecked(), c.pointer) << c.name << " Show Pointer";
        EXPECT_TRUE(items[32792]->isEnabled()) << c.name << " Zoom";
    }
    // Undo from the menu reaches the frame: off line it takes the last gesture back.
    g_offline_board = 1;
    page.lock_flag = 0;
    page.half_size = 0;
    // Adds one gesture to page 0, so one item is visible before Undo.
    send_board_line(0, 0, 0, 0, 10, 10, 50, 50, 1, 1);
    ASSERT_EQ(page.visible_count, 1);
    std::map<int, QAction*> items = menu_items();
    ASSERT_TRUE(items[32800]->isEnabled());
    // The item's command id is sent back through the view, as a menu choice would be.
    view->OnCommand(items[32800]->data().toInt());
    pump();
    EXPECT_EQ(page.visible_count, 0);
    g_offline_board = 0;
    // Without the frame nothing is forwarded, so nothing is offered.
    frame.reset();
    // A view on its own disables every forwarded item, since nothing would run it.
    CFormRightUpper1 alone;
    alone.OnRButtonUp({ 300, 300 }, false);
    for (QAction* a : alone.context_menu()->actions())
        if (std::find(forwarded.begin(), forwarded.end(), a->data().toInt()) != forwarded.end())
            EXPECT_FALSE(a->isEnabled()) << a->data().toInt();
}

TEST_F(MainFrameTest, RecordingStartsPausesResumesAndStops)
{
    auto frame = make_frame();
    CommandRegistry& r = frame->commands();
    // The dialog answers with this path; save is expected true, since recording asks where to
    // write.
    std::string path = home.root() + "/meeting.mrd";
    QString asked_filters;
    set_file_dialog_answer([&](const QString& filters, bool save) {
        asked_filters = filters;
        EXPECT_TRUE(save);
        return QString::fromStdString(path);
    });
    r.refresh();
    // Before recording only Start is enabled.
    EXPECT_TRUE(r.action(cmd::record_start)->isEnabled());
    EXPECT_FALSE(r.action(cmd::record_pause)->isEnabled());
    EXPECT_FALSE(r.action(cmd::record_stop)->isEnabled());
    // Start asks for the file with the record filters, opens it and writes only the head, of
    // record_file_head_len bytes.
    r.action(cmd::record_start)->trigger();
    EXPECT_EQ(asked_filters, "Meeting Record Files (*.mrd);;All Files (*)");
    EXPECT_EQ(g_record_on, 1);
    EXPECT_EQ(read_file(path).size(), record_file_head_len);
    EXPECT_FALSE(r.action(cmd::record_start)->isEnabled());
    EXPECT_TRUE(r.action(cmd::record_stop)->isEnabled());

    // Pause checks its action and re-enables Start, which then resumes.
    r.action(cmd::record_pause)->trigger();
    EXPECT_EQ(g_record_paused, 1);
    EXPECT_TRUE(r.action(cmd::record_pause)->isChecked());
    EXPECT_TRUE(r.action(cmd::record_start)->isEnabled());
    // Start while paused resumes into the same file without a dialog or a new head.
    asked_filters.clear();
    // Resuming asks for no file and adds no head, so the size stays the head's.
    r.action(cmd::record_start)->trigger();
    EXPECT_TRUE(asked_filters.isEmpty());
    EXPECT_EQ(g_record_paused, 0);
    EXPECT_EQ(read_file(path).size(), record_file_head_len);
    // Records one UI event, so the stopped file is longer than its head.
    record_ui_event_simple(record_ui_full_screen_on);
    r.action(cmd::record_stop)->trigger();
    EXPECT_EQ(g_record_on, 0);
    EXPECT_GT(read_file(path).size(), record_file_head_len);

    // A file that cannot be made keeps recording off.
    path = home.root() + "/no/such/folder/x.mrd";
    r.action(cmd::record_start)->trigger();
    EXPECT_EQ(g_record_on, 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Failed to open file to write" });
    // Cancelling the dialog does nothing.
    set_file_dialog_answer([](const QString&, bool) { return QString(); });
    boxes.clear();
    r.action(cmd::record_start)->trigger();
    EXPECT_EQ(g_record_on, 0);
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MainFrameTest, ClosingAsksWhileRecordingOrInARoomAndASecondRequestDoesNothing)
{
    auto frame = make_frame();
    std::string path = home.root() + "/m.mrd";
    // Started directly, so closing finds a recording running; start returns 0 on success.
    ASSERT_EQ(recorder().start(path), 0);
    g_logged_in = 1;
    g_room_number = 1;
    // No to the recording question keeps the frame open and g_closing at 0.
    boxes.answer_with(MessageBoxButton::no);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "The meeting is being recorded. Stop recording and exit?" });
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(g_closing, 0);

    boxes.clear();
    // Yes answers the recording question and No the room question asked after it, so the close is
    // still refused.
    boxes.answer_with(MessageBoxButton::yes);
    boxes.answer_with(MessageBoxButton::no);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "The meeting is being recorded. Stop recording and exit?",
                                                         "You are in a meeting room. Leave the meeting and exit?" }));

    // While the question is open, another close request is not asked again.
    boxes.clear();
    // Its first show calls close again from inside the open question; the inner request must not
    // ask, so shown ends at 2, the recording and room questions of the outer close.
    struct Reentrant : MessageBoxPresenter {
        CMainFrame* frame = nullptr;
        int shown = 0;
        int show(MessageBoxKind, int, const std::string&) override
        {
            if (++shown == 1)
                frame->close();
            return IDYES;
        }
    } reentrant;
    reentrant.frame = frame.get();
    set_message_box_presenter(&reentrant);
    // Both questions answered Yes: the frame hides and g_closing is set.
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(reentrant.shown, 2);
    EXPECT_EQ(g_closing, 1);
    EXPECT_FALSE(frame->isVisible());
    set_message_box_presenter(&boxes);
    // Reset so later frames are not treated as closing.
    g_closing = 0;
}

// A recording of one chat line, as the recorder writes it.
std::string write_chat_recording(const std::string& path, const std::string& line)
{
    // Each chat record is a 32-bit length followed by the line's bytes, appended under
    // record_type_chat.
    EXPECT_EQ(recorder().start(path), 0);
    uint32_t len = static_cast<uint32_t>(line.size());
    recorder().append(record_type_chat, { { &len, sizeof len }, { line.data(), line.size() } }, "test");
    recorder().stop();
    return path;
}

// The players of a playback open their devices from the null backend, whatever an earlier test chose.
void use_null_sound()
{
    // Playback opens its devices from this backend, so an earlier test's choice has no effect.
    use_voice_audio_backend(platform::make_audio_backend("null"));
}

bool wait_for_playback_end()
{
    // Waits up to 10 seconds for the playback to end while pumping events, since the playback
    // updates the views.
    return playback_wait_ended(10000, [] { QApplication::processEvents(QEventLoop::AllEvents, 5); });
}

TEST_F(MainFrameTest, StartUpPlaysARecordingAndSaysOnceWhatItCannotPlay)
{
    use_null_sound();
    // With auto-connect off, start-up does only the playback.
    g_auto_connect_allowed = 0;
    g_start_play_record = 1;
    g_start_file_path.set(home.root() + "/missing.mrd");
    auto frame = make_frame();
    // A missing file gives one box and no playback; the frame stays visible.
    frame->run_start_up_actions();
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Failed to open file to read" });
    EXPECT_EQ(g_play_on.load(), 0);
    EXPECT_TRUE(frame->isVisible());

    std::string empty = home.root() + "/empty.mrd";
    // Creates an empty file, which opens but has no record head.
    std::fclose(std::fopen(empty.c_str(), "w"));
    g_start_file_path.set(empty);
    boxes.clear();
    frame->run_start_up_actions();
    EXPECT_EQ(boxes.texts(), std::vector<std::string> { "Not a meeting record file." });
    EXPECT_EQ(g_play_on.load(), 0);

    // A readable one-line recording plays without any box.
    g_start_file_path.set(write_chat_recording(home.root() + "/there.mrd", "played at start"));
    boxes.clear();
    frame->run_start_up_actions();
    EXPECT_TRUE(wait_for_playback_end());
    pump();
    EXPECT_TRUE(boxes.texts().empty()) << boxes.texts()[0];
    CBrenmoView& right = *frame->brenmo_view();
    // Playing switches to the board view.
    EXPECT_EQ(right.visible_upper_view(), right.board_view());
    EXPECT_TRUE(chat_view()->rich_edit()->toPlainText().contains("played at start"));
    g_start_play_record = 0;
}

TEST_F(MainFrameTest, PlayPauseAndStopFollowThePlaybackAndClearAnEarlierMeeting)
{
    use_null_sound();
    auto frame = make_frame();
    CommandRegistry& commands = frame->commands();
    EXPECT_TRUE(commands.action(cmd::play_record)->isEnabled());
    EXPECT_FALSE(commands.action(cmd::play_pause)->isEnabled());
    EXPECT_FALSE(commands.action(cmd::play_stop)->isEnabled());
    // What an earlier meeting left: a page with an action and a chat line.
    board_action a;
    // A line action with its gesture end set makes page 3 show one visible action.
    a.kind = ACTION_LINE;
    a.set_gesture_end(1);
    ASSERT_EQ(board_append_action(3, a), 0);
    chat_view()->set_whole_text("an earlier line");
    // ... and its current page zoomed and scrolled, shown in the video view.
    CBrenmoView& right = *frame->brenmo_view();
    CFormRightUpper1& board_view = *right.board_view();
    frame->switch_to_board_view();
    // Zooms page 0 to 3200 by 2000 and scrolls it to x 700, state the playback must undo.
    commands.trigger(cmd::board_zoom);
    pump();
    ASSERT_EQ(board_view.scroll_size(), QSize(3200, 2000));
    board_view.horizontalScrollBar()->setValue(700);
    ASSERT_EQ(g_board[0].scroll_x, 700);
    // Back to the video view, so the playback's switch to the board can be seen.
    frame->show_upper_view(upper_view_video);
    // A recording whose second line comes 30 s after the first: it plays until stopped.
    std::string path = home.root() + "/long.mrd";
    ASSERT_EQ(recorder().start(path), 0);
    for (const char* line : { "first line", "thirty seconds on" }) {
        // Shared by the time source lambda, which captures nothing; it is 0 for the first line and
        // 30 for the second, as it grows after each append.
        static int second = 0;
        set_record_time_source([] {
            record_system_time t;
            t.day = 10;
            t.second = static_cast<uint16_t>(second);
            return t;
        });
        uint32_t len = static_cast<uint32_t>(std::strlen(line));
        recorder().append(record_type_chat, { { &len, sizeof len }, { line, len } }, "test");
        second += 30;
    }
    recorder().stop();
    // Restores the real clock for later records.
    set_record_time_source(nullptr);
    QString asked_filters;
    // The dialog answers with the recording; save is expected false, since playing opens a file.
    set_file_dialog_answer([&](const QString& filters, bool save) {
        asked_filters = filters;
        EXPECT_FALSE(save);
        return QString::fromStdString(path);
    });
    // In a live meeting Play first says what it replaces; No keeps the meeting.
    g_room_number = 4;
    boxes.answer_with(MessageBoxButton::no);
    commands.trigger(cmd::play_record);
    // After No nothing plays and page 3 keeps its action.
    pump(50);
    EXPECT_EQ(g_play_on.load(), 0);
    EXPECT_EQ(g_board[3].visible_count, 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Playing a meeting record replaces the whiteboard and chat of this meeting on your screen.\n"
                                "Reload Board Content From Server and Reload Text Chat Content From Server bring them back.\n"
                                "Do you want to play the record?");
    boxes.answer_with(MessageBoxButton::yes);
    commands.trigger(cmd::play_record);
    // Enough for the first line to play; the second is 30 s away, so the playback is still
    // running.
    pump(200);
    g_room_number = -1;
    // Two boxes in all: the question answered No and the one answered Yes.
    EXPECT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(asked_filters, "Meeting Record Files (*.mrd);;All Files (*)");
    EXPECT_EQ(g_play_on.load(), 1);
    // Playback cleared page 3 and the chat before playing.
    EXPECT_EQ(g_board[3].visible_count, 0);
    QString chat = chat_view()->rich_edit()->toPlainText();
    EXPECT_FALSE(chat.contains("an earlier line"));
    EXPECT_TRUE(chat.contains("first line"));
    // The whiteboard shows the meeting played, its page as at start.
    EXPECT_EQ(right.visible_upper_view(), right.board_view());
    // The current page is back to unzoomed at 1600 by 1000 and scrolled to the origin.
    EXPECT_EQ(g_board[0].half_size, 0);
    EXPECT_EQ(board_view.scroll_size(), QSize(1600, 1000));
    EXPECT_EQ(board_view.scroll_position(), QPoint(0, 0));
    commands.refresh();
    EXPECT_FALSE(commands.action(cmd::board_zoom)->isChecked());
    EXPECT_FALSE(commands.action(cmd::play_record)->isEnabled());
    EXPECT_TRUE(commands.action(cmd::play_pause)->isEnabled());
    EXPECT_TRUE(commands.action(cmd::play_stop)->isEnabled());

    // Pause checks its action and re-enables Play, which then resumes without asking for a file.
    commands.trigger(cmd::play_pause);
    commands.refresh();
    EXPECT_EQ(g_play_paused.load(), 1);
    EXPECT_TRUE(commands.action(cmd::play_pause)->isChecked());
    EXPECT_TRUE(commands.action(cmd::play_record)->isEnabled());
    // Play on a paused playback resumes it and asks for no file.
    asked_filters.clear();
    commands.trigger(cmd::play_record);
    EXPECT_EQ(g_play_paused.load(), 0);
    EXPECT_TRUE(asked_filters.isEmpty());

    // Stop ends the playback before the second line's 30 s have passed, so that line never
    // appears.
    commands.trigger(cmd::play_stop);
    EXPECT_TRUE(wait_for_playback_end());
    commands.refresh();
    EXPECT_EQ(g_play_on.load(), 0);
    EXPECT_TRUE(commands.action(cmd::play_record)->isEnabled());
    EXPECT_FALSE(commands.action(cmd::play_stop)->isEnabled());
    EXPECT_FALSE(chat_view()->rich_edit()->toPlainText().contains("thirty seconds on"));
}

TEST_F(MainFrameTest, TheViewsMakeTheirTextEntryBoxes)
{
    auto frame = make_frame();
    // The board and share views each make one text entry box named "ctl_9998", hidden at start.
    for (CEditTextTool* box : { g_board_text_tool, g_share_text_tool }) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), "ctl_9998");
        EXPECT_FALSE(box->isVisible());
    }
    EXPECT_TRUE(frame->brenmo_view()->board_view()->isAncestorOf(g_board_text_tool));
    EXPECT_TRUE(frame->brenmo_view()->share_view()->isAncestorOf(g_share_text_tool));
    frame.reset();
    // Destroying the frame clears both globals, so nothing points at a deleted box.
    EXPECT_EQ(g_board_text_tool, nullptr);
    EXPECT_EQ(g_share_text_tool, nullptr);
}

TEST_F(MainFrameTest, StatusButtonsReachTheCommandsThroughWmCommand)
{
    auto frame = make_frame();
    // As a status button posts it: the command runs when its rule allows, not otherwise.
    post_window_message(WindowSlot::main_frame, WM_COMMAND, cmd::audio_video_bar);
    pump();
    EXPECT_FALSE(frame->band_shown(0));
    // Raise hand is not allowed outside a meeting, so it runs nothing and shows no box.
    post_window_message(WindowSlot::main_frame, WM_COMMAND, cmd::raise_hand);
    pump();
    EXPECT_TRUE(boxes.texts().empty());
    // An unknown id is ignored; band 0 stays hidden rather than being toggled back.
    post_window_message(WindowSlot::main_frame, WM_COMMAND, 12345);
    pump();
    EXPECT_FALSE(frame->band_shown(0));
}

// Options opens the sheet without holding the frame; a new scheme chosen
// there reaches the menus' kept brush, and the sheet goes with OK.
TEST_F(MainFrameTest, OptionsSheetChangesTheSchemeAndTheBarsFollow)
{
    skin_table().select_skin(0);
    auto frame = make_frame();
    frame->show();
    QApplication::processEvents();
    // Schemes 0 and 3 must differ in panel colour, or the check below could not tell them apart.
    ASSERT_NE(skin_table().schemes[3][skin_word::panel], skin_table().schemes[0][skin_word::panel]);
    EXPECT_EQ(frame->menu_bar()->brush_colour(), skin_table().schemes[0][skin_word::panel]);
    ASSERT_TRUE(frame->commands().trigger(cmd::options));
    QApplication::processEvents();
    auto* sheet = frame->findChild<CMyPropertySheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The sheet has four pages; page 3 holds the skin choice.
    ASSERT_EQ(sheet->GetPageCount(), 4);
    sheet->SetActivePage(3);
    auto* page = static_cast<CPropSkin*>(sheet->GetPage(3));
    page->skin_combo()->setCurrentIndex(3);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so it
    // is emitted by hand as a user pick would.
    emit page->skin_combo()->activated(3);
    // Watches the sheet, so its deletion after OK can be seen.
    QPointer<CMyPropertySheet> alive(sheet);
    sheet->m_ok->click();
    QApplication::processEvents();
    // Runs pending deleteLater calls, which processEvents alone may leave queued.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(skin_table().current_index, 3);
    EXPECT_EQ(frame->menu_bar()->brush_colour(), skin_table().schemes[3][skin_word::panel]);
    // Restores scheme 0 for later tests.
    skin_table().select_skin(0);

    ASSERT_TRUE(frame->commands().trigger(cmd::volume_control));
    QApplication::processEvents();
    auto* volume = frame->findChild<CDlgVolume*>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isVisible());
    // Closes the volume dialog so it does not stay open past the test.
    volume->OnCancel();
}

// New video values from the options take effect where they are used: the
// "Me" dialog lists the quality and starts its frame timer again, and the
// member-pictures page's clock that asks for frames runs again.
TEST_F(MainFrameTest, VideoOptionsReachTheMeDialogAndThePicturesClock)
{
    auto frame = make_frame();
    // The synthetic camera lets the "Me" dialog open.
    ASSERT_TRUE(frame->commands().trigger(cmd::show_video));
    pump();
    ASSERT_NE(g_dlg_show_me, nullptr);
    ASSERT_TRUE(g_dlg_show_me->is_shown());
    ASSERT_NE(g_left_form_child4, nullptr);
    EXPECT_EQ(g_dlg_show_me->quality_combo()->currentText(), "50");
    // The clock stopped, and a speed the running timer has not taken yet.
    g_left_form_child4->timer().stop();
    // Speed 25 means a 40 ms frame period, 1000 divided by 25, which the running timer does not
    // have yet.
    g_video_speed = 25;
    ASSERT_NE(g_dlg_show_me->frame_timer_period_ms(), 40);

    ASSERT_TRUE(frame->commands().trigger(cmd::options));
    QApplication::processEvents();
    auto* sheet = frame->findChild<CMyPropertySheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->SetActivePage(2);
    auto* page = static_cast<CPropVideo*>(sheet->GetPage(2));
    page->quality_combo()->setCurrentIndex(3);   // 80
    // Emitted by hand, since setCurrentIndex does not emit activated.
    emit page->quality_combo()->activated(3);
    sheet->m_ok->click();
    QApplication::processEvents();

    EXPECT_EQ(g_video_quality, 80);
    EXPECT_EQ(g_dlg_show_me->quality_combo()->currentText(), "80");
    // The dialog takes the new quality and restarts its timer at the 40 ms period.
    EXPECT_EQ(g_dlg_show_me->frame_timer_period_ms(), 40);
    EXPECT_TRUE(g_dlg_show_me->frame_timer_running());
    EXPECT_TRUE(g_left_form_child4->timer_running());
    EXPECT_EQ(g_left_form_child4->timer().interval(), 50);
    show_me_cancel();
    // Restores quality and speed for later tests.
    g_video_quality = 50;
    g_video_speed = 5;
}

namespace {

void press_at(QWidget* w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress)
{
    // Buttons held are none on release and the left button otherwise, as a real press or drag
    // reports them.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // Built with both local and global positions and sent straight to the widget, so no real
    // pointer is needed.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

QPoint label_centre(const CWndSwitchBar& bar, int label)
{
    // Label 0 spans from x 20 to label_right(0), and label 1 from there to label_right(1); with
    // label_right(0) at 60, label 0's centre is x 40.
    const int left = label == 0 ? 20 : bar.label_right(0);
    return { (left + bar.label_right(label)) / 2, 9 };
}

} // namespace

TEST_F(MainFrameTest, EachUpperViewsSwitchBarBringsTheBoardOrVideoForward)
{
    auto frame = make_frame();
    CBrenmoView& right = *frame->brenmo_view();
    struct Case {
        int label;
        int shows;
    };
    // Every view that has a switch bar, from board to playback, is checked with both labels.
    for (int from = upper_view_board; from <= upper_view_playback; ++from) {
        for (Case c : { Case { 0, upper_view_board }, Case { 1, upper_view_video } }) {
            ASSERT_EQ(frame->show_upper_view(from), 0);
            pump();
            CWndSwitchBar* bar = right.switch_bar(from);
            ASSERT_NE(bar, nullptr) << from;
            ASSERT_TRUE(bar->isVisible()) << from;
            // The bar sits at (2, 2) in its view.
            EXPECT_EQ(bar->pos(), QPoint(2, 2));
            // The bar must be wide enough to hold both labels whole.
            EXPECT_GE(bar->width(), bar->label_right(1)) << "a label is cut";
            EXPECT_EQ(bar->label_at(label_centre(*bar, c.label).x()), c.label);
            // A press and release on a label switch the upper view.
            press_at(bar, label_centre(*bar, c.label));
            press_at(bar, label_centre(*bar, c.label), QEvent::MouseButtonRelease);
            pump();
            EXPECT_EQ(g_current_view, c.shows) << from << " label " << c.label;
            for (int other = 1; other <= 4; ++other)
                EXPECT_EQ(right.upper_view(other)->isVisible(), other == c.shows) << from << " " << other;
        }
    }
    // The views' captions at the same corner moved out from under the bar.
    for (int index : { upper_view_board, upper_view_share }) {
        // The captions at the same corner of each view are direct children of the bar's parent and
        // must not overlap the bar.
        QWidget* host = right.switch_bar(index)->parentWidget();
        const auto captions = host->findChildren<CMyStatic*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(captions.isEmpty()) << index;
        for (CMyStatic* caption : captions)
            EXPECT_FALSE(caption->geometry().intersects(right.switch_bar(index)->geometry())) << index;
    }
    // Nothing past the labels, on the grip or between the zones switches.
    frame->switch_to_share_view();
    CWndSwitchBar* bar = right.switch_bar(upper_view_share);
    // x 0, 3 and 7 lie on the grip, 17 between the zones, and the last one past the labels; none
    // maps to a label.
    for (int x : { 0, 3, 7, 17, bar->label_right(1) + 1 })
        EXPECT_EQ(bar->label_at(x), -1) << x;
}

TEST_F(MainFrameTest, SwitchBarFoldsAndIsDraggedByItsGripInsideItsView)
{
    auto frame = make_frame();
    frame->switch_to_board_view();
    pump();
    CWndSwitchBar* bar = frame->brenmo_view()->switch_bar(upper_view_board);
    const int unfolded = bar->width();
    // A click at (12, 9) folds the bar to 20 by 18; another at the same spot unfolds it to its
    // full width.
    press_at(bar, { 12, 9 });
    EXPECT_TRUE(bar->folded());
    EXPECT_EQ(bar->size(), QSize(20, 18));
    // Folded, the labels' places are no longer the bar's: nothing switches.
    EXPECT_EQ(bar->label_at(40), -1);
    press_at(bar, { 12, 9 });
    EXPECT_FALSE(bar->folded());
    EXPECT_EQ(bar->width(), unfolded);

    // The grip drags: the start point stays where it was taken.
    press_at(bar, { 3, 9 });
    // Positions are in the bar's own coordinates: moving to (33, 29) is 30 right and 20 down,
    // taking the bar from (2, 2) to (32, 22).
    press_at(bar, { 33, 29 }, QEvent::MouseMove);
    EXPECT_EQ(bar->pos(), QPoint(32, 22));
    // Now relative to the moved bar, (13, 9) is 10 to the right of the grip point, so the bar
    // moves to (42, 22).
    press_at(bar, { 13, 9 }, QEvent::MouseMove);
    EXPECT_EQ(bar->pos(), QPoint(42, 22));
    // Far past the view's edge it stops inside, where it can be taken again.
    press_at(bar, { -5000, -5000 }, QEvent::MouseMove);
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
    press_at(bar, { 5000, 5000 }, QEvent::MouseMove);
    const QWidget* host = bar->parentWidget();
    // Far the other way the bar's bottom-right corner rests on the view's last pixel.
    EXPECT_EQ(bar->geometry().bottomRight(), QPoint(host->width() - 1, host->height() - 1));
    // After release, moves no longer drag the bar, and no view has switched.
    press_at(bar, { 3, 9 }, QEvent::MouseButtonRelease);
    const QPoint left_at = bar->pos();
    press_at(bar, { 40, 40 }, QEvent::MouseMove);
    EXPECT_EQ(bar->pos(), left_at) << "released, the bar no longer follows";
    EXPECT_EQ(g_current_view, upper_view_board);
}

// Edit > Copy and Paste act on the focused text box and are enabled only
// when it has something to copy or can take the clipboard's text; with a
// button in focus they stand disabled and do nothing. While a menu is open
// the box focused before it counts.
TEST_F(MainFrameTest, EditCopyAndPasteFollowTheFocusedTextBox)
{
    auto frame = make_frame();
    // The window must be active before its widgets can take focus.
    frame->activateWindow();
    auto* line = new QLineEdit(frame.get());
    auto* rich = new CMyEdit(2, frame.get());
    auto* button = new CMyButton(1, "Button", frame.get());
    for (QWidget* w : std::initializer_list<QWidget*> { line, rich, button })
        w->show();
    QClipboard* clipboard = QApplication::clipboard();
    // Waits until the widget really has focus, then refreshes, since actions take their state only
    // on refresh.
    auto focus = [&](QWidget* w) {
        w->setFocus();
        ASSERT_TRUE(wait_until([&] { return QApplication::focusWidget() == w; }, [] { pump(5); }));
        frame->commands().refresh();
    };
    auto enabled = [&](int id) { return frame->commands().action(id)->isEnabled(); };
    struct Case {
        const char* name;
        std::function<void()> set_up;
        bool copy;
        bool paste;
    };
    // The cases build on one another: the password case keeps the text from the case before it,
    // and the read-only case resets echo mode first.
    const Case cases[] = {
        { "a button", [&] { clipboard->setText("clip"); focus(button); }, false, false },
        { "a box with nothing selected and an empty clipboard",
          [&] { clipboard->clear(); line->setText("hello"); focus(line); }, false, false },
        { "a box with nothing selected", [&] { clipboard->setText("clip"); line->setText("hello"); focus(line); }, false, true },
        { "a box with a selection", [&] { line->setText("hello"); line->selectAll(); focus(line); }, true, true },
        { "a password box", [&] { line->setEchoMode(QLineEdit::Password); line->selectAll(); focus(line); }, false, true },
        { "a read-only box", [&] { line->setEchoMode(QLineEdit::Normal); line->setReadOnly(true); line->selectAll(); focus(line); },
          true, false },
        { "a rich box with a selection", [&] { rich->setPlainText("rich"); rich->selectAll(); focus(rich); }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set_up();
        EXPECT_EQ(enabled(cmd::edit_copy), c.copy);
        EXPECT_EQ(enabled(cmd::edit_paste), c.paste);
        // trigger returns whether the command ran, which must match whether it was enabled.
        EXPECT_EQ(frame->commands().trigger(cmd::edit_copy), c.copy);
        EXPECT_EQ(frame->commands().trigger(cmd::edit_paste), c.paste);
    }

    // Copy puts the selection on the clipboard, Paste puts it into the box,
    // with the Edit menu open over the box.
    line->setReadOnly(false);
    line->setText("first words");
    line->selectAll();
    focus(line);
    QMenu* edit_menu = frame->menu(1);
    // Opens the Edit menu over the box; the box focused before the menu still counts for Copy and
    // Paste.
    edit_menu->popup(frame->mapToGlobal(QPoint(40, 40)));
    pump();
    frame->commands().refresh();
    EXPECT_TRUE(enabled(cmd::edit_copy));
    frame->commands().action(cmd::edit_copy)->trigger();
    edit_menu->hide();
    EXPECT_EQ(clipboard->text(), "first words");
    line->setText("");
    focus(line);
    // Paste puts the clipboard's text into the emptied box without any box appearing.
    frame->commands().action(cmd::edit_paste)->trigger();
    EXPECT_EQ(line->text(), "first words");
    EXPECT_TRUE(boxes.texts().empty());
}

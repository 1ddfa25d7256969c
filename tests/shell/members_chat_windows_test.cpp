// The members page, the chat view and the chat dialogs offscreen: what they
// show from the window messages, what their buttons refuse and send, the
// private-chat slots, the colour swatch, and their screenshots.

#include "core/chat_receive.h"
#include "core/connections.h"
#include "core/control_messages.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/ui_text.h"
#include "core/window_messages.h"
#include "media/ui/dlg_video_zoom.h"
#include "media/ui/video_view.h"
#include "media/video_windows.h"
#include "media/voice_state.h"
#include "sharing/file_share.h"
#include "sharing/ui/files_page.h"
#include "shell/members_roster.h"
#include "shell/ui/chat_rich_text.h"
#include "shell/ui/chat_view.h"
#include "shell/ui/choose_save_format_dlg.h"
#include "shell/ui/dlg_chat.h"
#include "shell/ui/dlg_private_chat.h"
#include "shell/ui/members_page.h"
#include "platform/ui/control_id.h"
#include "platform/ui/translations.h"
#include "skin/skin_table.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_check_box.h"
#include "skin/ui/my_edit.h"
#include "skin/ui/my_list_ctrl_owner_draw.h"
#include "skin/ui/my_static.h"
#include "tests/core/loopback.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

QImage render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

// Builds one member record as the page reads it: the name, a NUL, the id printed "%4d", then four
// NULs. For example, record("ann", 1001) gives "ann\0" "1001" "\0\0\0\0", 12 bytes. An id of more
// than four digits makes the field longer.
std::string record(const std::string& name, int id)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%4d", id);
    return name + '\0' + digits + std::string(4, '\0');
}

// Builds a chat body: the text, a NUL, then five bytes for red, green, blue, size and effects. For
// example, "hi\r\n" in the style { 0x40, 0x40, 0xE0, 8, 0 } gives the 10 bytes the chat dialog is
// expected to send.
std::string styled(const std::string& text, ChatStyle s)
{
    std::string body = text;
    body.push_back('\0');
    for (uint8_t b : { s.red, s.green, s.blue, s.size, s.effects })
        body.push_back(static_cast<char>(b));
    return body;
}

// Waits, then processes events so that window messages posted with post_window_message are handled
// before the test checks the result.
void pump(int ms = 20)
{
    QTest::qWait(ms);
    QApplication::processEvents();
}

class Windows : public ::testing::Test {
protected:
    // Connects g_main_sock to the loopback listener and keeps the accepted end as peer_, so every
    // message the client sends can be read back with sent(). It also sets a logged-in session in
    // room 1, "Lobby", with an empty chat history.
    void SetUp() override
    {
        // The scripted boxes are installed before the global state is set up, so any box that
        // comes from setup is recorded as well.
        set_message_box_presenter(&boxes);
        init_global_state();
        g_main_sock.host.set("127.0.0.1");
        g_main_sock.port = listener_.port();
        ASSERT_EQ(g_main_sock.connect_server(), 0);
        peer_ = listener_.accept_one();
        ASSERT_GE(peer_, 0);
        g_logged_in = 1;
        g_room_number = 1;
        g_current_room_name.set("Lobby");
        // The history is shared with the chat code, so it is cleared only while its lock is held.
        std::lock_guard<std::mutex> hold(chat_history_lock());
        chat_history().clear();
    }
    void TearDown() override
    {
        // Closes both ends and clears the box presenter and the colour and save-format answers, so
        // no hook set by one test reaches the next.
        g_main_sock.close_socket();
        ::close(peer_);
        set_message_box_presenter(nullptr);
        set_chat_colour_answer({});
        set_chat_save_answers({}, {});
    }
    // The next message the client sent: head text and body; empty when none.
    std::pair<std::string, std::string> sent(int wait_ms = 1000)
    {
        // Waits up to wait_ms for the peer end to become readable. A timeout returns an empty
        // pair, so sent(100).first.empty() checks that nothing was written. A successful poll
        // reads exactly one wire message.
        pollfd p { peer_, POLLIN, 0 };
        if (::poll(&p, 1, wait_ms) != 1)
            return {};
        return next_wire_message(peer_);
    }
    void add(const std::string& name, int id, int flags, bool first = false)
    {
        // The record lives only until add returns, and the tests read the list right after add
        // without pumping. So it is delivered with send_window_message rather than posted.
        std::string r = record(name, id);
        // The FIRST message restarts the list, as the later checks show, while ADD appends to it.
        send_window_message(WindowSlot::members_page, first ? WM_MY_MSG_MEMBER_LIST_FIRST : WM_MY_MSG_MEMBER_LIST_ADD,
                            reinterpret_cast<uintptr_t>(r.data()), flags);
    }
    std::vector<std::string> box_texts() const { return boxes.texts(); }

    TempHome home;
    ScriptedMessageBoxes boxes;
    LoopbackListener listener_;
    int peer_ = -1;
};

TEST_F(Windows, MembersPageListsRecordsNewestFirstAndFollowsTheirStates)
{
    CLeftFormMembers page;
    page.resize(520, 640);
    page.show();
    add("ann", 1001, member_flag_bit_chairman, true);
    add("bob", 1002, member_flag_bit_presenter | member_flag_bit_hand);
    add(std::string(70, 'x'), 1003, 0);
    CMyListCtrlOwnerDraw* list = page.member_list();
    ASSERT_EQ(list->item_count(), 3);
    // Rows are newest first: row 0 is the 70-character name, row 1 is bob and row 2 is ann. The
    // row shows all 70 characters.
    EXPECT_EQ(list->item_text(0, 0).size(), 70);
    EXPECT_EQ(list->item_text(1, 0), "bob");
    EXPECT_EQ(list->item_text(1, 1), "Hand Raised");
    EXPECT_EQ(list->item_text(2, 4), "Show");
    EXPECT_EQ(list->item_data(2), 1001);
    // customer_info keeps the records in arrival order, with slot 2 for the third. It stores only
    // the first 63 of the 70 characters.
    EXPECT_EQ(std::string(customer_info[2].name.data()), std::string(63, 'x'));

    // A state message rewrites the row; one for a stranger changes nothing.
    post_window_message(WindowSlot::members_page, WM_MY_MSG_MEMBER_STATE, 1001, member_flag_bit_chairman | member_flag_bit_talking);
    post_window_message(WindowSlot::members_page, WM_MY_MSG_MEMBER_STATE, 4444, 15);
    pump();
    EXPECT_EQ(list->item_text(2, 3), "Talking");
    // ann's slot 0 holds the flags taken from the state message.
    EXPECT_EQ(customer_info[0].flags, member_flag_bit_chairman | member_flag_bit_talking);

    // A first record starts the list again.
    add("cid", 1004, 0, true);
    EXPECT_EQ(list->item_count(), 1);
    // After a FIRST record, the slot that held bob's record is no longer in use.
    EXPECT_EQ(customer_info[1].in_use, 0);

    // The room label tells the meeting's state at each paint.
    g_meeting_started = 1;
    // The label is rebuilt only when the page paints, so the page is rendered before its text is
    // read.
    render(page);
    EXPECT_EQ(page.room_label()->text(), "Lobby (Started)");
    post_window_message(WindowSlot::members_page, WM_MY_MSG_MEETING_STOPPED);
    pump();
    render(page);
    EXPECT_EQ(page.room_label()->text(), "Lobby (Stopped)");
    // In the room only the chairman may start it.
    EXPECT_FALSE(page.button(CLeftFormMembers::id_start_meeting)->isEnabled());
    g_is_chairman = 1;
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    pump();
    EXPECT_TRUE(page.button(CLeftFormMembers::id_start_meeting)->isEnabled());
    EXPECT_FALSE(page.button(CLeftFormMembers::id_stop_meeting)->isEnabled());
    post_window_message(WindowSlot::members_page, WM_MY_MSG_MEETING_STARTED);
    pump();
    EXPECT_FALSE(page.button(CLeftFormMembers::id_start_meeting)->isEnabled());
    EXPECT_TRUE(page.button(CLeftFormMembers::id_stop_meeting)->isEnabled());
    g_is_chairman = 0;
}

// Entered without the meeting-room dialog (the launcher's argument, Reconnect),
// the page learns of the room from its first member record: the label names it.
TEST_F(Windows, RoomLabelNamesTheRoomOnceItsFirstMemberRecordArrives)
{
    g_current_room_name.clear();
    g_meeting_started = 0;
    CLeftFormMembers page;
    page.resize(520, 640);
    page.show();
    pump();
    // Before any record the room name is empty, so the label holds only the state suffix.
    EXPECT_EQ(page.room_label()->text().toStdString(), " (Stopped)");
    g_current_room_name.set("Lobby");
    add("ann", 1001, member_flag_bit_chairman, true);
    pump();
    EXPECT_EQ(page.room_label()->text().toStdString(), "Lobby (Stopped)");
}

TEST_F(Windows, MembersPageButtonsRefuseInThePagesWordsAndSendWhenAllowed)
{
    CLeftFormMembers page;
    page.show();
    add("ann", 1001, member_flag_bit_chairman, true);
    add("bob", 1002, 0);
    // Without the chairman flag, each of these five actions is refused with its own box text, in
    // click order. The private chat button is refused because no row is selected.
    page.button(CLeftFormMembers::id_boost)->click();
    page.button(CLeftFormMembers::id_allow_talk)->click();
    page.button(CLeftFormMembers::id_room_options)->click();
    page.run_menu_command(CLeftFormMembers::menu_set_presenter);
    page.button(CLeftFormMembers::id_private_chat)->click();
    EXPECT_EQ(box_texts(), (std::vector<std::string> { "Only Chairman can do this.",
                                                        "Only Chairman can allow members to talk.",
                                                        "Only Chairman can do this.", "Only Chairman can do this.",
                                                        "Please select a member to chat with." }));
    // A short wait is enough to show that none of the refused actions wrote anything to the
    // socket.
    EXPECT_TRUE(sent(100).first.empty());

    boxes.clear();
    g_is_chairman = 1;
    page.button(CLeftFormMembers::id_boost)->click();
    EXPECT_EQ(box_texts(), std::vector<std::string> { "Please select a member to boost." });
    // Rows are newest first, so row 0 is bob, the second record added.
    page.member_list()->set_item_selected(0, true);  // bob
    page.button(CLeftFormMembers::id_boost)->click();
    // The last header field is the body length: 3 for "bob".
    EXPECT_EQ(sent(), (std::pair<std::string, std::string> { "   0:   0: 114:   3:", "bob" }));
    page.button(CLeftFormMembers::id_allow_talk)->click();
    // Here the second field carries the selected member's id, 1002.
    EXPECT_EQ(sent().first, "   0:1002:  38:   0:");
    page.run_menu_command(CLeftFormMembers::menu_set_presenter);
    EXPECT_EQ(sent().first, "   0:1002: 690:   0:");
    page.run_menu_command(CLeftFormMembers::menu_remove_presenter);
    EXPECT_EQ(sent().first, "   0:1002: 691:   0:");

    // Stop Meeting while talking stops the talk first; Raise Hand asks, the text waits for the answer.
    g_talk_active = 1;
    // A disabled button ignores click(), so the Stop Meeting button is enabled by hand.
    page.button(CLeftFormMembers::id_stop_meeting)->setEnabled(true);
    page.button(CLeftFormMembers::id_stop_meeting)->click();
    // With a talk active, two messages are sent: the talk's end first and then the stop.
    EXPECT_EQ(sent().first, "   0:   0:  33:   0:");
    EXPECT_EQ(sent().first, "   0:   0: 121:   0:");
    g_talk_active = 0;
    page.button(CLeftFormMembers::id_raise_hand)->click();
    EXPECT_EQ(sent().first, "   0:   0: 420:   0:");
    // The label keeps its text after the request and changes only when WM_MY_MSG_HAND_BUTTON
    // arrives with g_hand_raised set.
    EXPECT_EQ(page.button(CLeftFormMembers::id_raise_hand)->text(), "Raise Hand");
    g_hand_raised = 1;
    send_window_message(WindowSlot::members_page, WM_MY_MSG_HAND_BUTTON);
    EXPECT_EQ(page.button(CLeftFormMembers::id_raise_hand)->text(), "Lower Hand");

    // Refresh empties the list and asks again.
    page.button(CLeftFormMembers::id_refresh)->click();
    EXPECT_EQ(page.member_list()->item_count(), 0);
    EXPECT_EQ(sent().first, "   0:   0: 111:   0:");
}

TEST_F(Windows, PrivateVoiceAsksSendsBothRequestsAndEndsWithoutAMessage)
{
    CLeftFormMembers page;
    page.show();
    add("ann", 1001, 0, true);
    add("bob", 1002, 0);
    page.member_list()->set_item_selected(0, true);
    // Every question is answered Yes, so the voice chat is confirmed and both requests go to the
    // selected member, 1002.
    boxes.answer_with(MessageBoxButton::yes);
    page.button(CLeftFormMembers::id_private_voice)->click();
    EXPECT_EQ(sent().first, "   0:1002:  39:   0:");
    EXPECT_EQ(sent().first, "   0:1002:  85:   0:");
    EXPECT_EQ(g_private_voice_partner_id.load(), 1002);
    EXPECT_EQ(page.button(CLeftFormMembers::id_private_voice)->text(), "Stop PVoice Chat");
    EXPECT_EQ(page.member_list()->item_text(0, 2), "Private Voice Chat To");
    QMenu* menu = page.build_context_menu(&page);
    // Entry 4 of the context menu is the voice chat entry, and its text follows the active chat.
    EXPECT_EQ(menu->actions()[4]->text(), "Stop Private Voice Chat");
    delete menu;

    // Stopping needs no selection and asks no question. It clears the row's voice column and sends
    // nothing.
    page.member_list()->set_item_selected(0, false);
    boxes.clear();
    page.button(CLeftFormMembers::id_private_voice)->click();
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(g_private_voice_chat.load(), 0);
    EXPECT_EQ(page.member_list()->item_text(0, 2), "");
    EXPECT_TRUE(sent(100).first.empty());

    // A request: 85 goes back before the question; No leaves everything as it was.
    boxes.answer_with(MessageBoxButton::no);
    // The request is posted, so pump() runs it before the checks.
    post_window_message(WindowSlot::members_page, WM_MY_MSG_PRIVATE_VOICE_REQUEST, 1001);
    pump();
    EXPECT_EQ(sent().first, "   0:1001:  85:   0:");
    ASSERT_EQ(box_texts().size(), 1u);
    // rfind(text, 0) == 0 tests only that the box text starts with this sentence.
    EXPECT_EQ(box_texts()[0].rfind("ann want a private voice chat with you", 0), 0u);
    EXPECT_EQ(g_private_voice_chat.load(), 0);
    // One from an id with no row is answered with 85 and asks nothing.
    boxes.clear();
    post_window_message(WindowSlot::members_page, WM_MY_MSG_PRIVATE_VOICE_REQUEST, 4444);
    pump();
    EXPECT_EQ(sent().first, "   0:4444:  85:   0:");
    EXPECT_TRUE(box_texts().empty());
}

// Boxes that stay open as a modal box does: the window messages go on while
// each is shown, and every question is answered No.
class ModalBoxes : public MessageBoxPresenter {
public:
    // Records the text and pumps events for 50 ms as if the box stayed open, so posted messages
    // can arrive while it is shown. open counts the boxes currently inside show, and most_open
    // keeps the deepest nesting seen.
    int show(MessageBoxKind, int, const std::string& text) override
    {
        texts.push_back(text);
        most_open = std::max(most_open, ++open);
        pump(50);
        --open;
        // Every question gets No, so no request is ever accepted.
        return IDNO;
    }
    std::vector<std::string> texts;
    int open = 0;
    int most_open = 0;
};

// Five private voice requests and five clipboard offers from one member ask
// one question of each kind; the repeats while it is open are dropped.
TEST_F(Windows, AFloodOfRequestsFromOneMemberAsksOneQuestionPerKind)
{
    CLeftFormMembers page;
    CLeftFormFiles files;
    add("bob", 1002, 0, true);
    add("cid", 1003, 0);
    // The clipboard offers are handled with a clipboard file name set.
    g_clipboard_file_name.set("clip_1_2_3_4.nclp.z");
    ModalBoxes modal;
    set_message_box_presenter(&modal);
    for (int i = 0; i < 5; ++i) {
        post_window_message(WindowSlot::members_page, WM_MY_MSG_PRIVATE_VOICE_REQUEST, 1002);
        post_window_message(WindowSlot::files_page, WM_MY_MSG_CLIPBOARD_OFFERED, 1002);
    }
    pump(100);
    // Ten messages produce two questions: one voice request and one clipboard offer.
    EXPECT_EQ(modal.texts.size(), 2u);
    // The voice box and the clipboard box may be open at the same time, but no third box may open.
    EXPECT_LE(modal.most_open, 2);
    // Another member's request is a question of its own, and once answered
    // the same member may ask again.
    post_window_message(WindowSlot::members_page, WM_MY_MSG_PRIVATE_VOICE_REQUEST, 1003);
    pump(100);
    post_window_message(WindowSlot::members_page, WM_MY_MSG_PRIVATE_VOICE_REQUEST, 1002);
    pump(100);
    // Four questions: the first two, one for 1003, and 1002's repeat, which is asked again once
    // the first question was answered.
    EXPECT_EQ(modal.texts.size(), 4u);
    set_message_box_presenter(&boxes);
}

TEST_F(Windows, ZoomFromThePresenterInPushModeGoesToAllAndATwentyFirstPrivateChatDoesNothing)
{
    CLeftFormMembers page;
    page.show();
    add("ann", 1001, 0, true);
    add("bob", 1002, 0);
    page.run_menu_command(CLeftFormMembers::menu_zoom);
    // Zoom with no selection is refused with a box.
    EXPECT_EQ(box_texts(), std::vector<std::string> { "Please select a member." });
    // Rows are bob, then ann, so row 1 selects ann, id 1001.
    page.member_list()->set_item_selected(1, true);
    g_is_presenter = 1;
    g_push_mode = 1;
    page.run_menu_command(CLeftFormMembers::menu_zoom);
    // Presenter in push mode: the header carries 999 and the body is the zoomed id "1001", whose 4
    // bytes give the last field.
    EXPECT_EQ(sent(), (std::pair<std::string, std::string> { "   0: 999: 710:   4:", "1001" }));
    EXPECT_EQ(g_zoomed_customer_id.load(), 1001);
    // After the zoom, bob's row (row 0) reads "Not Show" in its video column.
    EXPECT_EQ(page.member_list()->item_text(0, 4), "Not Show");
    page.run_menu_command(CLeftFormMembers::menu_restore);
    EXPECT_EQ(sent().first, "   0: 999: 711:   0:");
    g_push_mode = 0;
    page.run_menu_command(CLeftFormMembers::menu_zoom);
    // Outside push mode the zoom sends nothing.
    EXPECT_TRUE(sent(100).first.empty());

    // Twenty private chats of other partners: a twenty-first opens nothing.
    std::vector<CDlgPrivateChat*> opened;
    // Fills every private chat slot with a different partner.
    for (int i = 0; i < private_chat_slot_count; ++i)
        opened.push_back(open_private_chat("p" + std::to_string(i)));
    // A partner who already has a dialog gets that dialog back and takes no new slot.
    EXPECT_EQ(open_private_chat("p3"), opened[3]);
    // A new partner gets nullptr once every slot is used.
    EXPECT_EQ(open_private_chat("ann"), nullptr);
    std::string line = styled("late:hello", chat_default_style);
    LogCapture log;
    // A line from a partner with no dialog, when no slot is free, returns -1 and writes this log
    // line.
    EXPECT_EQ(private_chat_from_server(line.data(), static_cast<intptr_t>(line.size())), -1);
    EXPECT_TRUE(log.contains("something goes wrong in CMainFrame::OnMyMsgPrivateChatFromServer\n"));
    // Destroying the dialogs frees the slots, so "ann" can open one again.
    destroy_private_chats();
    EXPECT_NE(open_private_chat("ann"), nullptr);
    destroy_private_chats();
}

// The list's video commands reach the video view: a shown member gets a
// window (and its paired page window when one is free), a hidden one loses
// every window, Zoom opens the member's zoom dialog and Restore hides it.
TEST_F(Windows, VideoCommandsGiveMembersVideoWindowsAndTakeThemBack)
{
    // Clears the video window table so the window numbers below start from the same free state.
    video_windows_reset();
    CFormRightUpper3 view;
    CLeftFormMembers page;
    page.show();
    add("ann", 1001, 0, true);
    add("bob", 1002, 0);
    add("cid", 1003, 0);   // rows: cid, bob, ann
    // Selects only the given row; -1 leaves every row unselected.
    auto select = [&](int row) {
        for (int r = 0; r < page.member_list()->item_count(); ++r)
            page.member_list()->set_item_selected(r, r == row);
    };
    struct Step {
        int command;
        int row;                    // selected before the command; -1: none
        // Each list is the window numbers showing that member, paired as { n, n + 100 } in every
        // case here.
        std::vector<int> ann, bob, cid;   // the windows showing each afterwards
    } steps[] = {
        { CLeftFormMembers::menu_show_video, 1, {}, { 0, 100 }, {} },
        { CLeftFormMembers::menu_show_video, 1, {}, { 0, 100 }, {} },   // one window is enough
        { CLeftFormMembers::menu_show_all_video, -1, { 2, 102 }, { 0, 100 }, { 1, 101 } },
        { CLeftFormMembers::menu_hide_video, 1, { 2, 102 }, {}, { 1, 101 } },
        { CLeftFormMembers::menu_show_video, 2, { 2, 102 }, {}, { 1, 101 } },
        { CLeftFormMembers::menu_hide_all_video, -1, {}, {}, {} },
        { CLeftFormMembers::menu_hide_video, -1, {}, {}, {} },   // refused: nobody selected
    };
    // Runs each step in order. The expectations carry over from step to step, and each step checks
    // all three members.
    for (const Step& s : steps) {
        select(s.row);
        page.run_menu_command(s.command);
        EXPECT_EQ(video_windows_showing(1001), s.ann) << s.command << " row " << s.row;
        EXPECT_EQ(video_windows_showing(1002), s.bob) << s.command << " row " << s.row;
        EXPECT_EQ(video_windows_showing(1003), s.cid) << s.command << " row " << s.row;
    }
    // Only the last step, Hide with nobody selected, shows a box.
    EXPECT_EQ(box_texts(), std::vector<std::string> { "Please select a member." });

    // Zoom one person: the member gets a window and its zoom dialog; Restore hides it.
    select(1);
    page.run_menu_command(CLeftFormMembers::menu_zoom);
    // Zoom also gives the zoomed member a window, here window 0 and its pair 100.
    ASSERT_EQ(video_windows_showing(1002), (std::vector<int> { 0, 100 }));
    ASSERT_NE(video_zoom_dialog(0), nullptr);
    EXPECT_TRUE(video_zoom_dialog(0)->isVisible());
    page.run_menu_command(CLeftFormMembers::menu_restore);
    // Restore hides the zoom dialog but leaves the member's windows in place.
    EXPECT_FALSE(video_zoom_dialog(0)->isVisible());
    EXPECT_EQ(video_windows_showing(1002), (std::vector<int> { 0, 100 }));
    // Resets the table so later tests find the video windows free again.
    video_windows_reset();
}

TEST_F(Windows, ChatViewShowsEachLineInItsStyleAndTheReloadStartsItAgain)
{
    CFormRightLower view;
    view.resize(500, 160);
    view.show();
    std::string one = styled("ann: bold red\r\n", ChatStyle { 255, 0, 0, 20, chat_effect_bold | chat_effect_strike_out });
    // Without the NUL and style bytes, the line takes chat_default_style.
    std::string two = "bob: plain\r\n";  // no style: the default
    receive_chat_text(one.data(), one.size(), 0);
    receive_chat_text(two.data(), two.size(), 0);
    QTextDocument* doc = view.rich_edit()->document();
    // Each CRLF in the text shows as a single newline, and no style bytes show in the text.
    EXPECT_EQ(doc->toPlainText(), "ann: bold red\nbob: plain\n");
    std::vector<RtfRun> runs = chat_runs(*doc);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].style, (ChatStyle { 255, 0, 0, 20, chat_effect_bold | chat_effect_strike_out }));
    EXPECT_EQ(runs[1].style, chat_default_style);
    EXPECT_EQ(runs[1].text, "bob: plain\n");

    std::string again = styled("cid: from the server\r\n", ChatStyle { 0, 128, 0, 12, chat_effect_italic });
    // The reload message replaces both the view's text and the chat history with this one line.
    send_window_message(WindowSlot::chat_view, WM_MY_MSG_CHAT_RELOAD_FIRST, reinterpret_cast<uintptr_t>(again.data()),
                        static_cast<intptr_t>(again.size()));
    EXPECT_EQ(doc->toPlainText(), "cid: from the server\n");
    std::lock_guard<std::mutex> hold(chat_history_lock());
    // The history keeps the CRLF but not the style bytes.
    EXPECT_EQ(chat_history().text(), "cid: from the server\r\n");
}

TEST_F(Windows, ChatDialogSendsOnReturnWithItsStyleAndTheSwatchChoosesTheColour)
{
    CDlgChat* dlg = show_chat_dialog(nullptr);
    pump();
    // The dialog opens at size 8 with Send on Return checked.
    EXPECT_EQ(dlg->size_list()->currentText(), "8");
    EXPECT_TRUE(dlg->send_on_return_check()->isChecked());
    QTest::keyClicks(dlg->typing_edit(), "hi");
    // Typing alone sends nothing; only Return does.
    EXPECT_TRUE(sent(100).first.empty());
    QTest::keyClick(dlg->typing_edit(), Qt::Key_Return);
    // The body is "hi\r\n", a NUL and the default style 0x40 0x40 0xE0, size 8, no effects: 10
    // bytes, which is the last header field. The edit is emptied after sending.
    EXPECT_EQ(sent(), (std::pair<std::string, std::string> { "   0:   0:  41:  10:", std::string("hi\r\n\0\x40\x40\xe0\x08\x00", 10) }));
    EXPECT_EQ(dlg->typing_edit()->toPlainText(), "");

    // The swatch at (15, 15) of the client area opens the colour dialog.
    set_chat_colour_answer([] { return ChatColour { 10, 20, 30 }; });
    const QPoint client = dlg->contentsRect().topLeft();
    // This click lands outside the swatch, so red stays at its default 0x40 (64).
    QTest::mouseClick(dlg, Qt::LeftButton, {}, client + QPoint(34, 20));
    EXPECT_EQ(dlg->style().red, 64);
    // This click hits the swatch, and red becomes the answered 10.
    QTest::mouseClick(dlg, Qt::LeftButton, {}, client + QPoint(30, 30));
    EXPECT_EQ(dlg->style().red, 10);

    // Index 24 is 30 points, so the size byte becomes 0x1e.
    dlg->size_list()->setCurrentIndex(24);  // 30 points
    dlg->effect_button(1)->click();
    // Effect buttons 1 and 3 together give the effects byte 0x0a.
    dlg->effect_button(3)->click();
    // Unchecked, Return only adds a line break to the text. The send button then appends CRLF,
    // giving "two\r\n\r\n": 7 bytes, a NUL and 5 style bytes make 13.
    dlg->send_on_return_check()->setChecked(false);
    QTest::keyClicks(dlg->typing_edit(), "two");
    QTest::keyClick(dlg->typing_edit(), Qt::Key_Return);
    EXPECT_TRUE(sent(100).first.empty());
    dlg->send_button()->click();
    EXPECT_EQ(sent().second, std::string("two\r\n\r\n\0\x0a\x14\x1e\x1e\x0a", 13));
    // With the edit empty after the last send, the button sends nothing.
    dlg->send_button()->click();  // empty: nothing
    EXPECT_TRUE(sent(100).first.empty());
    // Cancel only hides the dialog. The next show_chat_dialog returns the same one, which the test
    // then deletes.
    dlg->OnCancel();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(show_chat_dialog(nullptr), dlg);
    delete dlg;
}

TEST_F(Windows, PrivateChatDialogIsCaptionedWithItsPartnerAndSendsThroughTheServer)
{
    // The login name labels one's own lines in the conversation.
    g_login_name.set("ann");
    CDlgPrivateChat* dlg = open_private_chat("bob");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Private chat with bob");
    dlg->typing_edit()->setPlainText("psst");
    dlg->OnSend();
    // The partner's name and a colon prefix the text, and the default style follows: 10 bytes, a
    // NUL and 5 style bytes make 16.
    EXPECT_EQ(sent().second, std::string("bob:psst\r\n\0\x40\x40\xe0\x08\x00", 16));
    // One's own line shows once sent, the partner's as it arrives, each in
    // its writer's style and with its writer's name.
    std::string answer = styled("bob:yes?", ChatStyle { 0, 0, 0, 14, chat_effect_underline });
    // A line from a partner with an open dialog returns 0 and is added to that dialog.
    EXPECT_EQ(private_chat_from_server(answer.data(), static_cast<intptr_t>(answer.size())), 0);
    // "bob:yes?" on the wire shows as "bob: yes?".
    EXPECT_EQ(dlg->conversation()->toPlainText(), "ann: psst\nbob: yes?");
    std::vector<RtfRun> runs = chat_runs(*dlg->conversation()->document());
    ASSERT_EQ(runs.size(), 2u);
    // One's own line is written in the dialog's default style.
    EXPECT_EQ(runs[0].style, (ChatStyle { 0x40, 0x40, 0xE0, 8, 0 }));
    EXPECT_EQ(runs[1].style, (ChatStyle { 0, 0, 0, 14, chat_effect_underline }));
    // Cancel hides the dialog but keeps it findable by partner; only destroy_private_chats removes
    // it.
    dlg->OnCancel();
    EXPECT_EQ(find_private_chat("bob"), dlg);
    destroy_private_chats();
    EXPECT_EQ(find_private_chat("bob"), nullptr);
}

// Not compared: the page, the view and the two dialogs for people to look at,
// in the default and the gray scheme, in both languages.
// Each button of "Choose Save Format" closes it with its choice; Cancel with none.
TEST_F(Windows, ChooseSaveFormatClosesWithTheChosenFormat)
{
    struct Case {
        int button;
        int result;
        int choice;
    } cases[] = { { 1189, IDOK, chat_save_rtf }, { 1190, IDOK, chat_save_text }, { 2, IDCANCEL, 0 } };
    for (const Case& c : cases) {
        CDlgChooseSaveFormat dlg;
        auto* button = dlg.findChild<CMyButton*>(control_name(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        // The click is queued with a zero timer, so it runs inside exec's event loop; a click made
        // before exec() would leave exec waiting.
        QTimer::singleShot(0, button, [button] { button->click(); });
        EXPECT_EQ(dlg.exec(), c.result) << c.button;
        // Cancel leaves the choice at 0.
        EXPECT_EQ(dlg.choice(), c.choice) << c.button;
    }
}

TEST_F(Windows, Screenshots)
{
    // Images go to "screenshots" under TAMBLO_BUILD_DIR, or under the working directory when it is
    // unset.
    QString dir = qEnvironmentVariable("TAMBLO_BUILD_DIR", ".") + "/screenshots";
    QDir().mkpath(dir);
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(":/i18n/tamblo_zh_CN.qm"));
    // Qt-free texts (the room label) in the language shown, as the program has them.
    set_text_translator([](const char* source) { return tr_ui(source).toStdString(); });
    for (int scheme : { 0, 3 }) {
        skin_table().select_skin(scheme);
        for (const char* language : { "en", "zh" }) {
            // The Chinese translator is installed only for the "zh" pass. It is removed after both
            // languages of a scheme, so each scheme starts in English.
            if (QString(language) == "zh")
                QCoreApplication::installTranslator(&chinese);
            // Shows the widget, lets it settle and saves it as, for example,
            // "members_page_scheme_3_zh.png".
            auto save = [&](QWidget& w, const char* name) {
                w.show();
                pump(30);
                EXPECT_TRUE(render(w).save(QString("%1/%2_scheme_%3_%4.png").arg(dir, name).arg(scheme).arg(language)));
            };
            g_is_chairman = 1;
            g_meeting_started = 1;
            g_hand_raised = 0;
            g_connected_to_server = 1;
            {
                CLeftFormMembers page;
                page.resize(520, 470);
                // A private voice chat with member 1003 is active while this page is captured, and
                // it is reset before the next widget.
                g_private_voice_chat = 1;
                g_private_voice_partner_id = 1003;
                add("ann", 1001, member_flag_bit_chairman, true);
                add("bob", 1002, member_flag_bit_presenter | member_flag_bit_talking);
                add("\xe7\x8e\x8b\xe8\x8a\xb3", 1003, member_flag_bit_hand);
                add("dee", 1004, 0);
                page.member_list()->set_item_selected(1, true);
                // The repaint message updates the buttons for the chairman and meeting flags set
                // above.
                send_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
                save(page, "members_page");
                g_private_voice_chat = 0;
                g_private_voice_partner_id = -1;
            }
            {
                CFormRightLower view;
                view.resize(560, 170);
                view.show();
                for (const auto& [text, style] : std::vector<std::pair<std::string, ChatStyle>> {
                         { "ann: Good morning, everyone.\r\n", ChatStyle { 0x40, 0x40, 0xE0, 10, 0 } },
                         { "bob: The slides are on the board.\r\n", ChatStyle { 200, 0, 0, 12, chat_effect_bold } },
                         { "\xe7\x8e\x8b\xe8\x8a\xb3: \xe5\xa5\xbd\xe7\x9a\x84\xef\xbc\x8c\xe6\x88\x91\xe7\x9c\x8b\xe5\x88\xb0\xe4\xba\x86\xe3\x80\x82\r\n",
                           ChatStyle { 0, 128, 0, 11, chat_effect_italic | chat_effect_underline } },
                         { "dee: Sorry, I am late.\r\n", ChatStyle { 90, 90, 90, 9, chat_effect_strike_out } } }) {
                    std::string body = styled(text, style);
                    receive_chat_text(body.data(), body.size(), 1);
                }
                save(view, "chat_view");
            }
            {
                CDlgChat* dlg = show_chat_dialog(nullptr);
                dlg->effect_button(0)->setChecked(true);
                dlg->typing_edit()->setPlainText("See you at ten.");
                save(*dlg, "chat_dlg");
                delete dlg;
            }
            {
                CDlgChooseSaveFormat dlg;
                save(dlg, "choose_save_format_dlg");
            }
            {
                g_login_name.set("ann");
                CDlgPrivateChat* dlg = open_private_chat("bob");
                std::string answer = styled("bob:Can you share your screen?\r\n", ChatStyle { 0, 0, 160, 10, 0 });
                private_chat_from_server(answer.data(), static_cast<intptr_t>(answer.size()));
                dlg->typing_edit()->setPlainText("Yes, one moment.");
                dlg->OnSend();
                // Reads the sent private line off the socket.
                sent();
                std::string more = styled("bob:Thank you!\r\n", ChatStyle { 0, 0, 160, 10, 0 });
                private_chat_from_server(more.data(), static_cast<intptr_t>(more.size()));
                dlg->typing_edit()->setPlainText("See you in a minute.");
                save(*dlg, "private_chat_dlg");
                // Removes the private dialog so the next language or scheme opens a new one.
                destroy_private_chats();
            }
            g_is_chairman = 0;
            g_meeting_started = 0;
        }
        QCoreApplication::removeTranslator(&chinese);
    }
    // Restores scheme 0, the plain translator and the disconnected state for any later test.
    skin_table().select_skin(0);
    set_text_translator(nullptr);
    g_connected_to_server = 0;
}

} // namespace

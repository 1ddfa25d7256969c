/*
 * Runs the members page of the left panel: the current room's roster in an owner-drawn list,
 * sixteen buttons below it in a scrolling grid, and a right-click menu on the list. Each button or
 * menu item first checks a snapshot of the global meeting flags through allowed(); a refused
 * action shows the refusal text, and an allowed one sends a command to the server or hands it to
 * the main frame's command registry. Window messages bring member records and state changes into
 * roster_, which holds the rows; show_row and show_rows copy it into the list. refresh_buttons
 * recomputes the button texts, enabled states and minimum width, then calls place_buttons, which
 * also runs on every resize.
 */
#include "shell/ui/members_page.h"

#include "core/control_messages.h"
#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/member_questions.h"
#include "core/session_end.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/ui_text.h"
#include "core/wire_builders.h"
#include "dialogs/ui/prop_meeting_room_options.h"
#include "media/ui/video_view.h"
#include "media/ui/video_wnd.h"
#include "media/voice_state.h"
#include "platform/ui/control_id.h"
#include "platform/ui/translations.h"
#include "shell/connect_flow.h"
#include "shell/ui/change_chairman_password_dlg.h"
#include "shell/ui/change_room_password_dlg.h"
#include "shell/ui/command_registry.h"
#include "shell/chat_rules.h"
#include "shell/ui/dlg_private_chat.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/meeting_room_dlg.h"
#include "shell/ui/text_box.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_list_ctrl_owner_draw.h"
#include "skin/ui/my_menu.h"
#include "skin/ui/my_property_sheet.h"
#include "skin/ui/my_static.h"
#include "skin/ui/roster_icons.h"
#include "skin/ui/skin_scroll_bars.h"
#include "whiteboard/board_model.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Finds the frame through its window slot rather than g_main_frame; returns null when the slot is
// empty or holds some other kind of window, so every caller checks the result.
CMainFrame* main_frame()
{
    return dynamic_cast<CMainFrame*>(window_in_slot(WindowSlot::main_frame));
}

// A null sub-text becomes an empty cell; any other text is translated before it is shown.
QString shown(const char* source) { return source ? tr_ui(source) : QString(); }

struct ButtonDef {
    int id;
    const char* text;
};
// Order here is the order of the grid, row by row. Every id must also appear in the constructor's
// handler map, because handlers.at throws for a missing one.
constexpr ButtonDef button_defs[] = {
    { CLeftFormMembers::id_refresh, "Refresh" },
    { CLeftFormMembers::id_raise_hand, "Raise Hand" },
    { CLeftFormMembers::id_private_chat, "Private Chat" },
    { CLeftFormMembers::id_private_voice, "Private Voice Chat" },
    { CLeftFormMembers::id_request_chairman, "Request Chairman" },
    { CLeftFormMembers::id_request_presenter, "Request Presenter" },
    { CLeftFormMembers::id_start_meeting, "Start meeting" },
    { CLeftFormMembers::id_stop_meeting, "Stop Meeting" },
    { CLeftFormMembers::id_allow_talk, "Allow Talk" },
    { CLeftFormMembers::id_boost, "Boost" },
    { CLeftFormMembers::id_set_passwd, "Set Passwd" },
    { CLeftFormMembers::id_set_chairman_passwd, "Set Chairman Passwd" },
    { CLeftFormMembers::id_room_options, "Meeting Room Options" },
    { CLeftFormMembers::id_invite, "Invite" },
    { CLeftFormMembers::id_show_rooms, "Show Meeting Rooms" },
    { CLeftFormMembers::id_leave, "Leave" },
};

} // namespace

// Order matters: the list and every button must exist before refresh_buttons runs at the end,
// since it dereferences button() for ids in button_defs and measures the list's header.
CLeftFormMembers::CLeftFormMembers(QWidget* parent) : Cgood_dlg_no_upper(131, parent)
{
    // A page inside the tab control, not a window of its own.
    setWindowFlags(Qt::Widget);
    auto* where = new CMyStatic(1089, tr_ui("You are currently in:"), this);
    room_label_ = new CMyStatic(1025, tr_ui("meeting room"), this);
    list_ = new CMyListCtrlOwnerDraw(1026, this);
    insert_roster_columns(*list_);
    // The member's name and the raised hand are read at a glance: their
    // headings never cut, in either language.
    for (int column : { 0, 1 })
        list_->setColumnWidth(column, std::max(list_->columnWidth(column),
            list_->header()->fontMetrics().horizontalAdvance(list_->model()->headerData(column, Qt::Horizontal).toString()) + 16));
    // Right-clicks arrive in viewport coordinates and are mapped to screen coordinates for
    // QMenu::exec. A double-click goes through OnPrivateChat, so the same refusal rules apply as
    // for the button.
    list_->set_image_list(roster_image_list());
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { OnContextMenu(list_->viewport()->mapToGlobal(p)); });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnPrivateChat(); });

    const std::map<int, void (CLeftFormMembers::*)()> handlers {
        { id_refresh, &CLeftFormMembers::OnRefresh },
        { id_boost, &CLeftFormMembers::OnBoost },
        { id_set_passwd, &CLeftFormMembers::OnSetPasswd },
        { id_show_rooms, &CLeftFormMembers::OnShowMeetingRooms },
        { id_leave, &CLeftFormMembers::OnLeave },
        { id_start_meeting, &CLeftFormMembers::OnStartMeeting },
        { id_stop_meeting, &CLeftFormMembers::OnStopMeeting },
        { id_private_chat, &CLeftFormMembers::OnPrivateChat },
        { id_raise_hand, &CLeftFormMembers::OnRaiseHand },
        { id_private_voice, &CLeftFormMembers::OnPrivateVoiceChat },
        { id_allow_talk, &CLeftFormMembers::OnAllowTalk },
        { id_room_options, &CLeftFormMembers::OnMeetingRoomOptions },
        { id_invite, &CLeftFormMembers::OnInvite },
        { id_request_chairman, &CLeftFormMembers::OnRequestChairman },
        { id_request_presenter, &CLeftFormMembers::OnRequestPresenter },
        { id_set_chairman_passwd, &CLeftFormMembers::OnSetChairmanPasswd },
    };
    // Made without a parent: setWidget below gives it to the scroll area. Because the widget is
    // not resizable, the area keeps exactly the size place_buttons gives it, and the scroll bar
    // appears when that size exceeds the viewport.
    buttons_area_ = new QWidget;
    buttons_area_->setAutoFillBackground(false);
    for (const ButtonDef& def : button_defs) {
        auto* b = new CMyButton(def.id, tr_ui(def.text), buttons_area_);
        connect(b, &QPushButton::clicked, this, handlers.at(def.id));
        buttons_[def.id] = b;
    }
    buttons_scroll_ = new QScrollArea(this);
    buttons_scroll_->setFrameShape(QFrame::NoFrame);
    buttons_scroll_->setWidget(buttons_area_);
    buttons_scroll_->setWidgetResizable(false);
    buttons_scroll_->viewport()->setAutoFillBackground(false);
    use_skin_scroll_bars(buttons_scroll_, ScrollBarKind::view);

    // The labels above the list, the list at y 60 and 200 high, the buttons
    // below in as many columns as their texts leave room for.
    auto* labels = new QVBoxLayout;
    labels->setContentsMargins(4, 4, 4, 0);
    labels->addWidget(where);
    labels->addWidget(room_label_);
    labels->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label_box = new QWidget(this);
    label_box->setLayout(labels);
    // The label box takes the space above the list, so the list starts at list_top_px. The list
    // has a fixed height, and only the button area stretches with the page.
    label_box->setFixedHeight(list_top_px);
    layout->addWidget(label_box);
    list_->setFixedHeight(list_height_px);
    layout->addWidget(list_);
    layout->addSpacing(6);
    layout->addWidget(buttons_scroll_, 1);
    refresh_buttons();
}

// Returns null for an id that has no button; the ids in button_defs always have one.
CMyButton* CLeftFormMembers::button(int id) const
{
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Searching from -1 gives the first selected row; a negative result means nothing is selected,
// which session() reports as has_selection false.
int CLeftFormMembers::selected_row() const { return list_->next_selected_item(-1); }

void CLeftFormMembers::repaint_list() { list_->viewport()->update(); }

// Takes a fresh copy of the globals on each call. Each flag counts as set only when it equals 1,
// except private voice, which counts as set at any nonzero value.
MembersSession CLeftFormMembers::session() const
{
    MembersSession s;
    s.logged_in = g_logged_in == 1;
    s.room_number = g_room_number;
    s.chairman = g_is_chairman == 1;
    s.presenter = g_is_presenter == 1;
    s.chairman_control = g_chairman_control_mode == 1;
    s.meeting_started = g_meeting_started == 1;
    s.hand_raised = g_hand_raised == 1;
    s.private_voice = g_private_voice_chat != 0;
    s.push_mode = g_push_mode == 1;
    s.has_selection = selected_row() >= 0;
    return s;
}

// members_refusal returns null when the action may go ahead. Otherwise the returned text is shown
// in the text box and the caller stops.
bool CLeftFormMembers::allowed(MembersAction action) const
{
    const char* refusal = members_refusal(action, session());
    if (!refusal)
        return true;
    show_text_box(refusal);
    return false;
}

// The row must be valid: the index is not checked here. The first cell is the name as stored; each
// sub-text goes through shown(), so null entries become empty cells.
std::vector<QString> CLeftFormMembers::row_texts(int row) const
{
    const RosterRow& r = roster_.rows()[static_cast<size_t>(row)];
    std::vector<QString> texts { QString::fromStdString(r.name) };
    for (const char* sub : r.sub)
        texts.push_back(shown(sub));
    return texts;
}

// Out-of-range rows, including -1 for no selection, are ignored.
void CLeftFormMembers::show_row(int row)
{
    if (row < 0 || row >= static_cast<int>(roster_.rows().size()))
        return;
    const RosterRow& r = roster_.rows()[static_cast<size_t>(row)];
    list_->set_item(row, row_texts(row), r.image, r.customer_id);
}

// The list is rebuilt only when its row count differs from the roster's. For example, 3 list rows
// against 4 roster rows means delete all and insert 4; equal counts just rewrite each row in
// place.
void CLeftFormMembers::show_rows()
{
    const int count = static_cast<int>(roster_.rows().size());
    if (list_->item_count() != count) {
        list_->delete_all_items();
        for (int i = 0; i < count; ++i) {
            const RosterRow& r = roster_.rows()[static_cast<size_t>(i)];
            list_->insert_item(i, row_texts(i), r.image, r.customer_id);
        }
    }
    for (int i = 0; i < count; ++i)
        show_row(i);
    repaint_list();
}

// Clears the roster and the list together so that row indexes keep matching.
void CLeftFormMembers::empty_list()
{
    roster_.clear();
    list_->delete_all_items();
    repaint_list();
}

// Only local: the roster drops the private voice marks and the buttons change their text. No
// message is sent.
void CLeftFormMembers::end_private_voice()
{
    roster_.end_private_voice();
    show_rows();
    refresh_buttons();
}

// The invite button is enabled only when the frame exists and its registry has a handler for
// cmd::invite_url.
void CLeftFormMembers::refresh_buttons()
{
    MembersButtons b = members_buttons(session());
    button(id_start_meeting)->setEnabled(b.start_meeting_enabled);
    button(id_stop_meeting)->setEnabled(b.stop_meeting_enabled);
    button(id_raise_hand)->setText(tr_ui(b.hand_text));
    button(id_private_voice)->setText(tr_ui(b.voice_text));
    button(id_request_chairman)->setText(tr_ui(b.chairman_text));
    button(id_request_presenter)->setText(tr_ui(b.presenter_text));
    // Set before placing so the page never shrinks below two whole button columns or the list's
    // first two columns.
    setMinimumWidth(needed_width_px());
    // The frame's invitation command stands disabled until its dialog exists.
    CMainFrame* frame = main_frame();
    button(id_invite)->setEnabled(frame && frame->commands().has_handler(cmd::invite_url));
    place_buttons();
}

// Besides the list, asks the video view and full-screen windows to repaint by posted message,
// since video layout follows the roster's show and zoom marks.
void CLeftFormMembers::repaint_views()
{
    repaint_list();
    post_window_message(WindowSlot::video_view, WM_MY_MSG_REPAINT);
    post_window_message(WindowSlot::full_screen, WM_MY_MSG_REPAINT);
}

// A null record adds nothing.
void CLeftFormMembers::add_member(const char* record, intptr_t flags)
{
    if (!record)
        return;
    // The record is the name, its NUL and four characters of id: at most 127 bytes.
    size_t length = strnlen(record, member_record_limit + 1);
    // When the name ends within the limit, the length covers the name, its NUL and up to four id
    // bytes, capped at the limit plus one. For example, "Ann" followed by four id bytes gives
    // 3+1+4 = 8. A name with no NUL in range keeps the limit plus one.
    if (length <= member_record_limit)
        length = std::min(member_record_limit + 1, length + 1 + strnlen(record + length + 1, 4));
    // When the roster refuses the record, the list is left untouched.
    if (!roster_.add_member(record, length, static_cast<int32_t>(flags)))
        return;
    // The list repaints the new row by itself.
    const RosterRow& r = roster_.rows().front();
    list_->insert_item(0, row_texts(0), r.image, r.customer_id);
}

// --- Buttons -------------------------------------------------------------

void CLeftFormMembers::OnRefresh()
{
    // Clears the local list first and then asks the server for the member list again.
    empty_list();
    send_get_member_list();
}

void CLeftFormMembers::OnBoost()
{
    if (!allowed(MembersAction::boost))
        return;
    // The selected member's name is cut to roster_name_limit before it is sent.
    send_boost_member(cut_copy(roster_.rows()[static_cast<size_t>(selected_row())].name, roster_name_limit));
}

void CLeftFormMembers::OnSetPasswd()
{
    if (!allowed(MembersAction::set_password))
        return;
    CDlgChangeMeetingRoomPasswd dlg(this);
    // Sends only when the dialog ends with OK, passing the old and the new password it collected.
    if (dlg.exec() == IDOK)
        send_set_meeting_room_password(dlg.old_password(), dlg.new_password());
}

void CLeftFormMembers::OnSetChairmanPasswd()
{
    if (!allowed(MembersAction::set_chairman_password))
        return;
    CDlgChangeMeetingRoomChairmanPasswd dlg(this);
    if (dlg.exec() == IDOK)
        send_set_chairman_password(dlg.old_password(), dlg.new_password());
}

void CLeftFormMembers::OnShowMeetingRooms()
{
    {
        // The dialog holds the meeting state's pointer while it runs.
        CDlgMeetingRoom dlg(this);
        dlg.exec();
    }
    update();
}

void CLeftFormMembers::OnLeave() { send_leave_meeting_room(); }

void CLeftFormMembers::OnStartMeeting()
{
    if (allowed(MembersAction::start_meeting))
        send_start_meeting();
}

void CLeftFormMembers::OnStopMeeting()
{
    if (!allowed(MembersAction::stop_meeting))
        return;
    // An active talk is stopped before the meeting stop is sent.
    if (g_talk_active == 1)
        send_talk_stop();
    send_stop_meeting();
}

void CLeftFormMembers::OnPrivateChat()
{
    if (allowed(MembersAction::private_chat))
        open_private_chat_with_selection();
}

void CLeftFormMembers::open_private_chat_with_selection()
{
    int row = selected_row();
    if (row < 0)
        return;
    // The partner's name is cut to private_chat_partner_limit before the chat window is asked for.
    open_private_chat(cut_copy(roster_.rows()[static_cast<size_t>(row)].name, private_chat_partner_limit));
}

void CLeftFormMembers::OnRaiseHand()
{
    // The button's text changes only when the server answers.
    send_cmd(g_hand_raised == 1 ? MSG_LOWER_HAND : MSG_RAISE_HAND);
}

void CLeftFormMembers::OnPrivateVoiceChat()
{
    // While a private voice chat runs, this button ends it locally instead of starting another.
    if (g_private_voice_chat != 0) {
        end_private_voice();
        return;
    }
    if (!allowed(MembersAction::private_voice))
        return;
    // Order: refusal check, then the user's yes, then the selection. The roster is marked and the
    // buttons change before the request and the 85 message both go to the chosen member.
    if (message_box_printf_yes_no("%s", tr_text(private_voice_question).c_str()) != IDYES)
        return;
    int row = selected_row();
    if (row < 0)
        return;
    int id = roster_.rows()[static_cast<size_t>(row)].customer_id;
    roster_.begin_private_voice(id);
    show_rows();
    refresh_buttons();
    send_cmd_to_user(MSG_PRIVATE_VOICE_REQUEST, id);
    send_cmd_to_user(MSG_PRIVATE_VOICE_85, id);
}

// With no selection, nothing is sent.
void CLeftFormMembers::send_to_selected(int number)
{
    int row = selected_row();
    if (row >= 0)
        send_cmd_to_user(number, roster_.rows()[static_cast<size_t>(row)].customer_id);
}

void CLeftFormMembers::OnAllowTalk()
{
    if (allowed(MembersAction::allow_talk))
        send_to_selected(MSG_ALLOW_TALK);
}

void CLeftFormMembers::OnMeetingRoomOptions()
{
    if (!allowed(MembersAction::room_options))
        return;
    CMyPropertySheet sheet(tr_ui("Meeting Room Options..."), this);
    // Parented to the sheet, so Qt deletes the page together with the stack-held sheet when this
    // method returns.
    auto* page = new CPropMeetingRoomOptions(&sheet);
    sheet.AddPage(page);
    sheet.DoModal();
}

void CLeftFormMembers::OnInvite()
{
    // These three do nothing when no frame is found; otherwise the frame's command does the work,
    // including its own checks.
    if (CMainFrame* frame = main_frame())
        frame->commands().trigger(cmd::invite_url);
}

void CLeftFormMembers::OnRequestChairman()
{
    if (CMainFrame* frame = main_frame())
        frame->commands().trigger(cmd::request_chairman);
}

void CLeftFormMembers::OnRequestPresenter()
{
    if (CMainFrame* frame = main_frame())
        frame->commands().trigger(cmd::request_presenter);
}

// --- Context menu --------------------------------------------------------

QMenu* CLeftFormMembers::build_context_menu(QWidget* parent)
{
    // The caller owns the returned menu. The private voice item takes its text from the current
    // session, so it reads differently while a private voice chat runs.
    auto* menu = new QMenu(parent);
    const struct {
        const char* text;
        int id;
    } items[] = {
        { "Show Video", menu_show_video },
        { "Show All Video", menu_show_all_video },
        { "Hide Video", menu_hide_video },
        { "Hide All Video", menu_hide_all_video },
        { members_buttons(session()).voice_menu_text, menu_private_voice },
        { "Private Chat", menu_private_chat },
        { "Allow Talk", menu_allow_talk },
        { "Set As Presenter", menu_set_presenter },
        { "Remove Presenter", menu_remove_presenter },
        { "Zoom", menu_zoom },
        { "Restore", menu_restore },
    };
    for (const auto& item : items) {
        QAction* a = menu->addAction(tr_ui(item.text));
        // Each action carries its id as data and in its object name; triggering it runs
        // run_menu_command with that id.
        a->setData(item.id);
        a->setObjectName(QString("ctl_%1").arg(item.id));
        connect(a, &QAction::triggered, this, [this, id = item.id] { run_menu_command(id); });
    }
    skin_menu(menu);
    return menu;
}

void CLeftFormMembers::OnContextMenu(const QPoint& global_pos)
{
    QMenu* menu = build_context_menu(this);
    // exec blocks until an item is chosen or the menu is dismissed; by then the chosen handler has
    // run, so the menu can be deleted right away.
    menu->exec(global_pos);
    delete menu;
}

void CLeftFormMembers::show_video_of_selection(bool show)
{
    if (!allowed(show ? MembersAction::show_video : MembersAction::hide_video))
        return;
    // The row may be -1 here; the roster gets it as it is, and show_row ignores it. The video view
    // is only called for a real row and only when it exists.
    int row = selected_row();
    roster_.show_video(row, show);
    show_row(row);
    repaint_views();
    if (g_video_view && row >= 0) {
        int member = roster_.rows()[static_cast<size_t>(row)].customer_id;
        if (show)
            g_video_view->video_window_assign(member);
        else
            g_video_view->video_window_close_user(member);
    }
}

void CLeftFormMembers::show_all_video(bool show)
{
    if (show)
        roster_.show_all_video();
    else
        roster_.hide_all_video();
    show_rows();
    repaint_views();
    if (!g_video_view)
        return;
    // Every member gets a video window assigned or closed, not only the selected one.
    for (const RosterRow& r : roster_.rows()) {
        if (show)
            g_video_view->video_window_assign(r.customer_id);
        else
            g_video_view->video_window_close_user(r.customer_id);
    }
}

void CLeftFormMembers::zoom_selection()
{
    if (!allowed(MembersAction::zoom))
        return;
    // roster_.zoom reports whether the zoom must be told to everyone, which depends on the
    // presenter and push-mode flags.
    bool to_all = roster_.zoom(selected_row(), g_is_presenter == 1, g_push_mode == 1);
    show_rows();
    repaint_views();
    if (to_all)
        send_cmd_data_to_all(MSG_ZOOM_ONE_PERSON, format_text("%d", g_zoomed_customer_id.load()));
    // Reads the global after roster_.zoom; a negative id leaves the video view unzoomed.
    if (g_video_view && g_zoomed_customer_id >= 0)
        g_video_view->video_window_zoom_user(g_zoomed_customer_id);
}

void CLeftFormMembers::restore_zoom()
{
    // No refusal check here. The reset is sent to everyone only when restore_zoom says so, and the
    // zoom window of the selected member, if any, is hidden.
    bool to_all = roster_.restore_zoom(g_is_presenter == 1, g_push_mode == 1);
    repaint_views();
    if (to_all)
        send_cmd_to_all(MSG_RESTORE_ZOOM);
    int row = selected_row();
    if (g_video_view && row >= 0)
        g_video_view->video_zoom_window_hide(roster_.rows()[static_cast<size_t>(row)].customer_id);
}

// Ids that match no menu item are ignored.
void CLeftFormMembers::run_menu_command(int id)
{
    switch (id) {
    case menu_show_video: show_video_of_selection(true); break;
    case menu_hide_video: show_video_of_selection(false); break;
    case menu_show_all_video: show_all_video(true); break;
    case menu_hide_all_video: show_all_video(false); break;
    case menu_private_voice: OnPrivateVoiceChat(); break;
    case menu_private_chat: OnPrivateChat(); break;
    case menu_allow_talk: OnAllowTalk(); break;
    case menu_set_presenter:
        if (allowed(MembersAction::set_presenter))
            send_to_selected(MSG_SET_PRESENTER);
        break;
    case menu_remove_presenter:
        if (allowed(MembersAction::remove_presenter))
            send_to_selected(MSG_REMOVE_PRESENTER);
        break;
    case menu_zoom: zoom_selection(); break;
    case menu_restore: restore_zoom(); break;
    default: break;
    }
}

// --- Window messages -----------------------------------------------------

void CLeftFormMembers::OnMyMsgMemberListFirst(const char* record, intptr_t flags)
{
    empty_list();
    add_member(record, flags);
    // A room entered without the meeting-room dialog (the launcher, Reconnect)
    // is first heard of here. Only the label is redone: every join in the room
    // brings a first record, and repainting the whole page for each made a
    // burst of joins slow. The buttons follow the room now entered.
    show_room_label();
    refresh_buttons();
}

void CLeftFormMembers::OnMyMsgMemberListAdd(const char* record, intptr_t flags) { add_member(record, flags); }

void CLeftFormMembers::OnMyMsgMemberState(int customer_id, int flags)
{
    // A negative row means the member is not in the roster, and the change is dropped.
    int row = roster_.update_member(customer_id, flags);
    if (row < 0)
        return;
    show_row(row);
    repaint_list();
}

void CLeftFormMembers::OnMyMsgKickedOut()
{
    show_text_box(kicked_out_text);
    // Disconnects through the frame's command when the frame exists, and directly otherwise.
    // OnRefresh then empties the list and asks again.
    if (CMainFrame* frame = main_frame())
        frame->commands().trigger(cmd::disconnect_server);
    else
        disconnect_server();
    OnRefresh();
    update();
}

void CLeftFormMembers::OnMyMsgLeaveRoomOk()
{
    // Talk, shares, the camera, roles and hands end with the stay.
    end_room_stay();
    // Push mode is switched back on after leaving a room, before the private voice ends and the
    // caption is redone.
    g_push_mode = 1;
    end_private_voice();
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_ROOM_CAPTION);
    // The members of a room left behind are no longer shown.
    empty_list();
    refresh_buttons();
    update();
    show_text_box("Leave meeting room success.");
}

void CLeftFormMembers::OnMyMsgMeetingStarted()
{
    g_meeting_started = 1;
    refresh_buttons();
    update();
}

void CLeftFormMembers::OnMyMsgMeetingStopped()
{
    g_meeting_started = 0;
    refresh_buttons();
    // Every board's tool is reset to 0 when the meeting stops.
    for (board_record& b : g_board)
        b.tool = 0;
    update();
}

void CLeftFormMembers::OnMyMsgHandButton() { refresh_buttons(); }

void CLeftFormMembers::OnMyMsgPrivateVoiceRequest(int requester_id)
{
    // The 85 message goes back to the requester at once, before the requester is even looked up.
    // An unknown requester ends the handling there.
    send_cmd_to_user(MSG_PRIVATE_VOICE_85, requester_id);
    int row = roster_.row_of(requester_id);
    if (row < 0)
        return;
    std::string name = cut_copy(roster_.rows()[static_cast<size_t>(row)].name, 127);
    // When the question object tests false, the request is dropped without asking the user.
    OpenMemberQuestion question(MemberQuestion::private_voice, requester_id);
    if (!question)
        return;
    // The translated question is the format and the name is its argument; only a yes marks the
    // roster and changes the buttons.
    if (message_box_printf_yes_no(tr_text(private_voice_request_question).c_str(), name.c_str()) != IDYES)
        return;
    roster_.begin_private_voice(requester_id);
    show_rows();
    refresh_buttons();
}

void CLeftFormMembers::OnMyMsgZoomOnePerson(int customer_id)
{
    roster_.zoom_told(customer_id);
    show_rows();
    repaint_views();
}

void CLeftFormMembers::OnMyMsgMembersNotice780()
{
    // The member list is whole: every video window's list offers its rows.
    std::vector<VideoMemberChoice> members;
    for (const RosterRow& row : roster_.rows())
        members.push_back({ row.name, row.customer_id });
    video_windows_set_member_choices(members);
}

void CLeftFormMembers::OnMyMsgRepaint()
{
    // Out of every room (disconnected, logged out, refused): no members to show.
    if (g_room_number < 0 && !roster_.rows().empty())
        empty_list();
    // A lost server connection also ends any private voice chat.
    if (g_connected_to_server == 0 && g_private_voice_chat != 0)
        end_private_voice();
    refresh_buttons();
    update();
    repaint_list();
}

// wparam is a record pointer for the two member-list messages and an integer id for the others;
// lparam carries flags. Every message returns 0.
intptr_t CLeftFormMembers::handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    const char* record = reinterpret_cast<const char*>(wparam);
    switch (msg) {
    case WM_MY_MSG_MEMBER_LIST_FIRST: OnMyMsgMemberListFirst(record, lparam); break;
    case WM_MY_MSG_MEMBER_LIST_ADD: OnMyMsgMemberListAdd(record, lparam); break;
    case WM_MY_MSG_MEMBER_STATE: OnMyMsgMemberState(static_cast<int>(wparam), static_cast<int>(lparam)); break;
    case WM_MY_MSG_KICKED_OUT: OnMyMsgKickedOut(); break;
    case WM_MY_MSG_MEMBERS_NOTICE_116: OnRefresh(); break;
    case WM_MY_MSG_LEAVE_ROOM_OK: OnMyMsgLeaveRoomOk(); break;
    case WM_MY_MSG_MEETING_STARTED: OnMyMsgMeetingStarted(); break;
    case WM_MY_MSG_MEETING_STOPPED: OnMyMsgMeetingStopped(); break;
    case WM_MY_MSG_HAND_BUTTON: OnMyMsgHandButton(); break;
    case WM_MY_MSG_PRIVATE_VOICE_REQUEST: OnMyMsgPrivateVoiceRequest(static_cast<int>(wparam)); break;
    case WM_MY_MSG_ZOOM_ONE_PERSON: OnMyMsgZoomOnePerson(static_cast<int>(wparam)); break;
    case WM_MY_MSG_MEMBERS_NOTICE_780: OnMyMsgMembersNotice780(); break;
    case WM_MY_MSG_SET_ROOM_PASSWORD_OK: show_text_box("Set meeting room password success."); break;
    case WM_MY_MSG_SET_ROOM_PASSWORD_FAILED:
        show_text_box("Set meeting room password Failed.\n Possibly, the old password is not correct");
        break;
    case WM_MY_MSG_SET_CHAIRMAN_PASSWORD_OK: message_box_printf("Set Chairman passwd success."); break;
    case WM_MY_MSG_SET_CHAIRMAN_PASSWORD_FAILED:
        message_box_printf("Set Chairman passwd failed. Your old password is not correct.");
        break;
    case WM_MY_MSG_REPAINT: OnMyMsgRepaint(); break;
    default: break;
    }
    return 0;
}

void CLeftFormMembers::paintEvent(QPaintEvent* event)
{
    // The label is refreshed before the base paint, so each paint shows the current room and
    // meeting state.
    show_room_label();
    Cgood_dlg_no_upper::paintEvent(event);
}

void CLeftFormMembers::show_room_label()
{
    // Label 1025 tells the room and whether its meeting runs, read at each paint.
    QString label = QString::fromStdString(members_room_label(g_current_room_name.get(), g_meeting_started.load()));
    // Sets the text only when it differs, so steady paints leave the label alone.
    if (room_label_->text() != label)
        room_label_->setText(label);
}

void CLeftFormMembers::resizeEvent(QResizeEvent* event)
{
    Cgood_dlg_no_upper::resizeEvent(event);
    // The grid reflows to the new width after the base class has resized.
    place_buttons();
}

namespace {

// At most four columns however wide the page is.
constexpr int buttons_margin_px = 4, buttons_gap_px = 4, buttons_row_gap_px = 3, buttons_max_columns = 4;
// Two columns keep the sixteen buttons in sight below the list on a screen
// of 800 lines; one column would need more than the page's height.
constexpr int buttons_min_columns = 2;

} // namespace

// Each cell is the widest button's hint plus 8 px; with no buttons the result is 0.
int CLeftFormMembers::button_cell_px() const
{
    int cell_px = 0;
    for (const auto& [id, b] : buttons_)
        cell_px = std::max(cell_px, b->sizeHint().width() + 8);
    return cell_px;
}

int CLeftFormMembers::needed_width_px() const
{
    // The buttons in two columns, and the list's Name and Raise Hand columns whole.
    const int buttons_px = 2 * buttons_margin_px + buttons_min_columns * button_cell_px()
        + (buttons_min_columns - 1) * buttons_gap_px;
    // For example, cells of 120 give 4+240+4+4 = 252; list sections of 150 and 80 with a 1 px
    // frame give 232, so 252 is needed.
    const int list_px = list_->header()->sectionSize(0) + list_->header()->sectionSize(1) + 2 * list_->frameWidth();
    return std::max(buttons_px, list_px);
}

void CLeftFormMembers::place_buttons()
{
    // Columns as wide as the widest text; as many as the page's width holds.
    constexpr int margin_px = buttons_margin_px, gap_px = buttons_gap_px, row_gap_px = buttons_row_gap_px,
                  max_columns = buttons_max_columns;
    const int cell_px = button_cell_px();
    int height_px = 0;
    for (const auto& [id, b] : buttons_)
        height_px = std::max(height_px, b->sizeHint().height());
    const int count = static_cast<int>(std::size(button_defs));
    auto columns_for = [&](int width_px) {
        // With a cell of 120 and a width of 400: (400-8+4)/124 = 3 columns, held between 1 and 4.
        return std::clamp((width_px - 2 * margin_px + gap_px) / (cell_px + gap_px), 1, max_columns);
    };
    int width_px = buttons_scroll_->width();
    int columns = columns_for(width_px);
    // Taller than the area: the vertical bar takes its share of the width.
    if (((count + columns - 1) / columns) * (height_px + row_gap_px) + margin_px > buttons_scroll_->height()) {
        width_px -= skin_scroll_bar_extent_px;
        columns = columns_for(width_px);
    }
    // Columns widen to share out the spare width but never go narrower than a cell: (400-8-8)/3 =
    // 128 in the example.
    const int column_px = std::max(cell_px, (width_px - 2 * margin_px - (columns - 1) * gap_px) / columns);
    int n = 0;
    for (const ButtonDef& def : button_defs) {
        // Rows start at y 0; the margin is added only once, at the bottom of the area's height.
        const int row = n / columns, column = n % columns;
        buttons_.at(def.id)->setGeometry(margin_px + column * (column_px + gap_px), row * (height_px + row_gap_px),
                                         column_px, height_px);
        ++n;
    }
    const int rows = (n + columns - 1) / columns;
    // Sizes the scrolled widget to exactly the grid, so the scroll area shows a bar only when the
    // grid is taller than the viewport.
    buttons_area_->resize(2 * margin_px + columns * column_px + (columns - 1) * gap_px,
                          rows * (height_px + row_gap_px) + margin_px);
}

/*
 * Builds and runs the main window: the command registry and its handlers, three tool bands in a
 * rebar, the menu bar, the status bar with the meeting clock, and an outer splitter holding the
 * left panel and the right-hand view. The constructor runs OnCreate before OnCreateClient, since
 * the rebar made in the first is placed in the client column by the second, and both run before
 * the hooks that read commands_. Messages posted by other parts of the program arrive at
 * handle_window_message, which checks any body, calls the matching handler and then refreshes
 * every command's look. Commands check their rules against command_state, send requests through
 * the wire builders and report events; closing asks for confirmation, saves the splitter sizes and
 * quits the application.
 */
#include "shell/ui/main_frame.h"

#include "core/build_config.h"
#include "core/control_messages.h"
#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/meeting_record.h"
#include "core/member_questions.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/session_end.h"
#include "core/settings.h"
#include "shell/help_page.h"
#include "core/text_util.h"
#include "core/title_status.h"
#include "core/ui_text.h"
#include "core/wire_builders.h"
#include "media/ui/dlg_show_me.h"
#include "media/ui/dlg_video_snap.h"
#include "media/ui/video_view.h"
#include "media/video_windows.h"
#include "platform/sys/clock.h"
#include "whiteboard/ui/board_pictures.h"
#include "media/sound_effects.h"
#include "media/voice_state.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/translations.h"
#include "dialogs/event_notice.h"
#include "dialogs/internet_update.h"
#include "dialogs/ui/dlg_choose_browser.h"
#include "dialogs/ui/dlg_customer_feedback.h"
#include "dialogs/ui/dlg_internet_update.h"
#include "dialogs/ui/dlg_invite_url.h"
#include "dialogs/ui/dlg_event_history.h"
#include "dialogs/ui/dlg_tell_friend.h"
#include "dialogs/ui/dlg_notify_attenders.h"
#include "sharing/co_browse.h"
#include "sharing/remote_control.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "sharing/ui/dlg_ie.h"
#include "sharing/ui/share_commands.h"
#include "shell/ui/about_dlg.h"
#include "shell/ui/brenmo_view.h"
#include "dialogs/ui/options_sheet.h"
#include "dialogs/ui/prop_contact.h"
#include "dialogs/ui/prop_skin.h"
#include "media/ui/dlg_volume.h"
#include "shell/ui/chairman_password_dlg.h"
#include "skin/ui/my_property_sheet.h"
#include "shell/ui/command_registry.h"
#include "shell/ui/dlg_chat.h"
#include "shell/ui/dlg_private_chat.h"
#include "shell/ui/left_form.h"
#include "shell/ui/member_pictures_page.h"
#include "shell/ui/connect_server_dlg.h"
#include "shell/ui/meeting_room_dlg.h"
#include "shell/ui/rest_room_dlg.h"
#include "shell/members_roster.h"
#include "shell/ui/session_commands.h"
#include "shell/ui/user_login_dlg.h"
#include "shell/ui/wnd_full_screen.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "whiteboard/ui/board_commands.h"
#include "whiteboard/ui/board_shape_palette.h"
#include "whiteboard/ui/board_view.h"
#include "playback/ui/play_commands.h"
#include "sharing/ui/share_view.h"
#include "shell/ui/chat_view.h"

#include "skin/ui/my_menu.h"
#include "skin/ui/my_rebar.h"
#include "skin/ui/my_splitter_wnd.h"
#include "skin/ui/my_status_bar.h"
#include "skin/ui/my_tool_bar.h"
#include "skin/command_icons.h"
#include "skin/ui/theme_icons.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Set at the end of the constructor and cleared by the destructor, but only while it still points
// at this frame.
CMainFrame* g_main_frame = nullptr;

// One set of hooks for the whole program; install_handlers fills several of them, and each handler
// that reads an unset hook skips that step.
MainFrameHooks& main_frame_hooks()
{
    static MainFrameHooks hooks;
    return hooks;
}

namespace {

// Band indices: the position in band_infos, in bands_ and in the rebar.
constexpr int band_talk = 0;
constexpr int band_draw = 1;
constexpr int band_misc = 2;
// The scroll size of a zoomed page; an unzoomed page takes board_page_width and board_page_height.
constexpr int zoomed_scroll_width = 3200;
constexpr int zoomed_scroll_height = 2000;

const char* const meeting_record_filter = "Meeting Record Files (*.mrd)|*.mrd|All Files (*.*)|*.*||";

// The bands' resources and the settings that show them, in band order.
struct BandInfo {
    int resource;
    const char* setting;
    std::vector<int> buttons;
};
// For each band: its tool bar resource, the setting key that OnToggleBar writes, and the command
// ids in button order.
const std::array<BandInfo, 3> band_infos = { {
    { 161, "show_talk_bar", { cmd::take_over_mic, cmd::show_video } },
    { 131, "show_draw_bar", { cmd::meeting_talk, cmd::volume_control, cmd::text_chat } },
    { 144, "show_misc_bar",
      { cmd::connect_server, cmd::reconnect_server, cmd::disconnect_server, cmd::login, cmd::logout,
        cmd::join_meeting_room, cmd::rest_room, cmd::start_meeting, cmd::stop_meeting } },
} };

// nullptr when g_current_board is out of range, so every caller must check the result before use.
board_record* current_board()
{
    int board = g_current_board;
    return board_index_valid(board) ? &g_board[static_cast<size_t>(board)] : nullptr;
}

// A null name becomes empty, and every name is cut to member_name_limit before it is shown.
std::string name_of(const char* name) { return cut_copy(name ? name : "", member_name_limit); }

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : CMyFrameWnd(parent)
{
    setObjectName("main_frame");
    // Remembers the last widget focused outside a popup window, so that Copy and Paste chosen from
    // an open menu reach the text box behind it (see focused_text).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window()->windowType() != Qt::Popup)
            last_focus_ = now;
    });
    // A failure in either creation step is only logged; the frame is still constructed.
    if (OnCreate() != 0)
        dbg_log("CMainFrame::OnCreate failed.\n");
    if (!OnCreateClient())
        dbg_log("CMainFrame::OnCreateClient failed.\n");
    g_main_frame = this;
    // The whiteboard's "Paste Video" opens the snapshot dialog, which pastes into the current page.
    board_paste_video_opener() = [this] { video_snap_open(this); };
    video_snap_paste_target() = [](const std::string& path) {
        // The board is read when the paste happens, so the picture lands on the page current at
        // that moment, at g_board_paste_x and g_board_paste_y.
        return board_paste_bitmap_file(g_current_board.load(), path, g_board_paste_x, g_board_paste_y);
    };
    meeting_clock_timer_ = new QTimer(this);
    // The timer is started by each meeting-time report and stops itself in show_meeting_clock once
    // the clock no longer runs.
    meeting_clock_timer_->setInterval(MeetingClock::tick_ms);
    connect(meeting_clock_timer_, &QTimer::timeout, this, &CMainFrame::show_meeting_clock);
    // The camera and the windows of other members' video belong to the room.
    add_session_end_step("camera", [](SessionEndScope) { show_me_cancel(); }, SessionEndThread::window);
    add_session_end_step("video windows", [](SessionEndScope) {
        // The video view clears its own windows when it exists; otherwise the shared list is
        // cleared directly.
        if (g_video_view)
            g_video_view->video_windows_clear_all();
        else
            video_windows_clear_all();
    }, SessionEndThread::window);
    // The whiteboard's menu offers the frame's commands as the frame would take them now.
    board_frame_command_look() = [this](int id) {
        // A refresh first, so the whiteboard sees the current look rather than one up to a timer
        // period old.
        commands_->refresh();
        const QAction* a = commands_->action(id);
        // An unknown id gives the default look.
        return a ? BoardFrameCommandLook { a->isEnabled(), a->isCheckable(), a->isChecked() } : BoardFrameCommandLook {};
    };
    // The first refresh runs now, so the actions do not wait for the first timer tick to show
    // their look.
    commands_->refresh();
}

CMainFrame::~CMainFrame()
{
    remove_session_end_step("camera");
    remove_session_end_step("video windows");
    // The hooks capture this frame, so they are emptied before it goes.
    board_paste_video_opener() = nullptr;
    video_snap_paste_target() = nullptr;
    board_frame_command_look() = nullptr;
    if (g_main_frame == this)
        g_main_frame = nullptr;
}

int CMainFrame::OnCreate()
{
    picking_window = 0;
    picking_desktop = 0;
    // The registry must exist before install_handlers, create_bands and create_menu, because all
    // three look up its actions.
    commands_ = new CommandRegistry(this);
    commands_->set_state_source([this] { return command_state(); });
    session_ = new SessionCommands(this);
    install_handlers();
    install_full_screen_commands(this);
    create_bands();
    FrameLayoutSettings layout = read_frame_layout_settings();
    show_talk_bar = layout.show_talk_bar;
    show_draw_bar = layout.show_draw_bar;
    show_misc_bar = layout.show_misc_bar;
    set_band_shown(band_talk, show_talk_bar == 1);
    set_band_shown(band_draw, show_draw_bar == 1);
    set_band_shown(band_misc, show_misc_bar == 1);
    // Every band is minimised first; then the talk band alone is given talk_bar_width_px.
    for (int band = 0; band < 3; ++band)
        rebar_->minimize_band(band);
    rebar_->set_band_width(band_talk, talk_bar_width_px);
    create_status_bar();
    create_menu();
    return 0;
}

bool CMainFrame::OnCreateClient()
{
    FrameLayoutSettings layout = read_frame_layout_settings();
    // Kept for showEvent, which applies the stored sizes once the window has its real size.
    stored_layout_ = layout;
    auto* client = new QWidget(this);
    client->setObjectName("frame_client");
    splitter_ = new CMySplitterWnd(client);
    splitter_->setObjectName("outer_splitter");
    left_form_ = new CLeftForm;
    brenmo_view_ = new CBrenmoView;
    // Switch-bar clicks go through the frame's show_upper_view, which also sends the share view to
    // attendees and refreshes the commands.
    brenmo_view_->set_switch_handler([this](int index) { show_upper_view(index); });
    // The left panel is at least as wide as its three tabs.
    const int left_width = std::max(layout.left_width, left_form_->minimumWidth());
    if (!splitter_->CreateStatic(1, 2) || !splitter_->CreateView(0, 0, left_form_, QSize(left_width, 100))
        || !splitter_->CreateView(0, 1, brenmo_view_, QSize(100, 100))
        || !brenmo_view_->OnCreateClient(layout.upper_height, layout.lower_height)) {
        // Deleting the client also deletes the splitter made as its child, so the pointer is
        // cleared with it.
        delete client;
        splitter_ = nullptr;
        return false;
    }
    // The bands sit above the panes, inside the frame's client area.
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(rebar_);
    // Stretch 1: the splitter takes all the height the rebar leaves.
    column->addWidget(splitter_, 1);
    setCentralWidget(client);
    return true;
}

void CMainFrame::create_bands()
{
    rebar_ = new CMyRebar(59419, this);
    rebar_->setObjectName("rebar");
    // The bands in rebar order: 161, 131, 144.
    for (size_t i = 0; i < band_infos.size(); ++i) {
        const BandInfo& info = band_infos[i];
        auto* bar = new CMyToolBar(info.resource);
        bar->setObjectName(QString("band_%1").arg(info.resource));
        for (size_t b = 0; b < info.buttons.size(); ++b)
            bar->add_action(commands_->action(info.buttons[b]), static_cast<int>(b));
        bar->set_tool_tips(true);
        bar->set_fly_by(true);
        // The fly-by text of a hovered button shows in the status bar's first pane.
        connect(bar, &CMyToolBarCtrl::fly_by_text, this, [this](const QString& text) { set_status_text(text); });
        bands_[i] = bar;
        if (i == band_draw) {
            // The drawing bar's shapes drop down from one button that shows the last one chosen.
            bar->add_separator();
            // The drop-down is added after the draw band's command buttons, at the end of that
            // band.
            bar->add_drop_down(board_shape_palette_id, 0, tr_ui("Shapes"));
            connect(bar, &CMyToolBarCtrl::command, this, [this](int id) {
                if (id == board_shape_palette_id)
                    drop_shape_palette();
            });
        }
        // Images are set after every button exists; for the draw band this also records where the
        // shape images start.
        set_band_images(i);
        rebar_->add_band(bar);
    }
    // The palette looks up actions by id through the registry, so its shapes share the menu's
    // enabled and checked look.
    shape_palette_ = new CBoardShapePalette([this](int id) { return commands_->action(id); }, this);
    // After each refresh the shape button follows the current board's tool.
    connect(commands_, &CommandRegistry::refreshed, this, [this] { show_shape_button(); });
    show_shape_button();
}

void CMainFrame::set_band_images(size_t band_index)
{
    ToolBarImageLists lists = command_image_lists(band_infos[band_index].buttons);
    // shape_images_first_ is the index of the first shape image in the draw band's list;
    // show_shape_button adds a shape's position to it.
    if (band_index == band_draw)
        shape_images_first_ = append_shape_images(lists);
    bands_[band_index]->set_image_lists(std::move(lists));
}

// The drop-down button: checked while a shape is the page's tool, showing
// that shape, or the last one chosen; usable when the shapes are.
void CMainFrame::show_shape_button()
{
    CMyToolBar* bar = bands_[band_draw];
    if (!bar)
        return;
    const board_record* b = current_board();
    // With no valid board the tool is taken to be tool_select.
    const int tool = b ? b->tool : tool_select;
    const BoardShapeTool* in_use = board_shape_tool_by_code(tool);
    // shown_shape_code_ changes only while the page's tool is a shape, so it otherwise keeps the
    // last shape chosen.
    if (in_use)
        shown_shape_code_ = in_use->code;
    const auto tools = board_shape_tools();
    const BoardShapeTool* shown = board_shape_tool_by_code(shown_shape_code_);
    // The image index is the first shape image plus the shape's position in board_shape_tools:
    // with the first at 10, the shape at position 3 shows image 13.
    bar->set_image_index(board_shape_palette_id, shape_images_first_ + static_cast<int>(shown - tools.data()));
    bar->set_tip(board_shape_palette_id, tr_ui("Shapes: %1").arg(tr_ui(shown->text)));
    bar->set_checked(board_shape_palette_id, in_use != nullptr);
    QAction* any_shape = commands_->action(shown->command_id);
    // The button is usable when the shown shape's own command is enabled.
    bar->set_enabled(board_shape_palette_id, any_shape && any_shape->isEnabled());
}

void CMainFrame::drop_shape_palette()
{
    CMyToolBar* bar = bands_[band_draw];
    const QRect button = bar->button_rect(board_shape_palette_id);
    // The palette drops one pixel below the button's bottom-left corner, mapped to screen
    // coordinates.
    shape_palette_->drop_down_at(bar->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
}

void CMainFrame::create_status_bar()
{
    status_bar_ = new CMyStatusBar(this);
    status_bar_->setObjectName("status_bar");
    // Two panes: 0 for status and fly-by text, 1 for the meeting clock at its fixed width.
    status_bar_->set_indicators(2);
    status_bar_->set_pane_width(1, meeting_clock_width_px);
    // Empty until a meeting runs.
    status_bar_->set_pane_text(1, QString());
    setStatusBar(status_bar_);
}

QString CMainFrame::status_text() const { return status_bar_->pane_text(0); }

QString CMainFrame::meeting_clock_text() const { return status_bar_->pane_text(1); }

bool CMainFrame::band_shown(int index) const { return rebar_->band_shown(index); }

void CMainFrame::create_menu()
{
    auto* bar = new CMyMenu(this);
    bar->setObjectName("menu_128");
    setMenuBar(bar);
    menu_bar_ = bar;
    // A 0 in an id list adds a separator; each menu is named by its position in menus_, the same
    // index menu(index) takes.
    auto add_menu = [&](const char* title, std::initializer_list<int> ids) {
        QMenu* m = bar->add_popup(tr_ui(title));
        m->setObjectName(QString("menu_%1").arg(menus_.size()));
        for (int id : ids) {
            if (id == 0)
                m->addSeparator();
            else
                m->addAction(commands_->action(id));
        }
        menus_.push_back(m);
        return m;
    };
    add_menu("&Meeting", { cmd::connect_server, cmd::reconnect_server, cmd::disconnect_server, 0, cmd::login,
                           cmd::logout, 0, cmd::join_meeting_room, cmd::rest_room, 0, cmd::start_meeting,
                           cmd::stop_meeting, 0, cmd::request_chairman, cmd::request_presenter, cmd::raise_hand, 0,
                           cmd::chairman_control_mode, cmd::free_lance_mode, cmd::push_mode, 0, cmd::work_offline, 0,
                           cmd::exit });
    add_menu("&Edit", { cmd::board_undo, cmd::board_redo, 0, cmd::edit_copy, cmd::edit_paste, 0, cmd::paste_area,
                        cmd::paste_window });
    add_menu("&View", { cmd::misc_bar, cmd::ctrl_bar, cmd::audio_video_bar, 0, cmd::full_screen });
    add_menu("&Talk", { cmd::meeting_talk, cmd::take_over_mic, cmd::volume_control, 0, cmd::show_video, 0,
                        cmd::text_chat, cmd::reload_chat });
    QMenu* board = add_menu("&Whiteboard",
                            { cmd::tool_pointer, cmd::tool_pen, cmd::tool_eraser, cmd::tool_text, 0, cmd::tool_line,
                              cmd::tool_void_rect, cmd::tool_solid_rect, cmd::tool_void_circle, cmd::tool_solid_circle,
                              cmd::tool_void_round_rect, cmd::tool_solid_round_rect, 0, cmd::pen_colour,
                              cmd::pen_width, cmd::eraser_width, cmd::board_font, 0, cmd::show_pointer,
                              cmd::board_zoom, cmd::board_lock, 0, cmd::board_clear, cmd::board_reload,
                              cmd::board_upload, 0, cmd::board_open, cmd::board_save, cmd::board_save_as,
                              cmd::board_save_picture, 0, cmd::print, cmd::print_direct, cmd::print_preview });
    // The shapes in a submenu of their own after the basic figures, a row of the palette between separators.
    QMenu* shapes = new QMenu(tr_ui("Shapes"), board);
    shapes->setObjectName("menu_shapes");
    const auto tools = board_shape_tools();
    for (const BoardShapeRow& row : board_shape_rows()) {
        // A separator goes only between rows: none before the first, since the submenu is still
        // empty then.
        if (!shapes->isEmpty())
            shapes->addSeparator();
        for (int i = row.first; i < row.first + row.count; ++i) {
            const BoardShapeTool& t = tools[static_cast<size_t>(i)];
            QAction* a = commands_->action(t.command_id);
            a->setIcon(QIcon(QPixmap::fromImage(board_shape_icon(t.code, QSize(16, 16)))));
            shapes->addAction(a);
        }
    }
    // Both inserts go before the pen colour action: the submenu first and then a separator, so the
    // order is figures, Shapes, separator, pen colour.
    board->insertMenu(commands_->action(cmd::pen_colour), shapes);
    board->insertSeparator(commands_->action(cmd::pen_colour));
    add_menu("&Share", { cmd::share_desktop, cmd::share_application, cmd::request_remote_control, 0, cmd::share_word,
                         cmd::share_excel, cmd::share_powerpoint, 0, cmd::share_browser });
    add_menu("&Record", { cmd::record_start, cmd::record_pause, cmd::record_stop, 0, cmd::play_record,
                          cmd::play_pause, cmd::play_stop });
    add_menu("T&ools", { cmd::options, cmd::net_speed_test, cmd::event_history, 0, cmd::invite_url,
                         cmd::invite_outlook, 0, cmd::internet_update, cmd::customer_feedback, cmd::tell_friend });
    add_menu("&Help", { cmd::help, 0, cmd::about });
    bar->apply_background();

    // The usual desktop keys.
    commands_->action(cmd::exit)->setShortcut(QKeySequence::Quit);
    commands_->action(cmd::edit_copy)->setShortcut(QKeySequence::Copy);
    commands_->action(cmd::edit_paste)->setShortcut(QKeySequence::Paste);
    commands_->action(cmd::board_undo)->setShortcut(QKeySequence::Undo);
    // Redo answers both Ctrl+Y and the platform's own redo key.
    commands_->action(cmd::board_redo)->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo });
    commands_->action(cmd::full_screen)->setShortcut(QKeySequence(Qt::Key_F11));
    commands_->action(cmd::help)->setShortcut(QKeySequence::HelpContents);
    commands_->action(cmd::board_open)->setShortcut(QKeySequence::Open);
    commands_->action(cmd::board_save)->setShortcut(QKeySequence::Save);
    commands_->action(cmd::print)->setShortcut(QKeySequence::Print);
    // The frame owns the actions, so their keys work while the menu is closed;
    // the menu shows the bands' pictures beside their commands.
    for (const FrameCommand& c : frame_commands()) {
        QAction* a = commands_->action(c.id);
        addAction(a);
        // Only commands with a band picture get a menu icon.
        if (command_icon(c.id))
            a->setIcon(QIcon(QPixmap::fromImage(command_picture(c.id, QSize(16, 16)))));
    }
}

QMenu* CMainFrame::menu(int index) const
{
    // Any index outside the menus built gives nullptr.
    return index >= 0 && index < menu_count() ? menus_[static_cast<size_t>(index)] : nullptr;
}

int CMainFrame::menu_count() const { return static_cast<int>(menus_.size()); }

void CMainFrame::install_handlers()
{
    CommandRegistry& r = *commands_;
    SessionCommands& session = *session_;
    r.set_handler(cmd::connect_server, [&session] { session.OnConnectServer(); });
    r.set_handler(cmd::reconnect_server, [&session] { session.OnReconnectServer(); });
    r.set_handler(cmd::disconnect_server, [&session] { session.OnDisconnectServer(); });
    r.set_handler(cmd::login, [&session] { session.OnLogin(); });
    r.set_handler(cmd::join_meeting_room, [&session] { session.OnJoinMeetingRoom(); });
    // The second join command runs the same join as the first.
    r.set_handler(cmd::join_meeting_room_2, [&session] { session.OnJoinMeetingRoom(); });
    r.set_handler(cmd::rest_room, [&session] { session.OnRestRoom(); });
    r.set_handler(cmd::logout, [this] { OnLogout(); });
    r.set_handler(cmd::start_meeting, [this] { OnStartMeeting(); });
    r.set_handler(cmd::stop_meeting, [this] { OnStopMeeting(); });
    r.set_handler(cmd::work_offline, [this] { OnWorkOffline(); });
    r.set_handler(cmd::meeting_talk, [this] { OnMeetingTalk(); });
    r.set_handler(cmd::take_over_mic, [this] { OnTakeOverMic(); });
    r.set_handler(cmd::chairman_control_mode, [this] { OnChairmanControlMode(); });
    r.set_handler(cmd::free_lance_mode, [this] { OnFreeLanceMode(); });
    r.set_handler(cmd::request_chairman, [this] { OnRequestChairman(); });
    r.set_handler(cmd::request_presenter, [this] { OnRequestPresenter(); });
    r.set_handler(cmd::raise_hand, [this] { OnRaiseHand(); });
    r.set_handler(cmd::push_mode, [this] { OnPushMode(); });
    r.set_handler(cmd::show_video, [this] { OnShowVideo(); });
    r.set_handler(cmd::share_application, [this] { OnShareApplication(); });
    r.set_handler(cmd::share_desktop, [this] { OnShareDesktop(); });
    r.set_handler(cmd::share_powerpoint, [this] { OnShareOffice(OfficeKind::presentation); });
    r.set_handler(cmd::share_word, [this] { OnShareOffice(OfficeKind::text); });
    r.set_handler(cmd::share_excel, [this] { OnShareOffice(OfficeKind::sheet); });
    r.set_handler(cmd::share_browser, [this] { OnShareBrowser(); });
    r.set_handler(cmd::request_remote_control, [] { toggle_remote_control(); });
    r.set_handler(cmd::text_chat, [this] { show_chat_dialog(this); });
    r.set_handler(cmd::reload_chat, [] { send_reload_chat(); });
    // The hook reports success only when private_chat_from_server returns 0.
    main_frame_hooks().open_private_chat = [](const char* body, int len) {
        return private_chat_from_server(body, len) == 0;
    };
    install_co_browser_window();
    main_frame_hooks().open_shared_browser = open_shared_browser;
    main_frame_hooks().play_sound = [](const std::string& path) { play_sound_file(path); };
    for (const FrameCommand& c : frame_commands()) {
        if (c.tool_code >= 0)
            r.set_handler(c.id, [this, code = c.tool_code] { OnBoardTool(code); });
    }
    r.set_handler(cmd::show_pointer, [this] { OnShowPointer(); });
    r.set_handler(cmd::board_zoom, [this] { OnBoardZoom(); });
    r.set_handler(cmd::board_undo, [this] { OnBoardUndo(); });
    r.set_handler(cmd::board_redo, [this] { OnBoardRedo(); });
    r.set_handler(cmd::board_reload, [this] { OnBoardReload(); });
    r.set_handler(cmd::board_clear, [this] { OnBoardClear(); });
    r.set_handler(cmd::board_lock, [this] { OnBoardLock(); });
    r.set_handler(cmd::record_start, [this] { OnRecordStart(); });
    r.set_handler(cmd::record_pause, [this] { OnRecordPause(); });
    r.set_handler(cmd::record_stop, [this] { OnRecordStop(); });
    r.set_handler(cmd::misc_bar, [this] { OnToggleBar(band_misc); });
    r.set_handler(cmd::ctrl_bar, [this] { OnToggleBar(band_draw); });
    r.set_handler(cmd::audio_video_bar, [this] { OnToggleBar(band_talk); });
    r.set_handler(cmd::help, [this] { OnHelp(); });
    r.set_handler(cmd::about, [this] { OnAppAbout(); });
    r.set_handler(cmd::event_history, [] { show_event_history(); });
    r.set_handler(cmd::options, [this] { OnOptions(); });
    r.set_handler(cmd::volume_control, [this] { OnVolumeControl(); });
    r.set_handler(cmd::internet_update, [this] { OnInternetUpdate(); });
    r.set_handler(cmd::customer_feedback, [this] { OnCustomerFeedBack(); });
    r.set_handler(cmd::tell_friend, [this] { OnTellFriend(); });
    r.set_handler(cmd::invite_outlook, [this] { OnNotifyAttenders(); });
    r.set_handler(cmd::invite_url, [this] { OnInviteURL(); });
    r.set_handler(cmd::exit, [this] { close(); });
    r.set_handler(cmd::edit_copy, [this] { OnEditCopy(); });
    r.set_handler(cmd::edit_paste, [this] { OnEditPaste(); });
    // The getter reads brenmo_view_ when a command runs, so the handlers reach the view that
    // exists then; set_handler replaces, so an id given a handler here or below overrides any
    // earlier one.
    for (auto& [id, handler] : board_view_command_handlers(
             [this] { return brenmo_view_ ? brenmo_view_->board_view() : nullptr; }, this))
        r.set_handler(id, handler);
    install_board_file_commands();
    PlayCommandHooks play_hooks;
    play_hooks.show_board_view = [this] { switch_to_board_view(); };
    play_hooks.refresh_chat_view = [] {
        if (CFormRightLower* chat = chat_view())
            chat->set_whole_text({});
    };
    play_hooks.forget_shared_screen = [this] {
        if (CFormRightUpper2* share = brenmo_view_->share_view())
            share->forget_tiles();
    };
    for (auto& [id, handler] : play_command_handlers(this, play_hooks))
        r.set_handler(id, handler);
    // play_hooks is captured by copy, so the hook stays usable after this function returns.
    main_frame_hooks().play_record_file = [play_hooks](const std::string& path) { play_record_at_start(path, play_hooks); };
}

CommandState CMainFrame::command_state() const
{
    // The shared flags come from read_command_state; the frame adds its band flags, the
    // full-screen state and whether the focused text box can copy or paste.
    CommandState s = read_command_state();
    s.show_talk_bar = show_talk_bar == 1;
    s.show_draw_bar = show_draw_bar == 1;
    s.show_misc_bar = show_misc_bar == 1;
    s.full_screen = full_screen_view_shown();
    read_edit_state(s);
    return s;
}

void CMainFrame::run_start_up_actions()
{
    session_->run_start_up();
    MainFrameHooks& hooks = main_frame_hooks();
    // The one start path serves both the board file and the record file.
    std::string path = g_start_file_path.get();
    if (g_start_open_board == 1) {
        if (board_record* b = current_board())
            copy_to_field(b->file_path, path, 255);
        if (hooks.load_board_file)
            hooks.load_board_file(path);
    }
    if (g_start_play_record == 1) {
        // The file is checked here so that a missing one is told once and the window stays usable.
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            if (hooks.play_record_file)
                hooks.play_record_file(path);
        } else {
            message_box_printf("Failed to open file to read");
        }
    }
}

int CMainFrame::show_upper_view_only(int index)
{
    // Read before the view changes, so view_before_share_ records the view the share replaced:
    // video then share stores video, and share then share keeps the earlier value.
    const int before = g_current_view;
    if (brenmo_view_->show_upper_view(index) != 0)
        return -1;
    if (index == upper_view_share && before != upper_view_share)
        view_before_share_ = before;
    return 0;
}

int CMainFrame::show_upper_view(int index)
{
    if (show_upper_view_only(index) != 0)
        return -1;
    // Only a switch to the share view is sent on (by the presenter in push mode) and recorded;
    // other views change only here.
    if (index == upper_view_share) {
        if (g_is_presenter == 1 && g_push_mode == 1)
            send_cmd_data_to_all(MSG_BOARD_VIEW, format_text("%4d", index));
        record_ui_event(record_ui_upper_view, index);
    }
    commands_->refresh();
    return 0;
}

void CMainFrame::showEvent(QShowEvent* event)
{
    CMyFrameWnd::showEvent(event);
    // Runs once, on the first show that has a splitter.
    if (layout_restored_ || !splitter_)
        return;
    layout_restored_ = true;
    // The left panel and the chat view keep their sizes; the upper view takes the rest.
    splitter_->SetColumnInfo(0, std::max(stored_layout_.left_width, left_form_->minimumWidth()), splitter_min_px);
    splitter_->RecalcLayout();
    CMySplitterWnd* inner = brenmo_view_->splitter();
    int upper = 0;
    int lower = 0;
    int min_px = 0;
    inner->GetRowInfo(0, upper, min_px);
    inner->GetRowInfo(1, lower, min_px);
    // The upper row gets the rows' total less the stored lower height, at least splitter_min_px:
    // rows of 300 and 200 with a stored lower height of 150 give the upper row 350.
    inner->SetRowInfo(0, std::max(splitter_min_px, upper + lower - stored_layout_.lower_height), splitter_min_px);
    inner->RecalcLayout();
}

void CMainFrame::set_band_shown(int band_index, bool shown) { rebar_->show_band(band_index, shown); }

void CMainFrame::save_splitter_sizes()
{
    int left = 0;
    int upper = 0;
    int lower = 0;
    int min_px = 0;
    // Only the left column's width and the two inner rows' heights are saved; the minimum sizes
    // are read and ignored.
    splitter_->GetColumnInfo(0, left, min_px);
    brenmo_view_->splitter()->GetRowInfo(0, upper, min_px);
    brenmo_view_->splitter()->GetRowInfo(1, lower, min_px);
    write_splitter_sizes(left, upper, lower);
}

// ---- window messages -------------------------------------------------------

bool CMainFrame::body_usable(uint32_t msg, const void* body, intptr_t len, intptr_t limit)
{
    // A null body or a length outside 0..limit is dropped and logged with the message number.
    if (!body) {
        dbg_log("window message %u without its body dropped in CMainFrame.\n", msg);
        return false;
    }
    if (len < 0 || len > limit) {
        dbg_log("window message %u with a body of %ld bytes dropped in CMainFrame.\n", msg, static_cast<long>(len));
        return false;
    }
    return true;
}

intptr_t CMainFrame::handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    // For messages that carry a body, wparam is the pointer and lparam its length.
    const char* body = reinterpret_cast<const char*>(wparam);
    switch (msg) {
    case WM_MY_MSG_TALK_STARTED: OnMyMsgTalkStarted(); break;
    case WM_MY_MSG_TALK_STOPPED: OnMyMsgTalkStopped(); break;
    case WM_MY_MSG_LOGIN_SUCCESS: session_->OnMyMsgLoginSuccess(); break;
    case WM_MY_MSG_LOGIN_FAILED: session_->OnMyMsgLoginFailed(); break;
    case WM_MY_MSG_NOT_LOGGED_IN: session_->OnMyMsgNotLoggedIn(); break;
    case WM_MY_MSG_JOIN_ROOM_FAILED: session_->OnMyMsgJoinRoomFailed(); break;
    case WM_MY_MSG_CONNECTED:
        if (body_usable(msg, body, lparam, window_message_body_limit))
            session_->OnMyMsgConnected(body, lparam);
        break;
    case WM_MY_MSG_MEETING_TIME: OnMyMsgMeetingTime(static_cast<int32_t>(wparam)); break;
    case WM_MY_MSG_SESSION_ENDED: OnMyMsgSessionEnded(static_cast<int>(wparam)); break;
    case WM_MY_MSG_PRIVATE_CHAT_FROM_SERVER:
        if (body_usable(msg, body, lparam, window_message_body_limit))
            OnMyMsgPrivateChatFromServer(body, lparam);
        break;
    case WM_MY_MSG_SHARE_DESKTOP_APPROVED: OnMyMsgShareDesktopApproved(); break;
    case WM_MY_MSG_SHARE_DESKTOP_DENIED: OnMyMsgShareDesktopDenied(); break;
    case WM_MY_MSG_SHARE_APP_ENDED: OnMyMsgShareAppEnded(); break;
    case WM_MY_MSG_SHARE_DESK_ENDED: OnMyMsgShareDeskEnded(); break;
    case WM_MY_MSG_SHOW_TALK_BAR: OnMyMsgShowTalkBar(); break;
    case WM_MY_MSG_CHAIRMAN_DENIED: OnMyMsgChairmanDenied(); break;
    case WM_MY_MSG_CHAIRMAN_APPROVED: OnMyMsgChairmanApproved(); break;
    case WM_MY_MSG_CHAIRMAN_GIVEN_UP: OnMyMsgChairmanGivenUp(); break;
    case WM_MY_MSG_PRESENTER_APPROVED: OnMyMsgPresenterApproved(); break;
    case WM_MY_MSG_PRESENTER_GIVEN_UP: OnMyMsgPresenterGivenUp(); break;
    case WM_MY_MSG_PRESENTER_DENIED: OnMyMsgPresenterDenied(); break;
    case WM_MY_MSG_BOARD_ZOOM_ON: OnMyMsgBoardZoom(static_cast<int>(wparam), true); break;
    case WM_MY_MSG_BOARD_ZOOM_OFF: OnMyMsgBoardZoom(static_cast<int>(wparam), false); break;
    case WM_MY_MSG_UPPER_VIEW: OnMyMsgUpperView(static_cast<int>(wparam)); break;
    case WM_MY_MSG_FULL_SCREEN: OnMyMsgFullScreen(); break;
    case WM_MY_MSG_EXIT_FULL_SCREEN: OnMyMsgExitFullScreen(); break;
    case WM_MY_MSG_NEW_VERSION: OnMyMsgNewVersion(); break;
    case WM_MY_MSG_SET_TITLE: OnMyMsgSetTitle(); break;
    case WM_MY_MSG_STATUS_TEXT: OnMyMsgStatusText(); break;
    case WM_MY_MSG_ROOM_CAPTION: OnMyMsgRoomCaption(); break;
    case WM_MY_MSG_HAND_RAISED:
    case WM_MY_MSG_HAND_LOWERED:
    case WM_MY_MSG_MEMBER_JOINED:
    case WM_MY_MSG_MEMBER_LEFT:
    case WM_MY_MSG_TALKER_CHANGED:
    case WM_MY_MSG_TALKER_GAVE_UP:
        // The name comes terminated; a name that does not end within the buffer is no name.
        if (body_usable(msg, body, body ? static_cast<intptr_t>(strnlen(body, window_message_body_limit + 1)) : 0,
                        window_message_body_limit))
            OnMyMsgMemberNotice(msg, body);
        break;
    case WM_MY_MSG_CHAIRMAN_CONTROL_MODE: OnMyMsgChairmanControlMode(); break;
    case WM_MY_MSG_FREE_LANCE_MODE: OnMyMsgFreeLanceMode(); break;
    case WM_MY_MSG_BECOME_PRESENTER: OnMyMsgBecomePresenter(); break;
    case WM_MY_MSG_BECOME_CHAIRMAN: OnMyMsgBecomeChairman(); break;
    case WM_MY_MSG_PRESENTER_APPLY: OnMyMsgPresenterApply(static_cast<int>(wparam)); break;
    case WM_MY_MSG_OPEN_SHARED_BROWSER: OnMyMsgOpenSharedBrowser(false); break;
    case WM_MY_MSG_IE_OPEN_FRAME_URL: OnMyMsgOpenSharedBrowser(true); break;
    // The status bar's buttons and light post their commands.
    case WM_COMMAND: commands_->trigger(static_cast<int>(wparam)); break;
    case WM_MY_MSG_CHAT_TEXT:
    case WM_MY_MSG_ROOM_ENTERED:
    default: break;
    }
    // A refresh follows every message, including ignored ones, so state changes show without
    // waiting for the timer.
    commands_->refresh();
    return 0;
}

void CMainFrame::OnMyMsgSetTitle() { set_caption_text(QString::fromStdString(g_title_text.get())); }

void CMainFrame::OnMyMsgStatusText() { set_status_text(QString::fromStdString(g_status_text.get())); }

void CMainFrame::set_status_text(const QString& text) { status_bar_->set_pane_text(0, text); }

void CMainFrame::OnMyMsgTalkStarted()
{
    // The mode's text tells an attendee who may not talk yet how to get the microphone.
    if (g_talk_allowed == 1)
        show_event_printf("Talking Started.");
    else if (g_chairman_control_mode == 1)
        show_event_printf("Talking started, it is in chairman control mode, only Chairman could allow people to talk.");
    else
        show_event_printf(
            "Talking started, it is in free lance mode, please click \"Take over microphone\" button to talk.");
}

void CMainFrame::OnMyMsgTalkStopped() { show_event_printf("Talking stopped."); }

void CMainFrame::show_meeting_clock()
{
    // When the meeting has ended the clock stops; once it is not running the timer stops too, but
    // the pane text is still written this time.
    if (!g_meeting_started)
        meeting_clock_.stop();
    if (!meeting_clock_.running())
        meeting_clock_timer_->stop();
    status_bar_->set_pane_text(
        1, QString::fromStdString(meeting_clock_.text(tr_text("Meeting Started"), g_meeting_started != 0, platform::tick_count())));
}

void CMainFrame::OnMyMsgSessionEnded(int scope)
{
    // Any scope other than the room is taken as the whole session.
    run_session_end_window_steps(scope == static_cast<int>(SessionEndScope::room) ? SessionEndScope::room
                                                                                   : SessionEndScope::session);
    show_meeting_clock();
    // The members page's role buttons ("Giveup Chairman") follow the cleared flags.
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
}

void CMainFrame::OnMyMsgMeetingTime(int64_t elapsed_s)
{
    // Each report sets the clock from the elapsed seconds and the current tick, and restarts the
    // timer.
    meeting_clock_.report(elapsed_s, platform::tick_count());
    meeting_clock_timer_->start();
    show_meeting_clock();
    // The Me dialog opens when it does not exist or is hidden.
    if (!g_dlg_show_me || !g_dlg_show_me->is_shown())
        open_show_me();
}

void CMainFrame::OnMyMsgPrivateChatFromServer(const char* body, intptr_t len)
{
    MainFrameHooks& hooks = main_frame_hooks();
    // A missing hook and a failed open are logged alike.
    if (!hooks.open_private_chat || !hooks.open_private_chat(body, static_cast<int>(len)))
        dbg_log("something goes wrong in CMainFrame::OnMyMsgPrivateChatFromServer\n");
}

void CMainFrame::OnMyMsgShareDesktopApproved()
{
    delete_desk_tile_files();
    // The window goes down while the desktop is shared: the user is told why
    // it went and that it comes back.
    show_event_printf("Share desktop approved.\nThe main window is minimised while your desktop is shared; it comes back "
                      "when the share ends.");
    show_me_cancel();
    // A hook, when set, replaces the default start of the approved desktop share.
    if (main_frame_hooks().start_desktop_share)
        main_frame_hooks().start_desktop_share();
    else
        start_approved_desktop_share(this);
}

void CMainFrame::OnShareApplication()
{
    // Stopping is always allowed; starting is the presenter's in chairman control mode.
    std::string refusal = g_sharing_app ? std::string() : sharing_refusal(command_state());
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    ::OnShareApplication(this, [this] { switch_to_share_view(); });
}

void CMainFrame::OnShareDesktop()
{
    std::string refusal = g_sharing_desktop ? std::string() : sharing_refusal(command_state());
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    ::OnShareDesktop();
}

void CMainFrame::OnShareOffice(OfficeKind kind)
{
    // Office and browser sharing have no stop case here, so their refusal is checked every time.
    std::string refusal = sharing_refusal(command_state());
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    ::OnShareOffice(this, kind);
}

void CMainFrame::OnShareBrowser()
{
    std::string refusal = sharing_refusal(command_state());
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    CDlgChooseBrowser dlg(this);
    dlg.exec();
    share_browser_choice(dlg.choice());
}

void CMainFrame::OnMyMsgShareDesktopDenied()
{
    show_event_printf("Share desktop denied.\nAnother desktop or application already in share.");
}

void CMainFrame::OnMyMsgShareAppEnded()
{
    show_event_printf("Application Sharing Stopped.");
    leave_ended_share();
}

void CMainFrame::OnMyMsgShareDeskEnded()
{
    show_event_printf("Desktop Sharing Stopped.");
    leave_ended_share();
}

// A viewer whose share ended is taken back to the view the share covered, rather than left before an empty picture.
void CMainFrame::leave_ended_share()
{
    // Only a viewer on the share view is moved back; an instance that is itself sharing keeps its
    // view.
    if (g_current_view == upper_view_share && !this_instance_shares())
        OnMyMsgUpperView(view_before_share_);
}

// Following the presenter's view or a share that started: shown here without sending it on again.
void CMainFrame::OnMyMsgUpperView(int index)
{
    // The commands are refreshed only when the view changed; an invalid index is ignored.
    if (show_upper_view_only(index) == 0)
        commands_->refresh();
}

void CMainFrame::OnMyMsgShowTalkBar()
{
    set_band_shown(band_talk, true);
    // The flag follows so the View command shows the band as shown; the stored setting is not
    // written here.
    show_talk_bar = 1;
}

void CMainFrame::OnMyMsgChairmanDenied()
{
    show_event_printf("Chairman request denied, password not correct or chairman already exist.");
}

void CMainFrame::OnMyMsgChairmanApproved()
{
    g_is_chairman = 1;
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("Chairman request approved.");
}

void CMainFrame::OnMyMsgChairmanGivenUp()
{
    g_is_chairman = 0;
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("Chairman gived up.");
}

void CMainFrame::OnMyMsgPresenterApproved()
{
    g_is_presenter = 1;
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("Presenter request approved.");
}

void CMainFrame::OnMyMsgPresenterGivenUp()
{
    g_is_presenter = 0;
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("Presenter gived up.");
}

void CMainFrame::OnMyMsgPresenterDenied() { show_event_printf("Presenter request denied."); }

void CMainFrame::OnMyMsgBoardZoom(int board, bool on)
{
    // The board index comes from the message, so it is checked before g_board is indexed.
    if (!board_index_valid(board)) {
        dbg_log("board_num:%d out of range in CMainFrame::OnMyMsgBoardZoom.\n", board);
        return;
    }
    board_record& b = g_board[static_cast<size_t>(board)];
    b.half_size = on ? 1 : 0;
    // Zoom on gives a 3200 by 2000 scroll area; zoom off returns to the page size.
    b.scroll_width = on ? zoomed_scroll_width : board_page_width;
    b.scroll_height = on ? zoomed_scroll_height : board_page_height;
    if (board == g_current_board)
        brenmo_view_->board_view()->set_scroll_size(b.scroll_width, b.scroll_height);
    // The full-screen window scrolls over the zoomed page as well.
    post_window_message(WindowSlot::full_screen, WM_MY_MSG_REPAINT, static_cast<uintptr_t>(board + 1));
}

void CMainFrame::OnMyMsgFullScreen()
{
    if (main_frame_hooks().show_full_screen)
        main_frame_hooks().show_full_screen();
}

void CMainFrame::OnMyMsgExitFullScreen()
{
    if (main_frame_hooks().leave_full_screen)
        main_frame_hooks().leave_full_screen();
}

void CMainFrame::OnMyMsgNewVersion()
{
    // Sent by the receive thread, which goes on reading while the user decides.
    QTimer::singleShot(0, this, [this] { ask_for_update(); });
}

void CMainFrame::ask_for_update()
{
    int answer = message_box_printf_yes_no(
        "Tamblo %d.%d.%d available, your current version is:%d.%d.%d, would you like to do update?",
        g_newest_version_major.load(), g_newest_version_minor.load(), g_newest_version_build.load(),
        TAMBLO_VERSION_MAJOR, TAMBLO_VERSION_MINOR, TAMBLO_VERSION_BUILD);
    // Yes runs the update command through trigger, so its enabled rule still applies.
    if (answer == IDYES)
        commands_->trigger(cmd::internet_update);
}

void CMainFrame::OnMyMsgRoomCaption()
{
    set_title_printf("%s: %s: %s", g_server_display_name.get().c_str(), g_room_name.get().c_str(),
                     g_current_room_name.get().c_str());
}

void CMainFrame::OnMyMsgMemberNotice(uint32_t msg, const char* name_body)
{
    std::string name = name_of(name_body);
    switch (msg) {
    case WM_MY_MSG_HAND_RAISED: show_event_printf("%s raised hand.", name.c_str()); break;
    case WM_MY_MSG_HAND_LOWERED: show_event_printf("%s lowered hand.", name.c_str()); break;
    case WM_MY_MSG_MEMBER_JOINED: {
        show_event_printf("%s joined conference.", name.c_str());
        std::string folder;
        // The knock plays only when the data folder is found and the sound hook is set.
        if (get_data_path(folder) == 0 && main_frame_hooks().play_sound)
            main_frame_hooks().play_sound(folder + "sound/knock_door.wav");
        break;
    }
    case WM_MY_MSG_MEMBER_LEFT:
        show_event_printf("%s left conference.", name.c_str());
        // The leaving member's video windows are closed by the customer id looked up from the
        // name.
        close_videos_of_leaving_member(customer_id_of_member(name));
        break;
    case WM_MY_MSG_TALKER_CHANGED: show_event_printf("%s becomes the talking person.", name.c_str()); break;
    case WM_MY_MSG_TALKER_GAVE_UP: show_event_printf("%s giveup talking.", name.c_str()); break;
    default: break;
    }
}

void CMainFrame::OnMyMsgChairmanControlMode()
{
    show_event_printf("Changed to Chairman Control  Mode, only the person designated by Chairman could talk.");
}

void CMainFrame::OnMyMsgFreeLanceMode()
{
    show_event_printf("Changed to Free Lance Mode, please click \"Take over microphone\" button to talk.");
}

void CMainFrame::OnMyMsgBecomePresenter()
{
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("%s become presenter.", name_of(g_new_presenter_name.get().c_str()).c_str());
}

void CMainFrame::OnMyMsgBecomeChairman()
{
    post_window_message(WindowSlot::members_page, WM_MY_MSG_REPAINT);
    show_event_printf("%s become chairman.", name_of(g_new_chairman_name.get().c_str()).c_str());
}

void CMainFrame::OnMyMsgPresenterApply(int applicant)
{
    std::string name = name_of(g_presenter_applicant.get().c_str());
    show_event_printf("%s apply for presenter.", name.c_str());
    // Only the chairman is asked; the server sends the application to no one else.
    if (g_is_chairman != 1)
        return;
    OpenMemberQuestion question(MemberQuestion::presenter_application, applicant);
    // When the question object tests false, nothing is asked and no answer is sent.
    if (!question)
        return;
    int answer = message_box_printf_yes_no("%s apply for presenter.\nDo you want to approve it", name.c_str());
    send_cmd_to_user(answer == IDYES ? MSG_PRESENTER_ACCEPT : MSG_PRESENTER_DENIED, applicant);
}

void CMainFrame::OnMyMsgOpenSharedBrowser(bool frame)
{
    if (main_frame_hooks().open_shared_browser)
        main_frame_hooks().open_shared_browser(frame);
}

// ---- commands --------------------------------------------------------------

void CMainFrame::OnStartMeeting()
{
    std::string refusal = start_meeting_refusal(command_state());
    // An empty refusal means the command is allowed; otherwise the translated refusal is shown and
    // nothing is sent.
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    send_start_meeting();
}

void CMainFrame::OnStopMeeting()
{
    std::string refusal = stop_meeting_refusal(command_state());
    if (!refusal.empty()) {
        message_box_printf("%s", tr_text(refusal.c_str()).c_str());
        return;
    }
    // An active talk is stopped before the meeting stop is sent.
    if (g_talk_active == 1)
        send_talk_stop();
    send_stop_meeting();
}

void CMainFrame::OnLogout() { send_logout(); }

// A local toggle only; nothing is sent.
void CMainFrame::OnWorkOffline() { g_offline_board = g_offline_board == 0 ? 1 : 0; }

void CMainFrame::OnMeetingTalk()
{
    if (g_talk_active == 1)
        send_talk_stop();
    else
        send_talk_start();
}

void CMainFrame::OnTakeOverMic()
{
    // Without talk permission the request asks that this user be allowed to talk; with it, the
    // microphone is taken over and the local permission is cleared.
    if (g_talk_allowed == 0) {
        send_cmd_to_user(MSG_ALLOW_TALK, g_my_customer_id);
    } else {
        send_cmd(MSG_TAKE_OVER_MIC);
        g_talk_allowed = 0;
    }
}

void CMainFrame::OnChairmanControlMode()
{
    if (g_is_chairman != 1) {
        message_box_printf("Only Chairman could set talk mode.");
        return;
    }
    send_chairman_control_mode();
}

void CMainFrame::OnFreeLanceMode()
{
    if (g_is_chairman != 1) {
        message_box_printf("Only Chairman could set talk mode.");
        return;
    }
    if (message_box_printf_yes_no("If switched to free lance mode, any person could click \"Take over microphone\" "
                                  "button to talk.\nAre you sure to continue?")
        != IDYES)
        return;
    send_free_lance_mode();
}

void CMainFrame::OnRequestChairman()
{
    // For the chairman the command gives the role up; anyone else is asked for the password, which
    // is sent with the request.
    if (g_is_chairman == 1) {
        send_cmd(MSG_GIVE_UP_CHAIRMAN);
        return;
    }
    CDlgMeetingRoomChairmanPasswd dlg(this);
    if (dlg.exec() != IDOK)
        return;
    send_cmd_data(MSG_REQUEST_CHAIRMAN, dlg.password());
}

void CMainFrame::OnRequestPresenter()
{
    // A presenter gives the role up; an attendee who is not chairman in chairman control mode
    // applies, which the chairman answers in OnMyMsgPresenterApply; anyone else requests directly.
    if (g_is_presenter == 1)
        send_cmd(MSG_GIVE_UP_PRESENTER);
    else if (g_is_chairman != 1 && g_chairman_control_mode == 1)
        send_cmd(MSG_APPLY_PRESENTER);
    else
        send_cmd(MSG_REQUEST_PRESENTER);
}

void CMainFrame::OnRaiseHand() { send_cmd(g_hand_raised == 1 ? MSG_LOWER_HAND : MSG_RAISE_HAND); }

void CMainFrame::OnPushMode() { g_push_mode = g_push_mode == 0 ? 1 : 0; }

void CMainFrame::open_show_me()
{
    if (!g_dlg_show_me)
        new CDlgShowMe(this);
    g_dlg_show_me->show();
    g_dlg_show_me->raise();
    // A question being asked stays answerable: it goes back over "Me" where
    // the two overlap.
    if (QWidget* question = QApplication::activeModalWidget(); question && question != g_dlg_show_me)
        question->raise();
}

void CMainFrame::OnShowVideo()
{
    open_show_me();
    // Without a camera the dialog is cancelled again and the user is told.
    if (g_dlg_show_me->camera_missing()) {
        g_dlg_show_me->OnCancel();
        message_box_printf("Video device not available.");
    }
}

void CMainFrame::OnBoardTool(int tool_code)
{
    if (board_record* b = current_board())
        b->tool = tool_code;
}

void CMainFrame::OnShowPointer()
{
    board_record* b = current_board();
    if (!b)
        return;
    // The pointer flag toggles locally, goes to the others for the current board, and the board
    // view repaints.
    b->show_pointer = b->show_pointer == 0 ? 1 : 0;
    send_board_show_pointer(g_current_board, b->show_pointer);
    post_window_message(WindowSlot::board_view, WM_MY_MSG_REPAINT);
}

void CMainFrame::OnBoardZoom()
{
    board_record* b = current_board();
    if (!b)
        return;
    int board = g_current_board;
    // The new state is the opposite of half_size; it is applied locally, sent only by the
    // presenter in push mode, and recorded in every case.
    bool on = b->half_size == 0;
    OnMyMsgBoardZoom(board, on);
    if (g_push_mode == 1 && g_is_presenter == 1)
        send_board_zoom(board, on ? 1 : 0);
    record_ui_event(on ? record_ui_zoom_on : record_ui_zoom_off, board);
}

void CMainFrame::OnBoardUndo() { send_board_undo(g_current_board); }

void CMainFrame::OnBoardRedo() { send_board_redo(g_current_board); }

void CMainFrame::OnBoardReload()
{
    // Over a share the reload asks the server for every tile again.
    QWidget* shown = brenmo_view_->visible_upper_view();
    if (shown && shown == brenmo_view_->upper_view(upper_view_share)) {
        // The desktop or application tile grid is chosen by g_desktop_mode.
        start_request_burst(g_desktop_mode ? ShareGrid::desk : ShareGrid::app);
        return;
    }
    send_board_reload(g_current_board);
}

void CMainFrame::OnBoardClear()
{
    if (message_box_printf_yes_no(
            "Are you sure to clear all the content in the current board? Can not undo after done.")
        != IDYES)
        return;
    send_board_clear(g_current_board);
}

void CMainFrame::OnBoardLock()
{
    board_record* b = current_board();
    if (!b)
        return;
    b->lock_flag = b->lock_flag == 0 ? 1 : 0;
    if (b->lock_flag == 1)
        send_board_lock(g_current_board);
    else
        send_board_unlock(g_current_board);
}

void CMainFrame::OnRecordStart()
{
    // A paused recording is started again with an empty path instead of asking for a new file.
    if (g_record_on == 1 && g_record_paused == 1) {
        recorder().start({});
        return;
    }
    QString path = choose_save_file(this, tr_ui(meeting_record_filter), "mrd");
    if (path.isEmpty())
        return;
    // The chosen path is cut to record_path_limit.
    recorder().start(cut_copy(path.toStdString(), record_path_limit));
}

void CMainFrame::OnRecordPause() { recorder().toggle_pause(); }

void CMainFrame::OnRecordStop() { recorder().stop(); }

void CMainFrame::OnToggleBar(int band_index)
{
    // The band index picks its flag: talk, draw, and misc for any other index; the flag toggles,
    // the band follows and the flag is stored under the band's setting key.
    int* flag = band_index == band_talk ? &show_talk_bar : band_index == band_draw ? &show_draw_bar : &show_misc_bar;
    *flag = *flag == 1 ? 0 : 1;
    set_band_shown(band_index, *flag == 1);
    write_bar_flag(band_infos[static_cast<size_t>(band_index)].setting, *flag);
}

void CMainFrame::OnHelp() { open_help_page(ui_language_is_chinese()); }

void CMainFrame::OnAppAbout()
{
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMainFrame::OnOptions()
{
    OptionsSheetHooks hooks;
    // A video change reaches the Me dialog and, when the pictures page exists, restarts its timer.
    hooks.video_changed = [] {
        show_me_take_settings();
        if (g_left_form_child4)
            g_left_form_child4->restart_timer();
    };
    hooks.skin_changed = [this] { reload_skin(); };
    hooks.repaint_frame = [this] { repaint_window_tree(this); };
    CMyPropertySheet* sheet = make_options_sheet(this, hooks);
    // The sheet is modeless: open returns at once, and the sheet deletes itself when closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void CMainFrame::OnVolumeControl()
{
    auto* dlg = new CDlgVolume(this);
    // Modeless like the options sheet, and deleted when closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void CMainFrame::OnInternetUpdate()
{
    CDlgInternetUpdate dlg(242, 1145, this);
    // Only a package that arrived whole and passed its checks is opened.
    if (dlg.exec() == IDOK && g_update_progress.state == UpdateState::ready)
        open_update_package(update_final_path(update_target()));
}

void CMainFrame::OnCustomerFeedBack()
{
    CDlgCustomerFeedBack dlg(this);
    dlg.exec();
}

void CMainFrame::OnTellFriend()
{
    CDlgTellFriend dlg(this);
    dlg.exec();
}

void CMainFrame::OnNotifyAttenders()
{
    CDlgNotifyAttenders dlg([](QWidget* sheet) -> CMyPropertyPage* { return new CPropContact(sheet); }, this);
    dlg.exec();
}

void CMainFrame::OnInviteURL()
{
    CDlgInviteURL dlg(this);
    dlg.exec();
}

void CMainFrame::reload_skin()
{
    if (menu_bar_)
        menu_bar_->reload_skin();
    // Band images are rebuilt for the new skin, then the shape button is reset, since its image
    // index depends on shape_images_first_.
    for (size_t i = 0; i < band_infos.size(); ++i) {
        if (bands_[i])
            set_band_images(i);
    }
    show_shape_button();
    repaint_window_tree(this);
}

void CMainFrame::OnEditCopy()
{
    FocusedText text = focused_text();
    // The first kind of text box found takes the copy: line edit, then rich text, then plain text.
    if (text.line)
        text.line->copy();
    else if (text.rich)
        text.rich->copy();
    else if (text.plain)
        text.plain->copy();
}

void CMainFrame::OnEditPaste()
{
    FocusedText text = focused_text();
    if (text.line)
        text.line->paste();
    else if (text.rich)
        text.rich->paste();
    else if (text.plain)
        text.plain->paste();
}

CMainFrame::FocusedText CMainFrame::focused_text() const
{
    QWidget* w = QApplication::focusWidget();
    // An open menu holds the focus for a moment: the text box it came from counts.
    if (!w || w->window()->windowType() == Qt::Popup)
        w = last_focus_.data();
    FocusedText text;
    if (!w)
        return text;
    text.line = qobject_cast<QLineEdit*>(w);
    // A combo box or spin box counts through its own direct line edit child.
    if (!text.line && (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
        text.line = w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    text.rich = qobject_cast<QTextEdit*>(w);
    text.plain = qobject_cast<QPlainTextEdit*>(w);
    return text;
}

void CMainFrame::read_edit_state(CommandState& s) const
{
    FocusedText text = focused_text();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    bool clip_has_text = clip && clip->hasText();
    if (text.line) {
        // A password never leaves its box.
        s.focus_can_copy = text.line->hasSelectedText() && text.line->echoMode() == QLineEdit::Normal;
        // Paste needs a writable box and text on the clipboard.
        s.focus_can_paste = !text.line->isReadOnly() && clip_has_text;
    } else if (text.rich) {
        s.focus_can_copy = text.rich->textCursor().hasSelection();
        s.focus_can_paste = !text.rich->isReadOnly() && text.rich->canPaste();
    } else if (text.plain) {
        s.focus_can_copy = text.plain->textCursor().hasSelection();
        s.focus_can_paste = !text.plain->isReadOnly() && text.plain->canPaste();
    }
}

// ---- closing ---------------------------------------------------------------

bool CMainFrame::confirm_exit()
{
    // Each question is asked only while its condition holds, and answering anything but Yes
    // cancels the close.
    if (g_record_on == 1
        && message_box_printf_yes_no("The meeting is being recorded. Stop recording and exit?") != IDYES)
        return false;
    if (g_logged_in == 1 && g_room_number >= 0
        && message_box_printf_yes_no("You are in a meeting room. Leave the meeting and exit?") != IDYES)
        return false;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A second request while the first is being answered or carried out does nothing.
    if (closing_) {
        event->ignore();
        return;
    }
    // Set before the questions, so a second close while a message box waits is ignored.
    closing_ = true;
    if (!confirm_exit()) {
        closing_ = false;
        // A cancelled close clears both flags, so a later close asks again.
        g_closing = 0;
        event->ignore();
        return;
    }
    g_closing = 1;
    // The splitter sizes are saved while the panes still exist, and the camera is stopped before
    // the window goes.
    save_splitter_sizes();
    show_me_cancel();
    event->accept();
    // The application's exit closes the connections, stops talk and frees the state, in that order.
    QApplication::quit();
}

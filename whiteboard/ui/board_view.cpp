/*
 * Shows the current whiteboard page in a scrolling form view. A CBoardCanvas child paints it from
 * the back buffer, doubling every page pixel when the page's half_size is 1. The canvas sends
 * mouse presses, moves and releases to gestures_, sends keys to text_key while the page tool is
 * text, and opens the right-click menus. Menu items either run here or are posted to the main
 * frame as WM_COMMAND. Window messages for repaints, added actions and verification arrive through
 * handle_window_message. Each page's scroll position and canvas size live in its g_board record.
 * following_ marks scrolling done by the code, so it is neither stored nor sent on.
 */
#include "whiteboard/ui/board_view.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "platform/ui/control_id.h"
#include "platform/ui/gdi_painter.h"
#include "platform/ui/translations.h"
#include "skin/ui/edit_text_tool.h"
#include "skin/ui/my_menu.h"
#include "skin/ui/my_static.h"
#include "whiteboard/board_geometry.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"
#include "whiteboard/board_text.h"
#include "whiteboard/ui/board_font.h"
#include "whiteboard/ui/board_page_bar.h"
#include "whiteboard/ui/board_paint.h"
#include "whiteboard/ui/board_pictures.h"
#include "whiteboard/ui/board_text_box.h"
#include "whiteboard/ui/shape_renderers.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

// Points at this view's text box for as long as the view exists, and the destructor resets it.
CEditTextTool* g_board_text_tool = nullptr;
// Page coordinates of the last right-click on an empty spot, where OnPasteClipboardBitmap places
// the bitmap.
int g_board_paste_x = 0;
int g_board_paste_y = 0;

// Empty until other code assigns it; while empty, the Paste Video item is disabled and its command
// does nothing.
std::function<void()>& board_paste_video_opener()
{
    static std::function<void()> opener;
    return opener;
}

// While empty, forwarded menu items take a default-constructed BoardFrameCommandLook.
std::function<BoardFrameCommandLook(int command_id)>& board_frame_command_look()
{
    static std::function<BoardFrameCommandLook(int)> look;
    return look;
}

namespace {

constexpr int menu_white_board = 264;
constexpr int menu_z_order = 160;
constexpr int string_delete_bitmap = 33925;
constexpr int frame_save_as = 32815;
constexpr int frame_save_as_picture = 32943;

// Null for an invalid index, and every caller checks for it before use.
board_record* page_of(int board) { return board_index_valid(board) ? &g_board[static_cast<size_t>(board)] : nullptr; }

// The frame's command that a menu item of the view stands for.
int frame_command_of(int id)
{
    switch (id) {
    case board_menu::save_as: return frame_save_as;
    case board_menu::save_as_picture: return frame_save_as_picture;
    default: return id;
    }
}

bool zoomed(int board)
{
    const board_record* r = page_of(board);
    // A half_size of 1 shows the page at twice its size, so page coordinates are multiplied by 2
    // on the canvas.
    return r && r->half_size == 1;
}

QCursor eraser_cursor()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // The pen outlines a 12 x 12 white square, and the hotspot sits at its centre.
    painter.drawRect(2, 2, 11, 11);
    return QCursor(p, 8, 8);
}

QCursor pointer_place_cursor()
{
    // The mark itself, held where the click puts its corner (x + 5, y + 10).
    return QCursor(QPixmap::fromImage(pointer_mark_image()), pointer_mark_width - 5, pointer_mark_height - 10);
}

QCursor cursor_for(int id)
{
    switch (id) {
    case cursor_eraser: return eraser_cursor();
    case cursor_drawing: return QCursor(Qt::CrossCursor);
    case cursor_text: return QCursor(Qt::IBeamCursor);
    case cursor_pointer_place: return pointer_place_cursor();
    // Unknown ids fall back to the arrow.
    default: return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

CFormRightUpper1::CFormRightUpper1(QWidget* parent) : CMyFormView(105, parent)
{
    setObjectName("view_board");
    canvas_ = new CBoardCanvas(this);
    setWidget(canvas_);
    // The canvas size is the scrollable area, starting at the page size.
    set_scroll_size(board_page_width, board_page_height);

    caption_ = new CMyStatic(1, tr_ui("WhiteBoard"), viewport());
    caption_->setGeometry(2, 2, 128, 20);
    caption_->raise();
    caption_->show();
    // Top right: the frame's view switch lies over the caption at the left.
    page_bar_ = new CBoardPageBar(viewport());
    // Text typed on a page stays on that page; the buttons leave the keyboard where it is.
    page_bar_->set_before_change([this] { send_pending_text(g_current_board.load(), false); });
    place_page_bar();
    page_bar_->show();

    text_box_ = make_board_text_box(canvas_);
    g_board_text_tool = text_box_;

    // Font index 0 is the view's own font.
    g_board_font[0].logfont = board_qfont_to_logfont(font());
    g_board_font[0].used = 1;

    BoardWindowHooks& hooks = board_window_hooks();
    // The board is sent plus one, and the handler subtracts one again. Board 3 travels as 4, and
    // -1 travels as 0, which repaints whatever page is shown.
    hooks.invalidate_board_windows = [](int board) {
        post_window_message(WindowSlot::board_view, WM_MY_MSG_REPAINT, static_cast<uintptr_t>(board + 1));
    };
}

CFormRightUpper1::~CFormRightUpper1()
{
    // The canvas's event handlers reach into the view, so it is detached first.
    canvas_->detach();
    // The box goes with the view.
    g_board_text_tool = nullptr;
}

void CFormRightUpper1::set_scroll_size(int width, int height)
{
    canvas_->setFixedSize(width, height);
    buffer_.mark_stale();
    canvas_->update();
}

QSize CFormRightUpper1::scroll_size() const { return canvas_->size(); }

QPoint CFormRightUpper1::scroll_position() const
{
    return { horizontalScrollBar()->value(), verticalScrollBar()->value() };
}

intptr_t CFormRightUpper1::handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam)
{
    switch (msg) {
    case WM_MY_MSG_REPAINT: {
        const int board = static_cast<int>(wparam) - 1;
        // A page change (the user's or the presenter's) repaints the new page.
        page_bar_->refresh();
        // Only a message for every page (board < 0) or for the shown page reloads the buffer and
        // takes over the page's stored scroll.
        if (board < 0 || board == g_current_board.load()) {
            buffer_.mark_stale();
            follow_page_scroll();
            canvas_->update();
        }
        return 0;
    }
    // wparam carries the board and lparam the number of new actions.
    case WM_MY_MSG_BOARD_ACTIONS_ADDED: paint_new_actions(static_cast<int>(wparam), static_cast<int>(lparam)); return 0;
    case WM_MY_MSG_BOARD_VERIFY:
        OnMyMsgBoardVerify(reinterpret_cast<const char*>(wparam), static_cast<int>(lparam));
        return 0;
    default: return 0;
    }
}

// ---- the back buffer ----

const QImage& CFormRightUpper1::back_buffer()
{
    ensure_buffer();
    return buffer_.image();
}

void CFormRightUpper1::ensure_buffer()
{
    // When show_board reports true, the canvas size and scroll are re-taken from the page record.
    if (buffer_.show_board(g_current_board.load()))
        board_views_refresh();
    buffer_.image();
}

void CFormRightUpper1::paint_new_actions(int board, int count)
{
    // A buffer that cannot take them is painted whole at the update.
    if (board == g_current_board.load())
        buffer_.add_actions(board, count);
    // Other boards' actions are ignored here; the canvas only repaints.
    canvas_->update();
}

void CFormRightUpper1::update_page_rect(const QRect& page_rect)
{
    // A zoomed page rect (10, 20, 5, 5) repaints canvas rect (20, 40, 10, 10).
    const int k = zoomed(buffer_.board()) ? 2 : 1;
    canvas_->update(QRect(page_rect.x() * k, page_rect.y() * k, page_rect.width() * k, page_rect.height() * k));
}

void CFormRightUpper1::draw_now(int board, const board_action& action)
{
    ensure_buffer();
    // The canvas repaints only when the buffer reports the action was drawn.
    if (buffer_.draw(board, action))
        canvas_->update();
}

void CFormRightUpper1::xor_rubber_band(int board, const BoardRubberBand& band)
{
    ensure_buffer();
    const QRect box = buffer_.xor_band(board, band);
    // A null box means the band changed nothing on screen.
    if (!box.isNull())
        update_page_rect(box);
}

void CFormRightUpper1::invalidate(int)
{
    // The board argument is ignored, and the whole canvas is rebuilt and repainted.
    buffer_.mark_stale();
    canvas_->update();
}

void CFormRightUpper1::set_cursor(int cursor_id) { canvas_->setCursor(cursor_for(cursor_id)); }

void CFormRightUpper1::capture_mouse()
{
    // The toolkit keeps the mouse with the canvas while a button is held.
}

// ---- scrolling and pages ----

void CFormRightUpper1::scrollContentsBy(int dx, int dy)
{
    // The base class moves the canvas before the new position is read.
    CMyFormView::scrollContentsBy(dx, dy);
    // Scrolling set from the page record must not be written back or sent to others.
    if (following_)
        return;
    const QPoint at = scroll_position();
    // The position is kept per page so switching back restores it.
    if (board_record* r = page_of(g_current_board.load())) {
        r->scroll_x = at.x();
        r->scroll_y = at.y();
    }
    // Others follow the presenter's scrolling (sent only while presenter with board sync).
    send_board_select(at.x(), at.y());
}

void CFormRightUpper1::resizeEvent(QResizeEvent* event)
{
    CMyFormView::resizeEvent(event);
    // The resize would otherwise leave the canvas over the caption.
    caption_->raise();
    place_page_bar();
}

void CFormRightUpper1::place_page_bar()
{
    page_bar_->adjustSize();
    // The bar sits 4 pixels in from the right edge but never closer than 5 pixels to the caption.
    // A viewport of 600 and a bar of 120 put it at x 476.
    page_bar_->move(std::max(caption_->geometry().right() + 5, viewport()->width() - page_bar_->width() - 4), 2);
    page_bar_->raise();
}

void CFormRightUpper1::follow_page_scroll()
{
    const board_record* r = page_of(g_current_board.load());
    if (!r)
        return;
    // The page's zoom may have been reset under the view (a playback starting).
    if (r->scroll_width > 0 && r->scroll_height > 0 && canvas_->size() != QSize(r->scroll_width, r->scroll_height)) {
        board_views_refresh();
        return;
    }
    // Nothing changes when the view already sits at the stored place.
    if (scroll_position() == QPoint(r->scroll_x, r->scroll_y))
        return;
    // Set around the scroll-bar changes so scrollContentsBy neither stores nor sends them.
    following_ = true;
    horizontalScrollBar()->setValue(r->scroll_x);
    verticalScrollBar()->setValue(r->scroll_y);
    following_ = false;
}

void CFormRightUpper1::board_save_view_position()
{
    board_record* r = page_of(g_current_board.load());
    if (!r)
        return;
    const QPoint at = scroll_position();
    r->scroll_x = at.x();
    r->scroll_y = at.y();
    r->scroll_width = canvas_->width();
    r->scroll_height = canvas_->height();
    dbg_log("save, board:%d, x:%d,y:%d, cx:%d, cy:%d", g_current_board.load(), r->scroll_x, r->scroll_y,
            r->scroll_width, r->scroll_height);
}

void CFormRightUpper1::board_views_refresh()
{
    const board_record* r = page_of(g_current_board.load());
    if (!r)
        return;
    following_ = true;
    // A record with zero size still gets a 1 x 1 canvas. The size is set before the scroll values,
    // so the scroll bars already allow them.
    canvas_->setFixedSize(std::max(1, r->scroll_width), std::max(1, r->scroll_height));
    horizontalScrollBar()->setValue(r->scroll_x);
    verticalScrollBar()->setValue(r->scroll_y);
    following_ = false;
    buffer_.mark_stale();
    canvas_->update();
}

bool CFormRightUpper1::over_caption(QPoint canvas_point) const
{
    const QPoint in_viewport = canvas_->mapTo(viewport(), canvas_point);
    // Points scrolled out of the viewport also count, so gestures treat them like points under the
    // overlays.
    return !viewport()->rect().contains(in_viewport) || caption_->geometry().contains(in_viewport)
           || page_bar_->geometry().contains(in_viewport);
}

// ---- text entry ----

void CFormRightUpper1::open_text_entry(int board)
{
    board_record* r = page_of(board);
    if (!r)
        return;
    // Text coordinates are page coordinates. Text at (100, 50) on a zoomed page is at (200, 100),
    // and with scroll (40, 0) its window position is (160, 100).
    const int k = r->half_size == 1 ? 2 : 1;
    const QPoint at(r->text_x * k, r->text_y * k);
    const QPoint scroll = scroll_position();
    r->text_window_x = at.x() - scroll.x();
    r->text_window_y = at.y() - scroll.y();
    board_text_box_open(text_box_, board, at);
}

void CFormRightUpper1::flush_text_entry(int board, bool keep_open) { send_pending_text(board, keep_open); }

void CFormRightUpper1::send_pending_text(int board, bool keep_open)
{
    board_record* r = page_of(board);
    if (!r)
        return;
    int sent = 0;
    // Text in the box takes priority; otherwise the page's own typed buffer is sent and the page
    // is repainted.
    if (!text_box_->toPlainText().isEmpty()) {
        sent = board_text_box_send(text_box_, board);
    } else {
        sent = send_board_text_checked(board, std::string(r->text_buffer.data(), ::strnlen(r->text_buffer.data(), r->text_buffer.size())));
        if (sent > 0)
            invalidate(board);
    }
    // A negative result leaves the buffer, caret and box as they are.
    if (sent < 0)
        return;
    // Zero sends nothing and keeps the buffer; only a positive result clears it.
    if (sent > 0) {
        r->text_buffer.fill('\0');
        r->caret = 0;
    }
    if (!keep_open)
        text_box_->hide();
}

void CFormRightUpper1::text_key(QKeyEvent* event)
{
    // Keys change the buffer only while the current page's tool is text.
    board_record* r = page_of(g_current_board.load());
    if (!r || r->tool != tool_text)
        return;
    // strnlen keeps the read inside the buffer even when no terminator is present.
    std::string text(r->text_buffer.data(), ::strnlen(r->text_buffer.data(), r->text_buffer.size()));
    int caret = std::clamp(r->caret, 0, static_cast<int>(text.size()));
    switch (event->key()) {
    case Qt::Key_Left: caret = std::max(0, caret - 1); break;
    case Qt::Key_Right: caret = std::min(static_cast<int>(text.size()), caret + 1); break;
    case Qt::Key_Up: caret = text_prev_line(text, caret); break;
    case Qt::Key_Down: caret = text_next_line(text, caret); break;
    case Qt::Key_Delete: text_delete_char(text, caret); break;
    case Qt::Key_Backspace:
        // Backspace deletes the character before the caret, and the caret moves back only when the
        // delete returned 0.
        if (caret > 0 && text_delete_char(text, caret - 1) == 0)
            --caret;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (text_insert_char(text, caret, board_text_line_break) == 0)
            ++caret;
        break;
    default: {
        const std::string typed = event->text().toStdString();
        for (char c : typed) {
            // Control bytes such as tab are dropped. Each remaining byte of the typed UTF-8 is
            // inserted on its own, moving the caret by one byte.
            if (static_cast<unsigned char>(c) < 32)
                continue;
            if (text_insert_char(text, caret, c) == 0)
                ++caret;
        }
        break;
    }
    }
    r->text_buffer.fill('\0');
    // At most size - 1 bytes are copied, so the last byte stays '\0'. Longer text is cut, and the
    // caret is clamped again when next read.
    std::memcpy(r->text_buffer.data(), text.data(), std::min(text.size(), r->text_buffer.size() - 1));
    r->caret = caret;
    invalidate(g_current_board.load());
    place_caret();
}

void CFormRightUpper1::place_caret()
{
    const board_record* r = page_of(g_current_board.load());
    if (!r)
        return;
    const std::string text(r->text_buffer.data(), ::strnlen(r->text_buffer.data(), r->text_buffer.size()));
    const int caret = std::clamp(r->caret, 0, static_cast<int>(text.size()));
    const QFontMetrics metrics(board_font_for_index(r->font_index));
    const int line_start = caret > 0 ? text_line_start_before(text, caret - 1) : 0;
    // A caret right after a line break starts a new line, so its x is measured from the caret
    // itself.
    const int start = caret > 0 && text[static_cast<size_t>(caret - 1)] == board_text_line_break ? caret : line_start;
    const int line = caret > 0 ? text_line_number(text, caret - 1) : 0;
    const QString before = QString::fromUtf8(text.data() + start, caret - start);
    // The line height is the bounding height of a sample string in the page's font.
    const int line_height = metrics.boundingRect(QStringLiteral("tes")).height();
    // caret_ is kept in page coordinates and is one pixel wide; paintEvent scales it.
    caret_ = QRect(r->text_x + metrics.horizontalAdvance(before), r->text_y + line_height * line, 1, line_height);
    // The one-pixel margin also repaints the caret's old edges.
    update_page_rect(caret_.adjusted(-1, -1, 1, 1));
}

// ---- the right-click menus and their commands ----

int CFormRightUpper1::OnRButtonUp(QPoint canvas_point, bool exec)
{
    const int board = g_current_board.load();
    board_record* r = page_of(board);
    if (!r)
        return 0;
    const int k = r->half_size == 1 ? 2 : 1;
    // Canvas point (300, 200) on a zoomed page picks at page point (150, 100).
    const QPoint at(canvas_point.x() / k, canvas_point.y() / k);
    // A negative result means no bitmap lies under the click.
    selected_bmp_ = board_bmp_pick(r->bitmaps, at.x(), at.y());
    menu_ = std::make_unique<QMenu>(this);
    auto add = [this](int id, const char* text, bool enabled = true) {
        QAction* a = menu_->addAction(tr_ui(text));
        a->setData(id);
        a->setEnabled(enabled);
    };
    // Items the frame carries out look as its commands do now: one it would
    // drop (locked page, no meeting, nothing to run it) is not offered.
    auto add_forwarded = [this](int id, const char* text) {
        QAction* a = menu_->addAction(tr_ui(text));
        a->setData(id);
        // Without a main frame or a look function, the item gets the default look.
        const BoardFrameCommandLook look = window_exists(WindowSlot::main_frame) && board_frame_command_look()
            ? board_frame_command_look()(frame_command_of(id))
            : BoardFrameCommandLook {};
        a->setEnabled(look.enabled);
        a->setCheckable(look.checkable);
        a->setChecked(look.checked);
    };
    int menu_id = 0;
    if (selected_bmp_ < 0) {
        // Stored here so a later Paste Clipboard Bitmap lands where this click was.
        g_board_paste_x = at.x();
        g_board_paste_y = at.y();
        menu_id = menu_white_board;
        add(board_menu::paste_clipboard_bitmap, "Paste Clipboard Bitmap");
        add(board_menu::paste_video, "Paste Video", static_cast<bool>(board_paste_video_opener()));
        add_forwarded(board_menu::paste_area, "Paste Area");
        add_forwarded(board_menu::paste_window, "Paste Window");
        menu_->addSeparator();
        add_forwarded(board_menu::lock_board, "Lock Current Board");
        add_forwarded(board_menu::zoom, "Zoom");
        add_forwarded(board_menu::show_pointer, "Show Pointer");
        add_forwarded(board_menu::undo, "Undo");
        add_forwarded(board_menu::redo, "Redo");
        add_forwarded(board_menu::reload, "Reload Board Content From Server");
        add_forwarded(board_menu::upload, "Upload Board Content To Server");
        add_forwarded(board_menu::clear, "Clear Board");
        menu_->addSeparator();
        add_forwarded(board_menu::save_as, "Save Whiteboard as...");
        add_forwarded(board_menu::save_as_picture, "Save Whiteboard as Picture...");
    } else {
        menu_id = menu_z_order;
        add(board_menu::put_to_back, "Put to back");
        add(board_menu::put_to_front, "Put to front");
        add(board_menu::delete_bmp, "Delete");
    }
    skin_menu(menu_.get());
    // With exec false the menu is only built, and menu_ keeps it after the call.
    if (exec) {
        QAction* chosen = menu_->exec(canvas_->mapToGlobal(canvas_point));
        // A dismissed menu returns null and runs nothing.
        if (chosen)
            OnCommand(chosen->data().toInt());
    }
    return menu_id;
}

void CFormRightUpper1::OnCommand(int id)
{
    // Bitmap and paste items run in the view, and every other id goes to the main frame.
    switch (id) {
    case board_menu::put_to_back: OnPutToBack(); return;
    case board_menu::put_to_front: OnPutToFront(); return;
    case board_menu::delete_bmp: OnDeleteBmp(); return;
    case board_menu::paste_clipboard_bitmap: OnPasteClipboardBitmap(); return;
    case board_menu::paste_video:
        if (board_paste_video_opener())
            board_paste_video_opener()();
        return;
    default: break;
    }
    post_window_message(WindowSlot::main_frame, WM_COMMAND, static_cast<uintptr_t>(frame_command_of(id)));
}

void CFormRightUpper1::OnPutToBack()
{
    const int board = g_current_board.load();
    board_record* r = page_of(board);
    // selected_bmp_ is from the last right-click and must be a valid bitmap slot.
    if (!r || selected_bmp_ < 0 || selected_bmp_ >= board_bmp_count)
        return;
    send_bmp_z_order(board, selected_bmp_, board_bmp_back_z_order(r->bitmaps));
}

void CFormRightUpper1::OnPutToFront()
{
    const int board = g_current_board.load();
    board_record* r = page_of(board);
    if (!r || selected_bmp_ < 0 || selected_bmp_ >= board_bmp_count)
        return;
    send_bmp_z_order(board, selected_bmp_, board_bmp_front_z_order(r->bitmaps));
}

void CFormRightUpper1::OnDeleteBmp()
{
    if (selected_bmp_ < 0 || selected_bmp_ >= board_bmp_count) {
        message_box_printf("Please right click a bitmap.");
        return;
    }
    // The bitmap is deleted only after a yes on the confirmation box.
    if (message_box_id_yes_no(string_delete_bitmap) == IDYES)
        send_bmp_delete(g_current_board.load(), selected_bmp_);
}

void CFormRightUpper1::OnPasteClipboardBitmap()
{
    board_paste_clipboard_bitmap(g_current_board.load(), g_board_paste_x, g_board_paste_y);
}

void CFormRightUpper1::OnMyMsgBoardVerify(const char* list, int len) { board_verify_run(list, len); }

int CFormRightUpper1::print(BoardPrintMode mode) { return board_print_with_dialogs(g_current_board.load(), mode, this); }

// ---- the canvas ----

CBoardCanvas::CBoardCanvas(CFormRightUpper1* view) : QWidget(view), view_(view)
{
    // Mouse tracking passes moves without a held button to gestures_. Strong focus lets the canvas
    // receive the text keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Every paint covers its whole rect from the buffer, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBoardCanvas::paintEvent(QPaintEvent* event)
{
    if (!view_)
        return;
    // An exception from building or drawing the buffer is logged, and the frame is left unpainted.
    try {
        const QImage& buffer = view_->back_buffer();
        GdiPainter dc(this);
        const QRect r = event->rect();
        if (zoomed(view_->buffer_.board())) {
            // Whole page pixels, each shown 2 x 2.
            const int sx = r.left() / 2;
            const int sy = r.top() / 2;
            const int sw = (r.right() + 2) / 2 - sx;
            const int sh = (r.bottom() + 2) / 2 - sy;
            dc.stretch_blt(sx * 2, sy * 2, sw * 2, sh * 2, buffer, sx, sy, sw, sh);
        } else {
            dc.painter().drawImage(r.topLeft(), buffer, r);
        }
        if (hasFocus() && !view_->caret_.isNull()) {
            const int k = zoomed(view_->buffer_.board()) ? 2 : 1;
            const QRect c = view_->caret_;
            // The caret is drawn only while the canvas has focus. It spans from (x*k, y*k) to (x*k
            // + 1, (y + height)*k), so it stays one pixel wide when zoomed.
            dc.fill_rect(c.x() * k, c.y() * k, c.x() * k + 1, (c.y() + c.height()) * k, 0);
        }
    } catch (...) {
        dbg_log("exception in CFormRightUpper1::OnPaint().\n");
    }
}

void CBoardCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!view_)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Focus lets keys reach text_key and lets focusOutEvent later send typed text.
        setFocus(Qt::MouseFocusReason);
        // The buffer must match the current page before a gesture draws on it.
        view_->ensure_buffer();
        view_->gestures_.button_down(g_current_board.load(), p.x(), p.y());
    }
}

void CBoardCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!view_)
        return;
    const QPoint p = event->position().toPoint();
    // The last flag tells gestures the point lies under the caption, the page bar or outside the
    // viewport.
    view_->gestures_.mouse_move(g_current_board.load(), p.x(), p.y(), view_->over_caption(p));
}

void CBoardCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!view_)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        view_->gestures_.button_up(g_current_board.load(), p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        view_->OnRButtonUp(p);
}

void CBoardCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!view_)
        return;
    const board_record* r = page_of(g_current_board.load());
    // Keys go to the page's text buffer only while the text tool is active; otherwise QWidget
    // handles them.
    if (r && r->tool == tool_text) {
        view_->text_key(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CBoardCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!view_)
        return;
    // Typing into the view's own buffer ends when the view loses the keyboard.
    const int board = g_current_board.load();
    const board_record* r = page_of(board);
    // Nothing is sent when the box itself takes the focus. The box stays open only if it is
    // visible.
    if (r && r->text_buffer[0] != '\0' && !view_->text_box_->hasFocus())
        view_->send_pending_text(board, view_->text_box_->isVisible());
    // The caret is cleared and repainted so it does not stay on an unfocused canvas.
    view_->caret_ = QRect();
    update();
}

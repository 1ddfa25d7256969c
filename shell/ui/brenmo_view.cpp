/*
 * Builds the right-hand pane as an inner two-row splitter. The lower row holds the chat view, and
 * the upper cell is shared by the share, video, playback and whiteboard views, one shown at a
 * time. OnCreateClient creates each upper view into cell (0, 0) in turn, gives each scrolled upper
 * view a switch bar, and starts on the video view. A bar's choice goes to the handler set from
 * outside when there is one, else straight to show_upper_view. show_upper_view records the index
 * in g_current_view, swaps the pane's view and asks the full-screen window to repaint.
 */
#include "shell/ui/brenmo_view.h"

#include "core/global_state.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "media/ui/video_view.h"
#include "playback/ui/playback_view.h"
#include "sharing/ui/share_view.h"
#include "shell/ui/chat_view.h"
#include "shell/ui/wnd_switch_bar.h"
#include "skin/ui/my_form_view.h"
#include "skin/ui/my_splitter_wnd.h"
#include "skin/ui/my_static.h"
#include "whiteboard/ui/board_view.h"

#include <QVBoxLayout>

CBrenmoView::CBrenmoView(QWidget* parent) : QWidget(parent) { setObjectName("brenmo_view"); }

bool CBrenmoView::OnCreateClient(int upper_height, int lower_height)
{
    splitter_ = new CMySplitterWnd(this);
    splitter_->setObjectName("inner_splitter");
    // Two rows and one column: row 0 holds whichever upper view is shown, and row 1 holds the chat
    // view.
    if (!splitter_->CreateStatic(2, 1)) {
        message_box_printf("failed to create splitter wnd.");
        return false;
    }
    // The order of creation: shared screen and chat, video, playback, whiteboard.
    share_view_ = new CFormRightUpper2;
    chat_view_ = new CFormRightLower;
    if (!splitter_->CreateView(0, 0, share_view_, QSize(100, upper_height))
        || !splitter_->CreateView(1, 0, chat_view_, QSize(100, lower_height))) {
        delete splitter_;
        splitter_ = nullptr;
        message_box_printf("failed to create rightupper2");
        return false;
    }
    // The video, playback and whiteboard views are each created into the same upper cell as the
    // share view; show_upper_view decides which one is in sight.
    video_view_ = new CFormRightUpper3;
    if (!splitter_->CreateView(0, 0, video_view_, QSize(100, upper_height))) {
        message_box_printf("failed to create rightupper3");
        return false;
    }
    playback_view_ = new CFormRightUpper4;
    if (!splitter_->CreateView(0, 0, playback_view_, QSize(100, upper_height))) {
        message_box_printf("failed to create rightupper4");
        return false;
    }
    board_view_ = new CFormRightUpper1;
    if (!splitter_->CreateView(0, 0, board_view_, QSize(100, upper_height))) {
        message_box_printf("failed to create rightupper1");
        return false;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // Each index from the board view to the playback view is offered a bar; add_switch_bar returns
    // without one when the view is not a CMyFormView.
    for (int index = upper_view_board; index <= upper_view_playback; ++index)
        add_switch_bar(index);
    show_upper_view(upper_view_video);
    return true;
}

QWidget* CBrenmoView::upper_view(int index) const
{
    switch (index) {
    case upper_view_board: return board_view_;
    case upper_view_video: return video_view_;
    case upper_view_share: return share_view_;
    case upper_view_playback: return playback_view_;
    default: return nullptr;
    }
}

// The bar sits over the view's scrolled content, in its viewport, and the
// view's caption at the same corner moves right of it.
void CBrenmoView::add_switch_bar(int index)
{
    auto* view = qobject_cast<CMyFormView*>(upper_view(index));
    if (!view)
        return;
    QWidget* host = view->viewport();
    // The callback reads switch_handler_ at click time, so a handler set after the bars exist
    // still takes the clicks.
    auto* bar = new CWndSwitchBar(host, [this](int to) {
        if (switch_handler_)
            switch_handler_(to);
        else
            show_upper_view(to);
    });
    for (auto* caption : host->findChildren<CMyStatic*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only a caption whose position equals the bar's own moves, to 5 pixels past the bar's
        // right edge, keeping its y; captions elsewhere in the viewport stay put.
        if (caption->pos() == bar->pos())
            caption->move(bar->geometry().right() + 5, caption->y());
    }
    // Stored at index - 1, the same slot switch_bar reads back for that index.
    switch_bars_[index - 1] = bar;
}

CWndSwitchBar* CBrenmoView::switch_bar(int index) const
{
    return index >= upper_view_board && index <= upper_view_playback ? switch_bars_[index - 1] : nullptr;
}

QWidget* CBrenmoView::visible_upper_view() const { return splitter_ ? splitter_->GetPane(0, 0) : nullptr; }

int CBrenmoView::show_upper_view(int index)
{
    // Any index outside the four views gives nullptr here, so the call returns -1 and leaves
    // g_current_view and the pane unchanged.
    QWidget* view = upper_view(index);
    if (!view)
        return -1;
    g_current_view = index;
    splitter_->show_pane_view(0, 0, view);
    // The layout is recalculated after the swap so that the newly shown view is sized to the cell.
    splitter_->RecalcLayout();
    // The full-screen window shows the current view too.
    post_window_message(WindowSlot::full_screen, WM_MY_MSG_REPAINT);
    return 0;
}

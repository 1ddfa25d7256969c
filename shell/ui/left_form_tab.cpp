/*
 * Runs the left panel's tab control and its three pages. create_pages builds the pages, shows the
 * members page and selects tab 0; place_pages lays the pages out below the tab row on each resize.
 * A user's selection goes through left_tab_choice: a different page is shown and recorded, and for
 * the presenter in push mode its index is also sent to everyone. A board-notice message selects
 * and shows the same index without sending it on.
 */
#include "shell/ui/left_form_tab.h"

#include "core/global_state.h"
#include "core/meeting_record.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/wire_builders.h"
#include "sharing/ui/files_page.h"
#include "shell/ui/member_pictures_page.h"
#include "shell/ui/members_page.h"

#include <QResizeEvent>

LeftTabChoice left_tab_choice(int shown, int selected, bool presenter, bool push_mode)
{
    LeftTabChoice choice;
    // Selecting the tab already shown gives no show and no notice, so OnSelChange neither sends
    // nor records anything.
    if (selected == shown)
        return choice;
    choice.show = true;
    choice.notify = presenter && push_mode;
    return choice;
}

CLeftFormTab::CLeftFormTab(QWidget* parent) : CMyTabCtrl(1001, parent)
{
    connect(this, &CMyTabCtrl::selection_changed, this, &CLeftFormTab::OnSelChange);
}

void CLeftFormTab::create_pages()
{
    members_ = new CLeftFormMembers(this);
    files_ = new CLeftFormFiles(this);
    pictures_ = new CLeftFormChild4(this);
    members_->show();
    files_->hide();
    pictures_->hide();
    set_cur_sel(left_tab_members);
    shown_ = left_tab_members;
    place_pages();
}

void CLeftFormTab::resizeEvent(QResizeEvent* event)
{
    CMyTabCtrl::resizeEvent(event);
    place_pages();
}

void CLeftFormTab::place_pages()
{
    // Before create_pages no page exists, so resizes then lay out nothing.
    if (!members_)
        return;
    // Below the row of tabs; the pictures page takes more of the width.
    const int top = std::max(25, display_rect().top());
    const int w = width();
    const int h = height();
    // For a 300 by 500 control with top 30, the members and files pages get 275 by 463 at (12,
    // 30), and the pictures page gets 294 by 466 at (2, 30).
    members_->setGeometry(12, top, std::max(0, w - left_tab_page_inset_px), std::max(0, h - top - 7));
    files_->setGeometry(12, top, std::max(0, w - left_tab_page_inset_px), std::max(0, h - top - 7));
    pictures_->setGeometry(2, top, std::max(0, w - 6), std::max(0, h - top - 4));
}

void CLeftFormTab::show_page(int index)
{
    if (index >= left_tab_members && index <= left_tab_pictures && members_) {
        members_->setVisible(index == left_tab_members);
        files_->setVisible(index == left_tab_files);
        pictures_->setVisible(index == left_tab_pictures);
    }
    if (QWidget* form = parentWidget())
        form->update();
}

void CLeftFormTab::OnSelChange(int index)
{
    LeftTabChoice choice = left_tab_choice(shown_, index, g_is_presenter == 1, g_push_mode == 1);
    if (!choice.show)
        return;
    shown_ = index;
    show_page(index);
    if (choice.notify)
        send_cmd_data_to_all(MSG_BOARD_NOTICE, format_text("%4d", index));
    record_ui_event(record_ui_left_tab, index);
}

void CLeftFormTab::OnMyMsgBoardNotice(int index)
{
    // The presenter's tab, or a recorded one: an index past the three tabs
    // selects no item and shows no page.
    if (index >= 0 && index <= 4)
        set_cur_sel(index);
    if (index >= left_tab_members && index <= left_tab_pictures)
        shown_ = index;
    show_page(index);
}

intptr_t CLeftFormTab::handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t)
{
    if (msg == WM_MY_MSG_BOARD_NOTICE)
        OnMyMsgBoardNotice(static_cast<int>(static_cast<intptr_t>(wparam)));
    return 0;
}

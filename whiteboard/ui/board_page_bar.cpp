/*
 * Builds the selector's row of previous, next and new-page buttons plus a page-number label, and
 * keeps their state in step with board_pages. Each press runs the optional before-change hook,
 * then the page change, then refresh, which rereads board_page_choice.
 */
#include "whiteboard/ui/board_page_bar.h"

#include "platform/ui/translations.h"
#include "skin/ui/my_button.h"
#include "skin/ui/my_static.h"
#include "whiteboard/board_pages.h"

#include <QHBoxLayout>

namespace {
constexpr int bar_height = 20;
constexpr int arrow_width = 24;
} // namespace

CBoardPageBar::CBoardPageBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("board_page_bar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    previous_ = new CMyButton(board_page_ctl::previous, "<", this);
    previous_->setToolTip(tr_ui("Previous Page"));
    next_ = new CMyButton(board_page_ctl::next, ">", this);
    next_->setToolTip(tr_ui("Next Page"));
    for (CMyButton* arrow : { previous_, next_ }) {
        arrow->setMinimumSize(arrow_width, bar_height);
        arrow->setFixedSize(arrow_width, bar_height);
    }
    add_ = new CMyButton(board_page_ctl::add, tr_ui("New Page"), this);
    // The new-page button is as wide as its translated text plus 16 pixels, so a longer
    // translation widens it.
    add_->setMinimumSize(add_->fontMetrics().horizontalAdvance(add_->text()) + 16, bar_height);
    add_->setFixedHeight(bar_height);
    number_ = new CMyStatic(board_page_ctl::number, QString(), this);
    number_->setFixedHeight(bar_height);
    for (QWidget* w : std::initializer_list<QWidget*> { previous_, next_, add_, number_ }) {
        // NoFocus keeps a click on these controls from taking keyboard focus.
        w->setFocusPolicy(Qt::NoFocus);
        row->addWidget(w);
    }
    connect(previous_, &CMyButton::clicked, this, [this] { pressed(board_page_previous); });
    connect(next_, &CMyButton::clicked, this, [this] { pressed(board_page_next); });
    connect(add_, &CMyButton::clicked, this, [this] { pressed(board_page_new); });
    refresh();
}

void CBoardPageBar::pressed(int (*change)())
{
    if (before_change_)
        before_change_();
    // The change's result is dropped. refresh runs either way, so a refused change still leaves
    // the controls matching the model.
    change();
    refresh();
}

void CBoardPageBar::refresh()
{
    const BoardPageChoice c = board_page_choice();
    previous_->setEnabled(c.can_previous);
    next_->setEnabled(c.can_next);
    add_->setEnabled(c.can_add);
    number_->setText(tr_ui("Page %1/%2").arg(c.page + 1).arg(c.count));
    // The minimum width is measured on "Page 10/10" with two two-digit numbers, so the label does
    // not grow when the page number gains a digit.
    number_->setMinimumWidth(number_->fontMetrics().horizontalAdvance(tr_ui("Page %1/%2").arg(10).arg(10)) + 4);
    adjustSize();
}

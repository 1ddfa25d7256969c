/*
 * A skinned dialog clipped by a mask and painted with the skin's page background. accept and
 * reject run through the virtual OnOK and OnCancel, so derived dialogs can override both.
 */
#include "skin/ui/good_dlg_no_upper.h"

#include "core/dbg_log.h"
#include "core/message_box.h"
#include "platform/ui/frameless_window.h"
#include "skin/ui/skinned_caption.h"

#include <QKeyEvent>
#include <QPaintEvent>

Cgood_dlg_no_upper::Cgood_dlg_no_upper(int template_id, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), template_id_(template_id)
{
}

bool Cgood_dlg_no_upper::OnInitDialog()
{
    setMask(rounded_top_region(width(), height()));
    return true;
}

void Cgood_dlg_no_upper::OnCancel() { done(IDCANCEL); }

void Cgood_dlg_no_upper::OnOK() { done(IDOK); }

void Cgood_dlg_no_upper::keyPressEvent(QKeyEvent* event)
{
    // Embedded as a page of another window there is no dialog to end: Escape
    // would only hide the page and leave a blank where it stood.
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        // Ignored, the key goes on to the parent window.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Cgood_dlg_no_upper::showEvent(QShowEvent* event)
{
    // OnInitDialog runs once, on the first show, when the size is known. resizeEvent re-masks only
    // after that, so the mask follows every later resize.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void Cgood_dlg_no_upper::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (initialised_)
        setMask(rounded_top_region(width(), height()));
}

void Cgood_dlg_no_upper::paintEvent(QPaintEvent*)
{
    try {
        GdiPainter dc(this);
        paint_page_background(dc, rect());
    } catch (...) {
        dbg_log("exception in Cgood_dlg_no_upper::paintEvent.\n");
    }
}

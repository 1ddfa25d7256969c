/*
 * Shows the "Me" dialog: the user's own camera preview, with lists for video quality, size and
 * speed, each choice stored in the globals and the settings. The first show after a cancel places
 * the dialog at a main window corner, opens the camera with a preview timer, and starts the frame
 * timer, whose ticks hand the camera to ticker_; OnCancel stops both timers. The free functions at
 * the end reach the single dialog through g_dlg_show_me, which the constructor sets and the
 * destructor clears. At the largest size, the speed and quality lists are capped, and choosing
 * that size forces both down through their handlers.
 */
#include "media/ui/dlg_show_me.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "media/show_me_place.h"
#include "media/ui/capture_window.h"
#include "media/video_capture.h"
#include "platform/ui/control_id.h"
#include "platform/ui/translations.h"
#include "skin/ui/my_combo_box.h"
#include "skin/ui/my_static.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <array>

CDlgShowMe* g_dlg_show_me = nullptr;

namespace {

// The speed list's frames per second. The 640 x 480 limits compare an entry's index, not its
// value.
constexpr std::array<int, 15> speed_choices = { 1, 2, 3, 4, 5, 7, 10, 12, 15, 20, 25, 30, 35, 40, 50 };
// The preview is grabbed every 20 ms, independent of the frame timer, which is set from the chosen
// speed.
constexpr int preview_period_ms = 20;
// At 640 x 480 the lists stop at 3 frames per second and quality 80.
constexpr int largest_size_index = 2;
constexpr int largest_size_speed_limit_index = 2;
constexpr int largest_size_quality_limit_index = 3;
constexpr int largest_size_quality_index = 2; // 70

// The dialog resource is known by its name, "Me", not by a number.
constexpr int show_me_template_id = 0;

} // namespace

CDlgShowMe::CDlgShowMe(QWidget* parent) : Cgood_dlg(show_me_template_id, parent)
{
    setWindowTitle(tr_ui("Me"));
    // A tool window of the main window: above it, but not above other
    // programs, and stacked like any window of the program, so a question
    // asked later comes over it. Opened by the meeting clock while the user
    // answers a question, it must not take the keyboard either.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    capture_window_ = new CCaptureWindow(this);
    quality_label_ = new CMyStatic(-1, tr_ui("Quality:"), this);
    size_label_ = new CMyStatic(-1, tr_ui("Size:"), this);
    speed_label_ = new CMyStatic(-1, tr_ui("Speed:"), this);
    quality_combo_ = new CMyComboBox(1106, this);
    size_combo_ = new CMyComboBox(1179, this);
    speed_combo_ = new CMyComboBox(1183, this);
    // The handlers also fire while the lists are refilled; filling_lists_ makes them ignore those
    // changes.
    connect(quality_combo_, &QComboBox::currentIndexChanged, this, &CDlgShowMe::on_quality_chosen);
    connect(size_combo_, &QComboBox::currentIndexChanged, this, &CDlgShowMe::on_size_chosen);
    connect(speed_combo_, &QComboBox::currentIndexChanged, this, &CDlgShowMe::on_speed_chosen);
    connect(&frame_timer_, &QTimer::timeout, this, &CDlgShowMe::do_dct_video);
    connect(&preview_timer_, &QTimer::timeout, this, &CDlgShowMe::preview_tick);
    preview_timer_.setInterval(preview_period_ms);
    g_dlg_show_me = this;
}

CDlgShowMe::~CDlgShowMe()
{
    // Both timers stop and the camera is released first, and the global is cleared only while it
    // still names this dialog.
    frame_timer_.stop();
    stop_preview();
    if (g_dlg_show_me == this)
        g_dlg_show_me = nullptr;
}

bool CDlgShowMe::OnInitDialog()
{
    // The lists are filled before the layout, because the layout sizes each list from its entries.
    fill_lists();
    lay_out_for_size();
    Cgood_dlg::OnInitDialog();
    return true;
}

void CDlgShowMe::showEvent(QShowEvent* event)
{
    Cgood_dlg::showEvent(event);
    // The owner is applied on every show. Placing, the preview and the frame timer start only on
    // the first show after a cancel.
    apply_owner();
    if (shown_)
        return;
    place_at_corner();
    start_preview();
    show_me_set_frame_timer();
    shown_ = true;
}

void CDlgShowMe::apply_owner()
{
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    // The owner is the window of over_ while it is visible, then the parent's window, then none.
    QWidget* owner = over_ && over_->isVisible() ? over_->window() : parentWidget() ? parentWidget()->window() : nullptr;
    handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void CDlgShowMe::keep_above(QWidget* over)
{
    over_ = over;
    if (!isVisible()) {
        apply_owner();
        return;
    }
    // The window system reads whose window it is when the window is mapped.
    const QPoint at = pos();
    // The dialog is hidden and shown again at the same place, so the new owner takes effect while
    // it is open.
    hide();
    move(at);
    show();
    raise();
}

void CDlgShowMe::place_at_corner()
{
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* on = frame ? frame->screen() : screen();
    if (!on)
        return;
    auto rect_of = [](const QRect& r) { return ShowMeRect { r.x(), r.y(), r.width(), r.height() }; };
    const ShowMeRect area = rect_of(on->availableGeometry());
    // Without a visible main window, the corners of the whole work area are used.
    const ShowMeRect owner = frame && frame->isVisible() ? rect_of(frame->frameGeometry()) : area;
    std::vector<ShowMeRect> dialogs;
    // Every other visible top-level dialog is one to keep uncovered; the main window and this
    // dialog are not.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w != frame && w->isVisible() && qobject_cast<QDialog*>(w))
            dialogs.push_back(rect_of(w->frameGeometry()));
    const ShowMeRect r = show_me_place(area, owner, frameGeometry().width(), frameGeometry().height(), dialogs);
    move(r.x, r.y);
}

void CDlgShowMe::OnCancel()
{
    // Clearing shown_ makes the next show place the dialog and start the preview again, and makes
    // do_dct_video return at once.
    shown_ = false;
    frame_timer_.stop();
    stop_preview();
    hide();
}

void CDlgShowMe::fill_lists()
{
    filling_lists_ = true;
    quality_combo_->clear();
    // Quality entries run from 50 to 100 in tens, each carrying its number as data; a stored value
    // not in the list selects 50.
    for (int quality = 50; quality <= 100; quality += 10)
        quality_combo_->addItem(QString::number(quality), quality);
    int quality_index = quality_combo_->findData(g_video_quality.load());
    quality_combo_->setCurrentIndex(quality_index < 0 ? 0 : quality_index);

    size_combo_->clear();
    for (const char* size : { "160*120", "320*240", "640*480" })
        size_combo_->addItem(size);
    size_combo_->setCurrentIndex(g_video_size_index);

    speed_combo_->clear();
    for (int speed : speed_choices)
        speed_combo_->addItem(QString::number(speed), speed);
    // A stored speed not in the list selects the first entry, 1.
    speed_combo_->setCurrentIndex(std::max(0, speed_combo_->findData(g_video_speed.load())));
    filling_lists_ = false;
}

void CDlgShowMe::start_preview()
{
    stop_preview();
    camera_ = open_video_camera(g_video_width, g_video_height);
    // A missing camera is shown by the capture window, and the preview timer stays stopped.
    camera_missing_ = !camera_;
    capture_window_->set_camera_missing(camera_missing_);
    if (camera_missing_)
        return; // no preview and no frames; the dialog stays open
    preview_timer_.start();
}

void CDlgShowMe::stop_preview()
{
    preview_timer_.stop();
    if (camera_)
        camera_->stop();
    camera_.reset();
}

void CDlgShowMe::preview_tick()
{
    if (!camera_)
        return;
    int width = camera_->width();
    int height = camera_->height();
    // Three bytes per pixel, so 320 x 240 needs 230400 bytes; because the buffer is resized on
    // each tick, it follows a change in the camera's size.
    preview_frame_.resize(static_cast<size_t>(width) * height * 3);
    // A frame is shown only when grab returns 0.
    if (camera_->grab(preview_frame_) == 0)
        capture_window_->show_frame(preview_frame_, width, height);
}

void CDlgShowMe::lay_out_for_size()
{
    QMargins margins = contentsMargins();
    // The frames keep their size; only the preview shrinks on a small screen.
    QWidget* frame = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* on = frame ? frame->screen() : screen();
    const QRect area = on ? on->availableGeometry() : QRect(0, 0, g_video_width, g_video_height);
    // The dialog is 8 pixels wider than the preview and 90 higher for the lists, plus the content
    // margins; the same numbers size the dialog below.
    const ShowMePreview preview = show_me_preview_size(g_video_width, g_video_height, 8 + margins.left() + margins.right(),
                                                       90 + margins.top() + margins.bottom(), area.width(), area.height());
    int width = preview.width;
    int height = preview.height;
    QRect client = contentsRect();
    int left = client.left();
    int top = client.top();
    // The preview sits one pixel in from the content corner.
    capture_window_->setGeometry(left + 1, top + 1, width, height);
    // The dialog's places for the lists, moved right and widened only where
    // a list's longest entry or a label would not show whole.
    const int quality_w = std::max(45, quality_combo_->width_for_entries());
    const int size_w = std::max(65, size_combo_->width_for_entries());
    const int speed_w = std::max(45, speed_combo_->width_for_entries());
    const int quality_x = 3;
    // Each list starts at its default x, or further right so that it clears the list before it and
    // its own label. For example, a 60-pixel quality list puts the size list at 64 or more.
    const int size_x = std::max({ 46, quality_x + quality_w + 1, quality_x + quality_label_->sizeHint().width() + 3 });
    const int speed_x = std::max({ 116, size_x + size_w + 5, size_x + size_label_->sizeHint().width() + 5 });
    quality_label_->setGeometry(left + quality_x, top + height + 10, size_x - quality_x - 3, 20);
    size_label_->setGeometry(left + size_x, top + height + 10, std::max(65, size_label_->sizeHint().width()), 20);
    speed_label_->setGeometry(left + speed_x, top + height + 10, std::max(45, speed_label_->sizeHint().width()), 20);
    quality_combo_->setGeometry(left + quality_x, top + height + 25, quality_w, quality_combo_->sizeHint().height());
    size_combo_->setGeometry(left + size_x, top + height + 25, size_w, size_combo_->sizeHint().height());
    speed_combo_->setGeometry(left + speed_x, top + height + 25, speed_w, speed_combo_->sizeHint().height());
    // The right edge is that of the speed list or its label, whichever is wider, plus 3.
    const int lists_right = speed_x + std::max(speed_w, speed_label_->sizeHint().width()) + 3;
    // The width is the wider of the preview and the lists; the height is the preview plus 90 for
    // the lists below it.
    setFixedSize(std::max(width + 8, lists_right) + margins.left() + margins.right(), height + 90 + margins.top() + margins.bottom());
}

void CDlgShowMe::show_me_set_frame_timer()
{
    frame_timer_.stop();
    int rate = g_video_speed;
    // A speed below 1 falls back to 5 frames per second, and one above 50 is capped; for example,
    // 3 gives a 333 ms interval.
    rate = rate < 1 ? 5 : std::min(rate, 50);
    frame_timer_.start(1000 / rate);
}

void CDlgShowMe::take_settings()
{
    fill_lists();
    // The timer is restarted only while the dialog is shown.
    if (shown_)
        show_me_set_frame_timer();
}

void CDlgShowMe::do_dct_video()
{
    if (!shown_)
        return;
    try {
        // ticker_ receives the camera pointer, which is null when no camera opened.
        ticker_.tick(camera_.get());
    } catch (...) {
        dbg_log("exception in CDlgShowMe::do_dct_video.\n");
    }
}

void CDlgShowMe::on_quality_chosen(int index)
{
    if (filling_lists_ || index < 0)
        return;
    // At 640 x 480, a quality above 80 is moved back to 80 and not stored at this point.
    if (g_video_size_index == largest_size_index && index > largest_size_quality_limit_index) {
        quality_combo_->setCurrentIndex(largest_size_quality_limit_index); // stores through this handler
        return;
    }
    int quality = quality_combo_->itemData(index).toInt();
    g_video_quality = quality;
    reg_write_int("video", "video_quality", quality);
}

void CDlgShowMe::on_speed_chosen(int index)
{
    if (filling_lists_ || index < 0)
        return;
    // At 640 x 480, a speed above 3 is moved back to 3 and not stored at this point.
    if (g_video_size_index == largest_size_index && index > largest_size_speed_limit_index) {
        speed_combo_->setCurrentIndex(largest_size_speed_limit_index);
        return;
    }
    int speed = speed_combo_->itemData(index).toInt();
    g_video_speed = speed;
    reg_write_int("video", "video_speed", speed);
    // The frame timer restarts at the new rate, even while hidden, where its ticks return at once.
    show_me_set_frame_timer();
}

void CDlgShowMe::on_size_chosen(int index)
{
    // Indices past the largest size are ignored.
    if (filling_lists_ || index < 0 || index > largest_size_index)
        return;
    g_video_size_index = index;
    set_video_size_by_index();
    reg_write_int("video", "video_size", index);
    if (index == largest_size_index) {
        // Both go through their handlers, which store them.
        speed_combo_->setCurrentIndex(0);
        // Called directly as well, because setCurrentIndex emits no change when the index is
        // already the same.
        on_speed_chosen(0);
        quality_combo_->setCurrentIndex(largest_size_quality_index);
        on_quality_chosen(largest_size_quality_index);
    }
    // The camera is reopened at the new size only while the dialog is shown; the layout follows in
    // either case.
    if (shown_)
        start_preview();
    lay_out_for_size();
}

void show_me_set_frame_timer()
{
    // Each of these free functions does nothing while no dialog exists.
    if (g_dlg_show_me)
        g_dlg_show_me->show_me_set_frame_timer();
}

void show_me_take_settings()
{
    if (g_dlg_show_me)
        g_dlg_show_me->take_settings();
}

void show_me_bring_to_top(QWidget* over)
{
    if (!g_dlg_show_me)
        return;
    // A window manager keeps a window above the one it belongs to, also when
    // that one is kept above all others, as the full-screen window is;
    // raising alone does not lift it there.
    g_dlg_show_me->keep_above(over);
    // Raised only when it is visible after keep_above.
    if (g_dlg_show_me->isVisible())
        g_dlg_show_me->raise();
}

void show_me_cancel()
{
    if (g_dlg_show_me)
        g_dlg_show_me->OnCancel();
}

/*
 * A widget tool bar built on ToolBarModel. The model lays out the items and tracks the pointer,
 * while extras_ holds, at the same index as each model button, its tool tip and the action it
 * follows. Mouse events go to the model; when it reports a change, look_changed repaints and sends
 * fly-by text, and a completed click goes through send. Anything that moves items (adding, hiding,
 * new metrics) also rebuilds the tool-tip rectangles through refresh_tools and asks for a new size
 * hint.
 */
#include "skin/ui/my_tool_bar_ctrl.h"

#include "core/dbg_log.h"
#include "platform/ui/control_id.h"
#include "skin/skin_table.h"
#include "skin/ui/theme_icons.h"

#include <QAction>
#include <QMouseEvent>

const QPixmap* ToolBarImageLists::picture(ToolImageList list, int index) const
{
    // Any list other than disabled or hot reads the normal list.
    const std::vector<QPixmap>& pictures = list == ToolImageList::disabled ? disabled : list == ToolImageList::hot ? hot : normal;
    // A null result lets draw_picture fall back to the normal list.
    if (index < 0 || static_cast<size_t>(index) >= pictures.size() || pictures[static_cast<size_t>(index)].isNull())
        return nullptr;
    return &pictures[static_cast<size_t>(index)];
}

ToolBarImageLists command_image_lists(const std::vector<int>& command_ids, QSize size)
{
    ToolBarImageLists lists;
    lists.size = size;
    for (int id : command_ids) {
        // All three lists grow together by one entry per command, even when an entry is null, so
        // later indices never shift.
        lists.normal.push_back(QPixmap::fromImage(command_picture(id, size, GlyphLook::normal)));
        lists.hot.push_back(QPixmap::fromImage(command_picture(id, size, GlyphLook::hot)));
        lists.disabled.push_back(QPixmap::fromImage(command_picture(id, size, GlyphLook::disabled)));
    }
    return lists;
}

CMyToolBarCtrl::CMyToolBarCtrl(int id, QWidget* parent) : QWidget(parent), tool_tips_(this)
{
    set_control_id(this, id);
    // Tracking delivers moves with no button held, which the model needs to light buttons.
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself through erase_background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CMyToolBarCtrl::add_item(const ToolBarButton& button, Extra extra)
{
    // buttons and extras_ grow together, so index i names the same item in both; every addition
    // comes through here.
    model_.buttons.push_back(button);
    extras_.push_back(std::move(extra));
    refresh_tools();
    updateGeometry();
    update();
}

void CMyToolBarCtrl::add_button(int command_id, int image_index, const QString& tip, bool check_style)
{
    add_item(ToolBarButton { .command_id = command_id, .image_index = image_index, .check_style = check_style }, Extra { tip, nullptr });
}

void CMyToolBarCtrl::add_action(QAction* action, int image_index)
{
    // data() must hold a non-zero int: id 0 would make the item a separator.
    const int command_id = action->data().toInt();
    add_item(ToolBarButton { .command_id = command_id, .image_index = image_index }, Extra { action->toolTip(), action });
    const size_t index = model_.buttons.size() - 1;
    sync_from_action(index);
    // The slot looks the button up by command id each time; with two buttons sharing an id, only
    // the first follows the action.
    connect(action, &QAction::changed, this, [this, command_id] {
        int i = model_.index_of(command_id);
        if (i >= 0)
            sync_from_action(static_cast<size_t>(i));
    });
}

void CMyToolBarCtrl::add_drop_down(int command_id, int image_index, const QString& tip)
{
    add_item(ToolBarButton { .command_id = command_id, .image_index = image_index, .drop_down = true }, Extra { tip, nullptr });
}

void CMyToolBarCtrl::set_image_index(int command_id, int image_index)
{
    const int i = model_.index_of(command_id);
    if (i < 0 || model_.buttons[static_cast<size_t>(i)].image_index == image_index)
        return;
    model_.buttons[static_cast<size_t>(i)].image_index = image_index;
    update();
}

void CMyToolBarCtrl::add_separator() { add_item(ToolBarButton {}, Extra {}); }

void CMyToolBarCtrl::remove_all_buttons()
{
    for (const Extra& e : extras_)
        if (e.action)
            disconnect(e.action, nullptr, this, nullptr);
    // The metrics survive the reset; hot and pressed state do not.
    ToolBarMetrics metrics = model_.metrics;
    model_ = ToolBarModel();
    model_.metrics = metrics;
    extras_.clear();
    tool_tips_.clear_tools();
    updateGeometry();
    update();
}

void CMyToolBarCtrl::sync_from_action(size_t index)
{
    QAction* action = extras_[index].action;
    if (!action)
        return;
    const int id = model_.buttons[index].command_id;
    bool changed = model_.set_enabled(id, action->isEnabled());
    changed |= model_.set_checked(id, action->isCheckable() && action->isChecked());
    bool hidden_changed = model_.set_hidden(id, !action->isVisible());
    // The tip follows the action's tool tip and is kept apart from the look change, since it needs
    // no repaint.
    if (extras_[index].tip != action->toolTip()) {
        extras_[index].tip = action->toolTip();
        tool_tips_.set_tool_text(id, extras_[index].tip);
    }
    // Hiding moves every later button, so the tip rectangles and size hint are rebuilt; enabling
    // or checking needs only a repaint.
    if (hidden_changed) {
        refresh_tools();
        updateGeometry();
    }
    if (changed || hidden_changed)
        update();
}

void CMyToolBarCtrl::refresh_tools()
{
    tool_tips_.clear_tools();
    for (size_t i = 0; i < model_.buttons.size(); ++i) {
        const ToolBarButton& b = model_.buttons[i];
        PixelRect r = model_.item_rect(static_cast<int>(i));
        // Separators and hidden items get no tip; the rest are registered under their command id
        // with their current rectangle.
        if (b.is_separator() || r.empty())
            continue;
        tool_tips_.add_tool(b.command_id, QRect(r.left, r.top, r.width(), r.height()), extras_[i].tip);
    }
}

void CMyToolBarCtrl::set_image_lists(ToolBarImageLists lists)
{
    images_ = std::move(lists);
    update();
}

void CMyToolBarCtrl::set_metrics(const ToolBarMetrics& metrics)
{
    model_.metrics = metrics;
    refresh_tools();
    updateGeometry();
    update();
}

void CMyToolBarCtrl::set_enabled(int command_id, bool enabled)
{
    if (model_.set_enabled(command_id, enabled))
        update();
}

void CMyToolBarCtrl::set_checked(int command_id, bool checked)
{
    if (model_.set_checked(command_id, checked))
        update();
}

void CMyToolBarCtrl::set_hidden(int command_id, bool hidden)
{
    if (!model_.set_hidden(command_id, hidden))
        return;
    refresh_tools();
    updateGeometry();
    update();
}

bool CMyToolBarCtrl::is_enabled(int command_id) const
{
    int i = model_.index_of(command_id);
    return i >= 0 && model_.buttons[static_cast<size_t>(i)].enabled;
}

bool CMyToolBarCtrl::is_checked(int command_id) const
{
    int i = model_.index_of(command_id);
    return i >= 0 && model_.buttons[static_cast<size_t>(i)].checked;
}

void CMyToolBarCtrl::set_tip(int command_id, const QString& tip)
{
    int i = model_.index_of(command_id);
    if (i < 0)
        return;
    extras_[static_cast<size_t>(i)].tip = tip;
    tool_tips_.set_tool_text(command_id, tip);
}

QString CMyToolBarCtrl::tip(int command_id) const
{
    int i = model_.index_of(command_id);
    return i < 0 ? QString() : extras_[static_cast<size_t>(i)].tip;
}

void CMyToolBarCtrl::set_tool_tips(bool on) { tool_tips_.activate(on); }

void CMyToolBarCtrl::set_fly_by(bool on) { fly_by_ = on; }

QRect CMyToolBarCtrl::button_rect(int command_id) const
{
    // An unknown id gives index -1, which item_rect turns into an empty rectangle and so an empty
    // QRect.
    PixelRect r = model_.item_rect(model_.index_of(command_id));
    return r.empty() ? QRect() : QRect(r.left, r.top, r.width(), r.height());
}

QSize CMyToolBarCtrl::sizeHint() const { return QSize(model_.width_px(), model_.height_px()); }

bool CMyToolBarCtrl::event(QEvent* event)
{
    // Every event is shown to the relay first; ToolTip events are then swallowed so QWidget shows
    // no tip of its own.
    tool_tips_.relay(event);
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

void CMyToolBarCtrl::look_changed()
{
    update();
    if (!fly_by_)
        return;
    // Fly-by text goes out only when the lit command changes: moving within one button emits
    // nothing, and leaving all buttons emits an empty text once.
    int hot = model_.hot();
    int command = hot >= 0 ? model_.buttons[static_cast<size_t>(hot)].command_id : 0;
    if (command == fly_by_command_)
        return;
    fly_by_command_ = command;
    QString text;
    if (hot >= 0) {
        // An action's status prompt is the longer help; the tip stands in without one.
        const Extra& extra = extras_[static_cast<size_t>(hot)];
        text = extra.action && !extra.action->statusTip().isEmpty() ? extra.action->statusTip() : extra.tip;
    }
    emit fly_by_text(text);
}

void CMyToolBarCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    // The left button's state comes from buttons(), since a move event carries no button of its
    // own.
    if (model_.mouse_move(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0))
        look_changed();
}

void CMyToolBarCtrl::mousePressEvent(QMouseEvent* event)
{
    // Other buttons get the base handling and never press a tool button.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    QPoint p = event->position().toPoint();
    if (model_.mouse_press(p.x(), p.y()))
        look_changed();
}

void CMyToolBarCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    QPoint p = event->position().toPoint();
    bool changed = false;
    int command_id = model_.mouse_release(p.x(), p.y(), &changed);
    // The look is refreshed before send, since the command may delete this bar.
    if (changed)
        look_changed();
    if (command_id != 0)
        send(command_id);
}

void CMyToolBarCtrl::leaveEvent(QEvent* event)
{
    if (model_.mouse_leave())
        look_changed();
    QWidget::leaveEvent(event);
}

void CMyToolBarCtrl::send(int command_id)
{
    int i = model_.index_of(command_id);
    // The action is held by QPointer so a deleted action is skipped, and command() follows the
    // action's trigger.
    QPointer<QAction> action = i >= 0 ? extras_[static_cast<size_t>(i)].action : nullptr;
    // The command may close the window that holds the bar.
    QPointer<CMyToolBarCtrl> self(this);
    if (action)
        action->trigger();
    if (self)
        emit command(command_id);
}

void CMyToolBarCtrl::paintEvent(QPaintEvent*)
{
    try {
        GdiPainter dc(this);
        erase_background(dc);
        for (size_t i = 0; i < model_.buttons.size(); ++i) {
            PixelRect r = model_.item_rect(static_cast<int>(i));
            // Hidden items are skipped.
            if (r.empty())
                continue;
            QRect rect(r.left, r.top, r.width(), r.height());
            const ToolBarButton& b = model_.buttons[i];
            if (b.is_separator())
                draw_separator(dc, rect);
            else
                draw_button(dc, rect, b, model_.state(static_cast<int>(i)));
        }
    } catch (...) {
        dbg_log("exception in CMyToolBarCtrl::paintEvent.\n");
    }
}

void CMyToolBarCtrl::erase_background(GdiPainter& dc) { dc.fill_rect(rect(), skin_word_value(skin_word::tool_bar_background)); }

void CMyToolBarCtrl::draw_picture(GdiPainter& dc, const QRect& rect, const ToolBarButton& button, const ToolButtonLook& look)
{
    const QPixmap* picture = images_.picture(look.images, button.image_index);
    // When the look's list has no picture at this index, the normal one is drawn; with neither,
    // only the edges and any arrow show.
    if (!picture)
        picture = images_.picture(ToolImageList::normal, button.image_index);
    if (picture)
        dc.painter().drawPixmap(rect.left() + look.image_offset_px, rect.top() + look.image_offset_px, *picture);
    if (button.drop_down)
        draw_drop_down_arrow(dc, rect, look);
}

void CMyToolBarCtrl::draw_drop_down_arrow(GdiPainter& dc, const QRect& rect, const ToolButtonLook& look)
{
    // A small triangle pointing down, greyed with the picture.
    const COLORREF colour = look.images == ToolImageList::disabled ? 0x808080 : 0x000000;
    // With the default 10 px arrow area, the arrow's centre is 5 px in from the button's right
    // edge. Each of the three rows is one pixel narrower at both ends than the row above.
    const int cx = rect.right() - model_.metrics.drop_down_arrow_px / 2;
    const int cy = rect.top() + rect.height() / 2 + look.image_offset_px - 3;
    for (int row = 0; row < 3; ++row)
        dc.fill_rect(cx - 2 + row, cy + row, cx + 3 - row, cy + row + 1, colour);
}

void CMyToolBarCtrl::draw_button(GdiPainter& dc, const QRect& rect, const ToolBarButton& button, const ToolButtonState& state)
{
    // The plain control: edges from its own face, no fills.
    ToolButtonLook look = tool_button_look(state);
    ToolEdgeColours edges = tool_edge_colours(skin_word_value(skin_word::tool_bar_background));
    // A light_3d word puts the light edge at top-left; any other non-negative word swaps the
    // colours; a negative word draws no edge.
    if (look.top_left_word == skin_word::light_3d)
        dc.draw_3d_rect(rect, edges.light, edges.shadow);
    else if (look.top_left_word >= 0)
        dc.draw_3d_rect(rect, edges.shadow, edges.light);
    draw_picture(dc, rect, button, look);
}

void CMyToolBarCtrl::draw_separator(GdiPainter& dc, const QRect& rect)
{
    // An etched line down the middle, in the face's own shadow and light.
    ToolEdgeColours edges = tool_edge_colours(skin_word_value(skin_word::tool_bar_background));
    // For example, a default 8 px separator at x = 25 puts the shadow column at 25 + 4 - 1 = 28
    // and the light column at 29, both starting one row below the top.
    const int x = rect.left() + rect.width() / 2 - 1;
    const int bottom = rect.y() + rect.height() - 1;
    dc.fill_rect(x, rect.top() + 1, x + 1, bottom, edges.shadow);
    dc.fill_rect(x + 1, rect.top() + 1, x + 2, bottom, edges.light);
}

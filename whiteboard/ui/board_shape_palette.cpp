/*
 * Builds the drop-down shape palette, where each shape tool's button shows a picture drawn by that
 * shape's own renderer. The constructor makes one CMyToolBar per board_shape_rows() row and binds
 * its buttons to the frame's actions. It gives every bar the same image lists, so a button added
 * with tool index i shows picture i. drop_down_at re-reads the skin colours, sizes the palette,
 * keeps it on screen and shows it. Picking a button hides the palette before emitting chosen, and
 * every hide emits closed.
 */
#include "whiteboard/ui/board_shape_palette.h"

#include "platform/ui/gdi_painter.h"
#include "skin/skin_table.h"
#include "skin/ui/my_tool_bar.h"
#include "whiteboard/board_shape_tools.h"
#include "whiteboard/ui/shape_renderers.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int palette_bar_id = 0;
constexpr COLORREF disabled_grey = 0x808080;

// The two points that span the shape inside the picture: lines along the
// diagonal, the round ends short of the edges by their radius, the rest the
// whole picture less a pixel.
board_action icon_action(int code, QSize size, COLORREF colour)
{
    // The span keeps one pixel clear on each side: for 24 x 23 it runs from (1, 1) to (22, 21).
    const int l = 1;
    const int t = 1;
    const int r = size.width() - 2;
    const int b = size.height() - 2;
    int x1 = l, y1 = t, x2 = r, y2 = b;
    // Codes 20 to 31 swap the y ends so the span runs from bottom-left to top-right.
    if (code >= 20 && code <= 31) {
        y1 = b;
        y2 = t;
    } else if (code == 71 || code == 73) {
        // For 24 x 23 the radius is (21 - 1) / 2 = 10, so x2 is 12 and code 73 starts x1 at 11.
        const int radius = (b - t) / 2;
        x2 = r - radius;
        x1 = code == 73 ? l + radius : l;
    } else if (code == 72 || code == 74) {
        // The span is narrowed by a quarter of the width on each side. For width 24 that gives x
        // from 7 to 16 and a radius of 4.
        x1 = l + size.width() / 4;
        x2 = r - size.width() / 4;
        const int radius = (x2 - x1) / 2;
        y1 = t + radius;
        y2 = code == 74 ? b - radius : b;
    }
    board_action a;
    a.kind = code;
    // The fields are the two points, pen width 1, then the COLORREF split into its low, middle and
    // high bytes.
    a.data = { x1, y1, x2, y2, 1, static_cast<int32_t>(colour & 0xff), static_cast<int32_t>((colour >> 8) & 0xff),
               static_cast<int32_t>((colour >> 16) & 0xff), 0 };
    return a;
}

} // namespace

QImage board_shape_icon(int code, QSize size, COLORREF colour)
{
    // A transparent fill leaves only the pixels the renderer touches visible on the tool bar.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    GdiPainter dc(&image);
    draw_shape_action(dc, icon_action(code, size, colour));
    return image;
}

int append_shape_images(ToolBarImageLists& lists)
{
    // Existing pictures are kept, and the new ones follow them.
    const int first = static_cast<int>(lists.normal.size());
    for (const BoardShapeTool& t : board_shape_tools()) {
        // Normal and hot share one picture, and only the disabled list gets a grey redraw.
        const QPixmap picture = QPixmap::fromImage(board_shape_icon(t.code, lists.size));
        lists.normal.push_back(picture);
        lists.hot.push_back(picture);
        lists.disabled.push_back(QPixmap::fromImage(board_shape_icon(t.code, lists.size, disabled_grey)));
    }
    // Lists shorter than their normal one (a bar without hot pictures) stay in step.
    lists.hot.resize(lists.normal.size());
    lists.disabled.resize(lists.normal.size());
    return first;
}

// As a Qt::Popup, a click outside the frame hides it, which runs hideEvent like any other close.
CBoardShapePalette::CBoardShapePalette(ActionOf action_of, QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName("shape_palette");
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    const auto tools = board_shape_tools();
    for (const BoardShapeRow& row : board_shape_rows()) {
        auto* bar = new CMyToolBar(palette_bar_id, this);
        bar->setObjectName(QString("shape_palette_row_%1").arg(rows_.size()));
        ToolBarMetrics m = bar->model().metrics;
        // Each button is 7 pixels larger than the picture, so 31 x 30 for 24 x 23.
        m.button_width_px = picture_size.width() + 7;
        m.button_height_px = picture_size.height() + 7;
        bar->set_metrics(m);
        for (int i = row.first; i < row.first + row.count; ++i) {
            // A command without an action, or a palette built without action_of, gets no button,
            // but the other buttons keep their tool index.
            if (QAction* action = action_of ? action_of(tools[static_cast<size_t>(i)].command_id) : nullptr)
                bar->add_action(action, i);
        }
        bar->set_tool_tips(true);
        connect(bar, &CMyToolBarCtrl::command, this, [this](int command_id) {
            // hide() runs hideEvent at once, so closed is emitted before chosen.
            hide();
            emit chosen(command_id);
        });
        column->addWidget(bar, 0, Qt::AlignLeft);
        rows_.push_back(bar);
    }
    ToolBarImageLists lists;
    lists.size = picture_size;
    // The lists start empty, so the returned first index is 0 and picture indexes equal tool
    // indexes.
    append_shape_images(lists);
    for (CMyToolBar* bar : rows_)
        bar->set_image_lists(lists);
    take_skin_colours();
}

void CBoardShapePalette::take_skin_colours()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colorref_color(skin_word_value(skin_word::tool_bar_background)));
    // WindowText is the colour the plain box frame is drawn in.
    p.setColor(QPalette::WindowText, colorref_color(skin_word_value(skin_word::outline)));
    setPalette(p);
    // Without auto-fill the Window colour would not paint the background.
    setAutoFillBackground(true);
}

void CBoardShapePalette::drop_down_at(QPoint global_top_left)
{
    // The scheme may have changed since it was last shown.
    take_skin_colours();
    // The size must be current before the clamp below uses width() and height().
    adjustSize();
    QPoint at = global_top_left;
    // With no screen at the point, the palette opens exactly there.
    if (QScreen* screen = QGuiApplication::screenAt(global_top_left)) {
        const QRect area = screen->availableGeometry();
        // The std::max keeps the upper bound from falling below the lower one. An oversized
        // palette is pinned to the left edge. With an area of 0 to 1919 and width 200, x 1850
        // becomes 1720.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    raise();
}

void CBoardShapePalette::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

void CBoardShapePalette::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the list as a click beside it does, with the tool unchanged.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

CMyToolBar* CBoardShapePalette::row_of(int command_id) const
{
    // An empty rectangle means the command has no button on that bar, and the first bar that has
    // one wins.
    for (CMyToolBar* bar : rows_)
        if (!bar->button_rect(command_id).isEmpty())
            return bar;
    return nullptr;
}

QRect CBoardShapePalette::button_rect(int command_id) const
{
    CMyToolBar* bar = row_of(command_id);
    // Bar coordinates are shifted by the bar's position to give palette coordinates, and an
    // unknown command gives a null QRect.
    return bar ? bar->button_rect(command_id).translated(bar->pos()) : QRect();
}

#pragma once
// The shape palette: every shape of the drawing-tool bar as a picture that
// the shape's own renderer draws, so the button shows what a drag with it
// will leave on the page. The palette drops down under a tool-bar button
// (the frame's band, the full-screen bar); its buttons are the frame's
// actions, so they are enabled and checked as the commands are.

#include "skin/ui/my_tool_bar_ctrl.h"

#include <QFrame>
#include <QImage>

#include <functional>
#include <vector>

class CMyToolBar;
class QAction;

// Shape code drawn by its renderer on a transparent picture of size, in
// the pen colour of a 1-pixel pen.
QImage board_shape_icon(int code, QSize size, COLORREF colour = 0);
// The pictures of every shape of the palette, in board_shape_tools() order,
// appended to a bar's lists (normal, hot, disabled); returns the index of the first.
int append_shape_images(ToolBarImageLists& lists);

class CBoardShapePalette : public QFrame {
    Q_OBJECT
public:
    inline static constexpr QSize picture_size { 24, 23 };
    using ActionOf = std::function<QAction*(int command_id)>;

    // action_of gives the frame's action of a shape command.
    explicit CBoardShapePalette(ActionOf action_of, QWidget* parent = nullptr);

    // Drops down with its top-left at a screen point (kept on the screen).
    void drop_down_at(QPoint global_top_left);
    // The row and the button rectangle (in the palette) of a shape command.
    CMyToolBar* row_of(int command_id) const;
    QRect button_rect(int command_id) const;

signals:
    // After the command's action ran and the palette closed.
    void chosen(int command_id);
    // Whenever it closes, chosen or not.
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take_skin_colours();

    std::vector<CMyToolBar*> rows_;
};

/*
 * Lays out a tool bar's items left to right from its metrics and turns pointer events into looks
 * and commands. item_rect sums the widths of the visible items before an index, and hit_test and
 * width_px build on it. hot_ names the lit button, pressed_ the one a held press began on, and
 * pressed_inside_ whether the pointer is still on that button. Each mouse_* call updates these and
 * tells the owner whether to repaint.
 */
#include "skin/tool_bar_model.h"

int ToolBarModel::item_width(const ToolBarButton& b) const
{
    if (b.is_separator())
        return metrics.separator_width_px;
    // With the default metrics a plain button is 23 px wide and a drop-down button 33 px.
    return metrics.button_width_px + (b.drop_down ? metrics.drop_down_arrow_px : 0);
}

PixelRect ToolBarModel::item_rect(int index) const
{
    if (index < 0 || index >= static_cast<int>(buttons.size()) || buttons[static_cast<size_t>(index)].hidden)
        return PixelRect {};
    // Worked case with the default metrics and items [button, separator, drop-down]: index 2
    // starts at 2 + 23 + 8 = 33, spans columns 33 to 66 and rows 2 to 24.
    int x = metrics.left_px;
    for (int i = 0; i < index; ++i) {
        const ToolBarButton& b = buttons[static_cast<size_t>(i)];
        if (!b.hidden)
            x += item_width(b);
    }
    const int w = item_width(buttons[static_cast<size_t>(index)]);
    return PixelRect { x, metrics.top_px, x + w, metrics.top_px + metrics.button_height_px };
}

int ToolBarModel::hit_test(int x, int y) const
{
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        const ToolBarButton& b = buttons[static_cast<size_t>(i)];
        if (!b.hidden && !b.is_separator() && item_rect(i).contains(x, y))
            return i;
    }
    return -1;
}

int ToolBarModel::index_of(int command_id) const
{
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        if (command_id != 0 && buttons[static_cast<size_t>(i)].command_id == command_id)
            return i;
    return -1;
}

int ToolBarModel::width_px() const
{
    int right = metrics.left_px;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        PixelRect r = item_rect(i);
        // Hidden items give an empty rectangle and are skipped; in the worked case at item_rect
        // the width is 66 + 2 = 68.
        if (!r.empty())
            right = r.right;
    }
    return right + metrics.right_px;
}

int ToolBarModel::height_px() const { return metrics.top_px + metrics.button_height_px + metrics.bottom_px; }

bool ToolBarModel::usable(int index) const
{
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return false;
    const ToolBarButton& b = buttons[static_cast<size_t>(index)];
    return b.enabled && !b.hidden && !b.is_separator();
}

bool ToolBarModel::set_hot(int index)
{
    if (!usable(index))
        index = -1;
    if (hot_ == index)
        return false;
    hot_ = index;
    return true;
}

bool ToolBarModel::mouse_move(int x, int y, bool left_down)
{
    int under = hit_test(x, y);
    if (pressed_ >= 0 && left_down) {
        // While a button is held only that button reacts.
        bool inside = under == pressed_;
        // Dragging off the held button turns pressed_inside_ false and unlights it, and dragging
        // back restores both, so the button draws pressed only while the pointer is on it.
        bool changed = inside != pressed_inside_;
        pressed_inside_ = inside;
        changed |= set_hot(inside ? pressed_ : -1);
        return changed;
    }
    if (pressed_ >= 0) {
        // The release happened where we could not see it.
        pressed_ = -1;
        pressed_inside_ = false;
        set_hot(under);
        return true;
    }
    return set_hot(under);
}

bool ToolBarModel::mouse_press(int x, int y)
{
    int under = hit_test(x, y);
    if (!usable(under))
        return false;
    pressed_ = under;
    pressed_inside_ = true;
    set_hot(under);
    return true;
}

int ToolBarModel::mouse_release(int x, int y, bool* changed)
{
    bool look_changed = false;
    int command = 0;
    if (pressed_ >= 0) {
        look_changed = true;
        // A command needs the release over the very button pressed, and that button still usable;
        // a release elsewhere only clears the press.
        if (hit_test(x, y) == pressed_ && usable(pressed_)) {
            ToolBarButton& b = buttons[static_cast<size_t>(pressed_)];
            // The flip comes before the command is returned, so whoever handles the command
            // already sees the new checked state.
            if (b.check_style)
                b.checked = !b.checked;
            command = b.command_id;
        }
        pressed_ = -1;
        pressed_inside_ = false;
    }
    look_changed |= set_hot(hit_test(x, y));
    if (changed)
        *changed = look_changed;
    return command;
}

bool ToolBarModel::mouse_leave()
{
    // A held button stays held: the release may still come back over it.
    if (pressed_ >= 0) {
        bool changed = pressed_inside_;
        pressed_inside_ = false;
        return set_hot(-1) || changed;
    }
    return set_hot(-1);
}

void ToolBarModel::forget(int index)
{
    if (hot_ == index)
        hot_ = -1;
    // Clearing pressed_ means a later release over that spot returns no command.
    if (pressed_ == index) {
        pressed_ = -1;
        pressed_inside_ = false;
    }
}

bool ToolBarModel::set_enabled(int command_id, bool enabled)
{
    int i = index_of(command_id);
    if (i < 0 || buttons[static_cast<size_t>(i)].enabled == enabled)
        return false;
    buttons[static_cast<size_t>(i)].enabled = enabled;
    if (!enabled)
        forget(i);
    return true;
}

bool ToolBarModel::set_checked(int command_id, bool checked)
{
    int i = index_of(command_id);
    if (i < 0 || buttons[static_cast<size_t>(i)].checked == checked)
        return false;
    buttons[static_cast<size_t>(i)].checked = checked;
    return true;
}

bool ToolBarModel::set_hidden(int command_id, bool hidden)
{
    int i = index_of(command_id);
    if (i < 0 || buttons[static_cast<size_t>(i)].hidden == hidden)
        return false;
    buttons[static_cast<size_t>(i)].hidden = hidden;
    if (hidden)
        forget(i);
    return true;
}

ToolButtonState ToolBarModel::state(int index) const
{
    ToolButtonState s;
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return s;
    const ToolBarButton& b = buttons[static_cast<size_t>(index)];
    s.disabled = !b.enabled;
    s.checked = b.checked;
    s.hot = index == hot_;
    // selected is the pressed look: the press began on this button and the pointer is still on it.
    s.selected = index == pressed_ && pressed_inside_;
    return s;
}

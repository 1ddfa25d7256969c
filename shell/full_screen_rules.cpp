/*
 * Pure layout arithmetic for the full-screen window: the scroll range and copy origin of each
 * view, the grid of attendee pictures, the cursor of a board tool, and the tool bar's fixed button
 * table with a model of its pressed and highlighted buttons. A zoomed board is twice the canvas
 * each way, so its copy origin is half its scroll. The model indexes both its pressed flags and
 * its geometry by table position, so the table's order is the bar's left-to-right order.
 */
#include "shell/full_screen_rules.h"

#include "core/global_state.h"
#include "shell/float_bar.h"
#include "shell/frame_commands.h"
#include "whiteboard/board_geometry.h"
#include "whiteboard/board_gestures.h"
#include "whiteboard/board_shape_tools.h"

#include <algorithm>

namespace {

constexpr int zoomed_board_width = 3200;
constexpr int zoomed_board_height = 2000;

} // namespace

// Example: unzoomed, client 1280 x 800, view (500, -4) gives max (320, 200), position (320, 0),
// line steps (16, 10) and page steps (106, 66). Because of the max(0, …), the upper bound is never
// below 0, as std::clamp requires.
FullScreenScroll full_screen_board_scroll(bool zoomed, int client_width, int client_height, int view_x, int view_y)
{
    const int board_width = zoomed ? zoomed_board_width : full_screen_canvas_width;
    const int board_height = zoomed ? zoomed_board_height : full_screen_canvas_height;
    FullScreenScroll s;
    // A screen wider or taller than the board has nothing to scroll on that axis.
    s.max_x = std::max(0, board_width - client_width);
    s.max_y = std::max(0, board_height - client_height);
    s.x = std::clamp(view_x, 0, s.max_x);
    s.y = std::clamp(view_y, 0, s.max_y);
    s.line_x = s.max_x / 20;
    s.line_y = s.max_y / 20;
    s.page_x = s.max_x / 3;
    s.page_y = s.max_y / 3;
    return s;
}

FullScreenScroll full_screen_other_scroll() { return FullScreenScroll {}; }

// Scroll (320, 200) on a zoomed board copies from (160, 100) and stretches. Views other than board
// and share also halve the scroll but never stretch.
FullScreenCopy full_screen_copy_origin(int view, bool zoomed_board, int scroll_x, int scroll_y)
{
    switch (view) {
    case upper_view_board:
        if (zoomed_board)
            return { scroll_x / 2, scroll_y / 2, true };
        return { scroll_x, scroll_y, false };
    case upper_view_share: return { scroll_x, scroll_y, false };
    default: return { scroll_x / 2, scroll_y / 2, false };
    }
}

// Each picture sits right of the last at its own width, and after every third the row wraps.
// Widths 100, 120, 80, 90 with heights 60, 70, 50, 40 give (10,10), (120,10), (250,10), then
// (10,90), since the first row's tallest is 70. Empty input gives no places.
std::vector<PicturePlace> full_screen_people_places(const std::vector<PictureSize>& sizes)
{
    std::vector<PicturePlace> places;
    places.reserve(sizes.size());
    int x = full_screen_picture_gap;
    int y = full_screen_picture_gap;
    int tallest = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        places.push_back({ x, y });
        x += sizes[i].width + full_screen_picture_gap;
        tallest = std::max(tallest, sizes[i].height);
        if ((i + 1) % full_screen_pictures_a_row == 0) {
            x = full_screen_picture_gap;
            y += tallest + full_screen_picture_gap;
            tallest = 0;
        }
    }
    return places;
}

// The codes from the line up to the filled round rect, and every board shape code, share the
// drawing cursor. Any other tool gets 0.
int full_screen_cursor(int tool)
{
    if (tool == tool_text)
        return cursor_text;
    if ((tool >= tool_line && tool <= tool_filled_round_rect) || board_is_shape_code(tool))
        return cursor_drawing;
    return 0;
}

bool full_screen_draws(int view) { return view == upper_view_board || view == upper_view_share; }

bool full_screen_steers(int view) { return view == upper_view_share; }

const std::array<FullScreenToolButton, full_screen_tool_button_count>& full_screen_tool_buttons()
{
    constexpr int tools = full_screen_tool_group_tools;
    constexpr int commands = full_screen_tool_group_commands;
    // Built once on first use. Each entry's array position is its place on the bar, so close and
    // show-scroll sit leftmost.
    static const std::array<FullScreenToolButton, full_screen_tool_button_count> buttons = { {
        { 1, 0, full_screen_close_command, commands },
        { 1, 1, full_screen_show_scroll_command, commands },
        { 0, 0, cmd::tool_pointer, tools },
        { 0, 1, cmd::tool_eraser, tools },
        { 0, 2, cmd::eraser_width, commands },
        { 0, 3, cmd::pen_colour, commands },
        { 0, 4, cmd::tool_pen, tools },
        { 0, 5, cmd::pen_width, commands },
        { 0, 6, cmd::tool_text, tools },
        { 0, 7, cmd::board_font, commands },
        { 0, 8, cmd::tool_line, tools },
        { 0, 9, cmd::tool_void_rect, tools },
        { 0, 10, cmd::tool_solid_rect, tools },
        { 0, 11, cmd::tool_void_circle, tools },
        { 0, 12, cmd::tool_solid_circle, tools },
        { 0, 13, cmd::tool_void_round_rect, tools },
        { 0, 14, cmd::tool_solid_round_rect, tools },
        // The shapes drop down from one button, pressed while one of them is in use.
        { 0, 15, board_shape_palette_id, tools },
        { 0, 23, cmd::board_undo, commands },
        { 0, 24, cmd::board_redo, commands },
        { 0, 25, cmd::board_reload, commands },
        { 0, 27, cmd::board_clear, commands },
    } };
    return buttons;
}

int FullScreenToolbarModel::unfolded_width()
{
    return float_bar::content_left + full_screen_tool_button_count * button_width + 5;
}

int FullScreenToolbarModel::button_left(int index) { return float_bar::content_left + index * button_width; }

// Edges are excluded: an x equal to button_left(1) lies on the border of buttons 0 and 1 and finds
// none.
int FullScreenToolbarModel::button_at(int x)
{
    for (int i = 0; i < full_screen_tool_button_count; ++i)
        if (x > button_left(i) && x < button_left(i) + button_width)
            return i;
    return -1;
}

// Only the pressed button's group changes. Pressing a command button releases the other command
// buttons but leaves the tool in use pressed.
int FullScreenToolbarModel::press(int x)
{
    const int index = button_at(x);
    if (index < 0)
        return 0;
    const auto& buttons = full_screen_tool_buttons();
    const int group = buttons[static_cast<size_t>(index)].group;
    for (int i = 0; i < full_screen_tool_button_count; ++i)
        if (buttons[static_cast<size_t>(i)].group == group)
            pressed_[static_cast<size_t>(i)] = i == index;
    return buttons[static_cast<size_t>(index)].command;
}

bool FullScreenToolbarModel::pressed(int index) const
{
    return index >= 0 && index < full_screen_tool_button_count && pressed_[static_cast<size_t>(index)];
}

// Only the tools group is touched. A shape command lights the palette button, and a command
// matching no tool button leaves every tool button released.
void FullScreenToolbarModel::show_tool_command(int command)
{
    const auto& buttons = full_screen_tool_buttons();
    auto in_tools = [](const FullScreenToolButton& b) { return b.group == full_screen_tool_group_tools; };
    if (board_shape_tool_by_command(command))
        command = board_shape_palette_id;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (in_tools(buttons[i]))
            pressed_[i] = buttons[i].command == command;
}

// Stores the button under x (-1 off the bar) and hands back the previous one.
int FullScreenToolbarModel::highlight_at(int x)
{
    const int before = highlighted_;
    highlighted_ = button_at(x);
    return before;
}

/*
 * A fixed table ties each palette command to the page's tool code and its display name, and a
 * second table cuts that table into palette rows. The lookups scan the table linearly by command
 * or by code. They return a pointer into the static table, which stays valid for the program's
 * life.
 */
#include "whiteboard/board_shape_tools.h"

#include <algorithm>
#include <array>

namespace {

// Rows: the lines with open ends and with solid ends, the triangles, the
// four-sided figures, the round-ended figures and the polygons.
constexpr std::array<BoardShapeTool, 32> shape_tools = { {
    { 32861, 20, "Arrow" },
    { 32862, 21, "Double arrow" },
    { 32863, 22, "Arrow from a circle" },
    { 32864, 23, "Arrow from a diamond" },
    { 32848, 24, "Line between circles" },
    { 32849, 25, "Line between diamonds" },
    { 32850, 26, "Solid arrow" },
    { 32851, 27, "Solid double arrow" },
    { 32875, 28, "Solid arrow from a solid circle" },
    { 32876, 29, "Solid arrow from a solid diamond" },
    { 32879, 30, "Line between solid circles" },
    { 32880, 31, "Line between solid diamonds" },
    { 32836, 40, "Triangle pointing down" },
    { 32840, 41, "Triangle pointing up" },
    { 32852, 42, "Triangle pointing left" },
    { 32853, 43, "Triangle pointing right" },
    { 32854, 44, "Right triangle, right angle bottom left" },
    { 32855, 45, "Right triangle, right angle top right" },
    { 32869, 46, "Right triangle, right angle top left" },
    { 32870, 47, "Right triangle, right angle bottom right" },
    { 32843, 50, "Diamond" },
    { 32844, 60, "Trapezoid, short side on top" },
    { 32845, 61, "Trapezoid, short side at the bottom" },
    { 32871, 62, "Trapezoid, short side on the left" },
    { 32872, 63, "Trapezoid, short side on the right" },
    { 32865, 70, "Parallelogram" },
    { 32857, 71, "Round end across" },
    { 32858, 72, "Round end upright" },
    { 32859, 73, "Round ends across" },
    { 32860, 74, "Round ends upright" },
    { 32882, 80, "Hexagon" },
    // 32881 comes after 32882: the octagon is the last of the bar.
    { 32881, 81, "Octagon" },
} };

// Each row is a start index and a length into shape_tools. The lengths sum to 32, so every entry
// appears exactly once. The last row holds the four round-ended figures and both polygons, so 5
// rows serve the six groups.
constexpr std::array<BoardShapeRow, 5> shape_rows = { { { 0, 6 }, { 6, 6 }, { 12, 8 }, { 20, 6 }, { 26, 6 } } };

} // namespace

std::span<const BoardShapeTool> board_shape_tools() { return shape_tools; }

const BoardShapeTool* board_shape_tool_by_command(int command_id)
{
    // Linear search where the first match wins; a command id that belongs to none of the 32
    // entries gives nullptr.
    auto it = std::find_if(shape_tools.begin(), shape_tools.end(),
                           [command_id](const BoardShapeTool& t) { return t.command_id == command_id; });
    return it == shape_tools.end() ? nullptr : &*it;
}

const BoardShapeTool* board_shape_tool_by_code(int code)
{
    // Codes run from 20 to 81 with gaps; 20, the arrow, is also board_shape_first_code.
    auto it = std::find_if(shape_tools.begin(), shape_tools.end(), [code](const BoardShapeTool& t) { return t.code == code; });
    return it == shape_tools.end() ? nullptr : &*it;
}

std::span<const BoardShapeRow> board_shape_rows() { return shape_rows; }

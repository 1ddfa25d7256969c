#pragma once
// The shape palette's commands: which command chooses which shape code,
// the name each shows, and how the palette lays them out. The frame makes
// one command of each; its menu, its tool bar's drop-down and the
// full-screen bar all offer the same ones.

#include <span>

struct BoardShapeTool {
    int command_id = 0;
    int code = 0;            // the page's tool code, and the kind of the shape it sends
    const char* text = "";   // menu text and tool tip
};

// Every shape of the palette, in palette order (row by row).
std::span<const BoardShapeTool> board_shape_tools();
// nullptr when the command or code is no shape's.
const BoardShapeTool* board_shape_tool_by_command(int command_id);
const BoardShapeTool* board_shape_tool_by_code(int code);

// The palette's rows: each a run of board_shape_tools() by its first index and length.
struct BoardShapeRow {
    int first = 0;
    int count = 0;
};
std::span<const BoardShapeRow> board_shape_rows();

// The drop-down button that opens the palette: no command of the frame, the
// palette's items are the commands.
inline constexpr int board_shape_palette_id = 32000;
// The shape the drop-down button shows before one was chosen: the arrow.
inline constexpr int board_shape_first_code = 20;

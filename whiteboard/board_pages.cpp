/*
 * Works out what the page selector may do and carries out a page change. board_page_choice clamps
 * the shared count and current page into range, and board_go_to_page checks a target against them.
 * The previous, next and new-page calls each take a fresh choice and return -1 when that direction
 * is closed.
 */
#include "whiteboard/board_pages.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"

#include <algorithm>

BoardPageChoice board_page_choice()
{
    BoardPageChoice c;
    // Clamped so a count of 0 still reads as one page, and a stray current page cannot index past
    // the model's pages.
    c.count = std::clamp(g_board_count.load(), 1, board_count);
    c.page = std::clamp(g_current_board.load(), 0, board_count - 1);
    c.can_previous = c.page > 0;
    c.can_next = c.page + 1 < c.count;
    c.can_add = c.count < board_count;
    return c;
}

int board_go_to_page(int page)
{
    const int count = std::clamp(g_board_count.load(), 1, board_count);
    // Valid targets are the pages in use plus the first unused one. With 3 in use, 3 adds a fourth
    // page and 4 is refused; with all ten in use, 10 is refused.
    if (page < 0 || page > count || page >= board_count) {
        dbg_log("board_go_to_page: page %d outside 0-%d, ignored\n", page, std::min(count, board_count - 1));
        return -1;
    }
    if (page == count)
        g_board_count = count + 1;
    // The old page's view position is saved before select_board switches. Choosing the current
    // page skips this, but it still repaints and sends.
    if (page != g_current_board.load()) {
        if (board_window_hooks().keep_view_position)
            board_window_hooks().keep_view_position(g_current_board.load());
        select_board(page);
    }
    board_invalidate_windows(page);
    // Both record the change; they reach the room only from the presenter with board sync.
    const board_record& r = g_board[static_cast<size_t>(page)];
    send_board_number();
    send_board_select(r.scroll_x, r.scroll_y);
    return 0;
}

int board_page_previous()
{
    const BoardPageChoice c = board_page_choice();
    return c.can_previous ? board_go_to_page(c.page - 1) : -1;
}

int board_page_next()
{
    const BoardPageChoice c = board_page_choice();
    return c.can_next ? board_go_to_page(c.page + 1) : -1;
}

int board_page_new()
{
    const BoardPageChoice c = board_page_choice();
    return c.can_add ? board_go_to_page(c.count) : -1;
}

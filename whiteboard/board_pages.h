#pragma once
// The whiteboard view's page selector without the window: which pages the
// previous, next and "New Page" buttons reach, and the change of the current
// page. A change is the user's own; for the presenter with board sync on it
// also goes to the room as 410 and 411, and everyone follows.

struct BoardPageChoice {
    int page = 0;           // the current page, 0-based
    int count = 1;          // pages in use
    bool can_previous = false;
    bool can_next = false;
    bool can_add = false;   // fewer than ten pages in use
};

BoardPageChoice board_page_choice();

// Makes page current: one in use, or the first new one (the count then
// rises by one). 0, or -1 when page is neither.
int board_go_to_page(int page);
int board_page_previous();
int board_page_next();
int board_page_new();

/*
 * Keeps, for every tile of the application and desktop grids, the version the server announces and
 * the one unpacked here, and turns the server's announcements into requests for whichever tile
 * lags furthest. Geometry messages store the sharer's rectangle or screen size, note the share as
 * running in the current room, repaint the view and, the first time in the run, ask for every
 * tile. Notices and counter lists raise per-tile notice counts, which the viewer tick, the bursts
 * and the notices themselves drain through request_stalest_tile. The handlers run from the main
 * connection's dispatch and a burst runs on a worker thread beside them, so the tile fields and
 * flags they share are atomics; clear_share_viewer, chained into the global state's clearing step,
 * resets them.
 */
#include "sharing/share_viewer.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/window_messages.h"
#include "core/wire_head.h"
#include "platform/sys/clock.h"
#include "platform/sys/threads.h"
#include "sharing/share_recording.h"
#include "sharing/sharing_messages.h"
#include "sharing/tile_transfer.h"
#include "sharing/whole_picture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Indexed [row][column] only through view_tile_of, which checks no range: callers pass rows and
// columns from split_tile_number or from loops bounded by grid_size.
std::array<std::array<viewer_tile, app_grid_size>, app_grid_size> g_app_view_tiles;
std::array<std::array<viewer_tile, desk_grid_size>, desk_grid_size> g_desk_view_tiles;

// All 0 until a geometry message arrives; while a width or height divides to 0, view_tile_rect
// draws nothing and the unpack limits use the four-digit maximum.
AtomicInt g_view_share_left { 0 }, g_view_share_top { 0 }, g_view_share_width { 0 }, g_view_share_height { 0 };
AtomicInt g_view_desk_width { 0 }, g_view_desk_height { 0 };
// Set by each geometry message and cleared by viewer_tick when it acts, so the tick sends alive
// messages and requests only while geometry keeps arriving.
AtomicInt g_viewing_app { 0 }, g_viewing_desk { 0 };
AtomicInt g_viewer_tick { 0 };
// -1 means no share of that kind is known; set by share_seen, set back to -1 by
// share_viewer_share_ended and clear_share_viewer.
AtomicInt g_app_share_room { -1 }, g_desk_share_room { -1 };

namespace {

// Only the first 27 and the first 26 of the program's run ask for every tile at once.
std::atomic<bool> g_first_rect_seen { false };
std::atomic<bool> g_first_desk_size_seen { false };
// A share is brought forward in a viewer's main window once, at its first geometry: a viewer
// who then turns to another view is left there. A new share or the end of this one asks again.
std::atomic<bool> g_share_brought_forward { false };

void bring_share_forward()
{
    // The && short-circuits, so a sharing instance neither posts nor sets the flag; exchange tests
    // and sets in one step, so of two messages arriving together only one posts.
    if (!this_instance_shares() && !g_share_brought_forward.exchange(true))
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_UPPER_VIEW, static_cast<uintptr_t>(upper_view_share));
}
// One flag per grid: while a burst for a grid runs, a second Reload starts no second thread; burst
// clears the flag at its end.
std::atomic<bool> g_app_burst_running { false };
std::atomic<bool> g_desk_burst_running { false };

// Value the geometry handlers put in g_current_board.
constexpr int board_annotation = 9;

// A size on the wire has four digits.
constexpr int announced_size_limit = 9999;
// The file head, the largest information header and a whole colour table.
constexpr long long bmp_header_allowance = 14 + 124 + 256 * 4;
// Markers, tables and a few segments of other writers.
constexpr long long jpeg_header_allowance = 64 * 1024;

// Anything not in 1..9999 becomes 9999: before any geometry (size 0) a cell is sized from a
// 9999-pixel side, while 1280 stays 1280.
int announced_or_largest(int size) { return size > 0 && size <= announced_size_limit ? size : announced_size_limit; }
// Rounds up to a multiple of 16: 100 gives 112, 112 stays 112.
long long whole_blocks(long long pixels) { return (pixels + 15) / 16 * 16; }

AtomicInt& share_room_of(ShareGrid grid) { return grid == ShareGrid::app ? g_app_share_room : g_desk_share_room; }

// The server speaks of a share of this kind in the room this client is in.
void share_seen(ShareGrid grid)
{
    int room = g_room_number.load();
    // A negative room number is stored as -1, which share_runs_here never matches.
    share_room_of(grid) = room >= 0 ? room : -1;
}

// A field of four characters at offset at: digits, blanks, a sign.
bool read_field4(const char* body, int len, int at, int& value)
{
    // The four characters are copied so strtol cannot read past the field when the body goes on;
    // strtol skips leading blanks and takes a sign, so " -12" gives -12 and "12ab" gives 12, while
    // a field with no digits fails.
    if (!body || len < at + 4)
        return false;
    std::string text(body + at, 4);
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_version_pair(const char* body, int len, int& version, int& size)
{
    // The copy is bounded by len, and "%4d:%8d" reads at most 4 and 8 digits: "0003:00012345",
    // exactly 13 characters, gives version 3 and size 12345.
    std::string text(body ? body : "", static_cast<size_t>(len > 0 ? len : 0));
    return std::sscanf(text.c_str(), "%4d:%8d", &version, &size) == 2;
}

void notice_from_server(ShareGrid grid, const char* body, int len, int field2)
{
    int row = 0, column = 0;
    // A tile number outside the grid drops the notice unseen.
    if (!split_tile_number(grid, field2, row, column))
        return;
    // While tiles arrive by multicast the server's copies are not followed.
    if (g_multicast_countdown.load() >= 1) {
        // Each notice of either grid uses up one count and is dropped: a countdown of 3 swallows
        // the next three notices.
        --g_multicast_countdown;
        return;
    }
    viewer_tile& tile = view_tile_of(grid, row, column);
    // The count rises even when the body does not parse; the versions change only when it does.
    ++tile.notices;
    int version = 0, size = 0;
    if (len > 0 && parse_version_pair(body, len, version, size)) {
        tile.server_version = version;
        tile.server_size = size;
    }
    // Two requests per notice: request_stalest_tile zeroes the chosen tile's notices before
    // sending, so the second goes to another tile, or sends nothing when no other noticed tile is
    // ahead.
    request_stalest_tile(grid);
    request_stalest_tile(grid);
}

void counter_from_server(ShareGrid grid, const char* body, int len)
{
    share_seen(grid);
    // One record of 13 characters per tile, in row order; with len capped at 1023 at most 78
    // records are read, and the loop also stops at n*n or the last whole record, so 330 bytes on a
    // 5 by 5 grid give 25 records.
    constexpr int record = 13;
    int n = grid_size(grid);
    len = std::min(len, 1023);
    for (int i = 0; i < n * n && (i + 1) * record <= len; ++i) {
        int version = 0, size = 0;
        // An unreadable record leaves its tile as it was.
        if (!parse_version_pair(body + i * record, record, version, size))
            continue;
        viewer_tile& tile = view_tile_of(grid, i / n, i % n);
        tile.server_version = version;
        tile.server_size = size;
        // The sharer sends again what the server lacks.
        share_tile& mine = tile_of(grid, i / n, i % n);
        if (version != mine.version.load() && this_instance_shares())
            ++mine.pending;
        // The tile is noticed only when the server's pair differs from the local one, so a counter
        // list causes no requests for tiles already up to date.
        if (version != tile.local_version.load() || size != tile.local_size.load())
            ++tile.notices;
    }
}

void reset_grid(ShareGrid grid)
{
    // With every local version back at 0, any version announced later counts as ahead; with
    // notices at 0, nothing is asked for until a new announcement.
    int n = grid_size(grid);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            viewer_tile& tile = view_tile_of(grid, r, c);
            tile.server_version = 0;
            tile.server_size = 0;
            tile.local_version = 0;
            tile.local_size = 0;
            tile.notices = 0;
        }
}

void burst(ShareGrid grid)
{
    std::atomic<bool>& running = grid == ShareGrid::app ? g_app_burst_running : g_desk_burst_running;
    int n = grid_size(grid);
    // n*n requests 50 ms apart; each zeroes its tile's notices, so steps that find no noticed tile
    // ahead send nothing.
    for (int i = 0; i < n * n; ++i) {
        request_stalest_tile(grid);
        platform::sleep_ms(request_burst_step_ms);
    }
    running = false;
}

} // namespace

viewer_tile& view_tile_of(ShareGrid grid, int row, int column)
{
    return grid == ShareGrid::app ? g_app_view_tiles[static_cast<size_t>(row)][static_cast<size_t>(column)]
                                  : g_desk_view_tiles[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool this_instance_shares() { return g_sharing_app.load() != 0 || g_sharing_desktop.load() != 0; }

bool this_instance_shares(ShareGrid grid) { return (grid == ShareGrid::app ? g_sharing_app : g_sharing_desktop).load() != 0; }

bool share_runs_here(ShareGrid grid)
{
    // The room >= 0 test keeps "no share" (-1) from matching a room number of -1.
    int room = share_room_of(grid).load();
    return room >= 0 && room == g_room_number.load();
}

long long tile_unpack_limit(ShareGrid grid)
{
    // Example for the application grid with a 1000 by 800 window on a grid of 5: cells of 200 by
    // 160, so 1162 + 200 * 160 * 4 = 129162 bytes.
    const int n = grid_size(grid);
    if (grid == ShareGrid::app) {
        long long width = announced_or_largest(g_view_share_width.load()) / n;
        long long height = announced_or_largest(g_view_share_height.load()) / n;
        return bmp_header_allowance + width * height * 4;
    }
    long long width = announced_or_largest(g_view_desk_width.load()) / n;
    // Example for the desktop with 1920 by 1080 on a grid of 6: 320 by 180, rounded to 320 by 192,
    // so 65536 + 320 * 192 * 6 = 434176 bytes.
    long long height = announced_or_largest(g_view_desk_height.load()) / n;
    // A JPEG at its worst: six bytes a pixel over whole blocks of 16.
    return jpeg_header_allowance + whole_blocks(width) * whole_blocks(height) * 6;
}

long long tile_packed_limit(ShareGrid grid)
{
    // gzip's stored blocks add 5 bytes to every 64 KB; its head may carry a name.
    long long plain = tile_unpack_limit(grid);
    // A thousandth is more than gzip's 5 bytes per 64 KB: 129162 gives 129162 + 129 + 4096 =
    // 133387.
    return plain + plain / 1000 + 4096;
}

bool split_tile_number(ShareGrid grid, int field2, int& row, int& column)
{
    if (field2 < 0)
        return false;
    // 515 gives row 2, column 3; the column is always below 256, and a row or column outside the
    // grid returns false.
    row = field2 / 256;
    column = field2 % 256;
    return row < grid_size(grid) && column < grid_size(grid);
}

int send_tile_request(ShareGrid grid, int row, int column)
{
    // A head with no body, the tile number in its second field; both grids go on the application
    // connection, and 0 comes back only when the whole head was sent.
    int number = grid == ShareGrid::app ? MSG_SHARE_APP_TILE_REQUEST : MSG_SHARE_DESK_TILE_REQUEST;
    std::string head = format_wire_head(WireHead { 0, tile_number(row, column), number, 0 });
    int length = static_cast<int>(head.size());
    return g_share_app_sock.my_send_fixed_len(head.data(), length) == length ? 0 : -1;
}

bool request_stalest_tile(ShareGrid grid)
{
    int n = grid_size(grid);
    int best_row = -1, best_column = -1, best = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            viewer_tile& tile = view_tile_of(grid, r, c);
            if (tile.notices.load() <= 0)
                continue;
            int ahead = tile.server_version.load() - tile.local_version.load();
            // The strict > keeps the first tile in row order on ties (ahead 2, 5, 5 picks the
            // second); the first noticed tile is taken even when not ahead, and then the check
            // below sends nothing and leaves its notices.
            if (best_row < 0 || ahead > best) {
                best_row = r;
                best_column = c;
                best = ahead;
            }
        }
    if (best_row < 0 || best <= 0)
        return false;
    // Notices are zeroed before the send, so a send that fails is not retried until the tile is
    // noticed again.
    view_tile_of(grid, best_row, best_column).notices = 0;
    send_tile_request(grid, best_row, best_column);
    return true;
}

void touch_all_tiles(ShareGrid grid)
{
    int n = grid_size(grid);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            ++view_tile_of(grid, r, c).notices;
}

void viewer_tick()
{
    // Every call counts; tick 15 both sends the alive message (every fifth) and asks for two tiles
    // (every third).
    int tick = ++g_viewer_tick;
    // A sharing instance never asks for tiles or says it is alive, and the flag stays set for when
    // it stops sharing.
    if (g_viewing_app.load() && !this_instance_shares()) {
        g_viewing_app = 0;
        if (tick % 5 == 0)
            send_app_viewer_alive();
        if (tick % 3 == 0) {
            request_stalest_tile(ShareGrid::app);
            request_stalest_tile(ShareGrid::app);
        }
    }
    if (g_viewing_desk.load() && !this_instance_shares()) {
        g_viewing_desk = 0;
        if (tick % 5 == 0)
            send_desk_viewer_alive();
        if (tick % 3 == 0) {
            request_stalest_tile(ShareGrid::desk);
            request_stalest_tile(ShareGrid::desk);
        }
    }
}

void start_request_burst(ShareGrid grid)
{
    std::atomic<bool>& running = grid == ShareGrid::app ? g_app_burst_running : g_desk_burst_running;
    // The touch comes before the running check, so a Reload during a running burst still has its
    // tiles requested by that burst or by the tick.
    touch_all_tiles(grid);
    if (running.exchange(true))
        return;
    // If the thread cannot start, the flag is cleared so a later Reload can try again; the touches
    // stay for the tick.
    if (!platform::start_thread("tile_burst", [grid] { burst(grid); }))
        running = false;
}

bool view_tile_rect(ShareGrid grid, int row, int column, TileRect& rect)
{
    if (grid == ShareGrid::app) {
        // Integer division drops the remainder: a width of 1003 on a grid of 5 gives cells of 200,
        // leaving the last 3 pixels undrawn; application tiles are offset by the window's left and
        // top, desktop tiles start at 0.
        int w = g_view_share_width.load() / app_grid_size, h = g_view_share_height.load() / app_grid_size;
        if (w <= 0 || h <= 0)
            return false;
        rect.left = g_view_share_left.load() + column * w;
        rect.top = g_view_share_top.load() + row * h;
        rect.right = rect.left + w;
        rect.bottom = rect.top + h;
        return true;
    }
    int w = g_view_desk_width.load() / desk_grid_size, h = g_view_desk_height.load() / desk_grid_size;
    if (w <= 0 || h <= 0)
        return false;
    rect = { column * w, row * h, (column + 1) * w, (row + 1) * h };
    return true;
}

void clear_share_viewer()
{
    reset_grid(ShareGrid::app);
    reset_grid(ShareGrid::desk);
    // The first-geometry flags and the burst flags are not cleared here.
    g_view_share_left = g_view_share_top = g_view_share_width = g_view_share_height = 0;
    g_view_desk_width = g_view_desk_height = 0;
    g_viewing_app = g_viewing_desk = 0;
    g_viewer_tick = 0;
    g_multicast_countdown = 0;
    g_share_brought_forward = false;
    g_app_share_room = g_desk_share_room = -1;
}

void share_viewer_share_ended(ShareGrid grid)
{
    share_room_of(grid) = -1;
    g_share_brought_forward = false;
}

bool store_view_share_rect(int left, int top, int width, int height)
{
    // exchange stores the new value and returns the old one in one step; each old value is
    // compared before || changed, so every exchange runs even after the first change is found.
    bool changed = left != g_view_share_left.exchange(left);
    changed = (top != g_view_share_top.exchange(top)) || changed;
    changed = (width != g_view_share_width.exchange(width)) || changed;
    changed = (height != g_view_share_height.exchange(height)) || changed;
    return changed;
}

bool store_view_desk_size(int width, int height)
{
    bool changed = width != g_view_desk_width.exchange(width);
    changed = (height != g_view_desk_height.exchange(height)) || changed;
    return changed;
}

void do_share_app_window_rect_from_server(const char* body, int len, int)
{
    int left = 0, top = 0, width = 0, height = 0;
    // Fields at 0, 5, 10 and 15 match the "%4d:%4d:%4d:%4d" that send_share_window_rect writes;
    // the separators are not checked.
    if (!read_field4(body, len, 0, left) || !read_field4(body, len, 5, top) || !read_field4(body, len, 10, width)
        || !read_field4(body, len, 15, height)) {
        dbg_log("format error in do_share_app_window_rect_from_server\n");
        return;
    }
    g_desktop_mode = 0;
    share_seen(ShareGrid::app);
    // The view is repainted only when the rectangle changed.
    if (store_view_share_rect(left, top, width, height))
        post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
    g_viewing_app = 1;
    g_current_board = board_annotation;
    bring_share_forward();
    // The first rectangle of the run, when not sharing: every tile is touched and n*n requests
    // follow, each to a different tile, and only tiles whose announced version is ahead of the
    // local one are asked for.
    if (!this_instance_shares() && !g_first_rect_seen.exchange(true)) {
        touch_all_tiles(ShareGrid::app);
        for (int i = 0; i < app_grid_size * app_grid_size; ++i)
            request_stalest_tile(ShareGrid::app);
    }
    record_share_window_rect(left, top, width, height);
}

void do_share_desk_size_from_server(const char* body, int len, int)
{
    int width = 0, height = 0;
    // Fields at 0 and 5, as send_share_desk_size writes them.
    if (!read_field4(body, len, 0, width) || !read_field4(body, len, 5, height)) {
        dbg_log("format error in do_share_desk_size_from_server\n");
        return;
    }
    share_seen(ShareGrid::desk);
    if (store_view_desk_size(width, height))
        post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
    g_viewing_desk = 1;
    g_current_board = board_annotation;
    bring_share_forward();
    record_share_desktop_size(width, height);
    if (!this_instance_shares() && !g_first_desk_size_seen.exchange(true)) {
        touch_all_tiles(ShareGrid::desk);
        for (int i = 0; i < desk_grid_size * desk_grid_size; ++i)
            request_stalest_tile(ShareGrid::desk);
    }
}

void do_share_app_tile_notice_from_server(const char* body, int len, int field2) { notice_from_server(ShareGrid::app, body, len, field2); }
void do_share_desk_tile_notice_from_server(const char* body, int len, int field2) { notice_from_server(ShareGrid::desk, body, len, field2); }
void do_app_tile_counter_from_server(const char* body, int len, int) { counter_from_server(ShareGrid::app, body, len); }
void do_desk_tile_counter_from_server(const char* body, int len, int) { counter_from_server(ShareGrid::desk, body, len); }
// A new share: its whole picture goes with the old share's versions.
void do_app_tiles_reset_from_server(const char*, int, int)
{
    // The room is noted first, then the old share's versions and whole picture are dropped, and
    // the next geometry brings the view forward again.
    share_seen(ShareGrid::app);
    reset_grid(ShareGrid::app);
    forget_whole_picture(ShareGrid::app);
    g_share_brought_forward = false;
}

void do_desk_tiles_reset_from_server(const char*, int, int)
{
    share_seen(ShareGrid::desk);
    reset_grid(ShareGrid::desk);
    forget_whole_picture(ShareGrid::desk);
    g_share_brought_forward = false;
}

void install_share_viewer_handlers()
{
    set_main_handler(MSG_SHARE_APP_WINDOW_RECT, do_share_app_window_rect_from_server);
    set_main_handler(MSG_SHARE_DESK_SIZE, do_share_desk_size_from_server);
    set_main_handler(MSG_SHARE_APP_TILE_NOTICE, do_share_app_tile_notice_from_server);
    set_main_handler(MSG_SHARE_DESK_TILE_NOTICE, do_share_desk_tile_notice_from_server);
    set_main_handler(MSG_APP_TILE_COUNTER, do_app_tile_counter_from_server);
    set_main_handler(MSG_DESK_TILE_COUNTER, do_desk_tile_counter_from_server);
    set_main_handler(MSG_APP_TILES_RESET, do_app_tiles_reset_from_server);
    set_main_handler(MSG_DESK_TILES_RESET, do_desk_tiles_reset_from_server);
}

namespace {

void do_remote_key_input_from_server(const char* body, int len, int)
{
    // A negative length becomes an empty body.
    post_window_message_with_body(WindowSlot::share_view, WM_MY_MSG_REMOTE_KEY_INPUT, std::string(body, static_cast<size_t>(std::max(len, 0))));
}

} // namespace

void install_share_viewer_parts()
{
    install_share_viewer_handlers();
    install_tile_transfer();
    install_whole_pictures();
    set_main_handler(MSG_REMOTE_KEY_INPUT, do_remote_key_input_from_server);
    GlobalStateSteps& steps = global_state_steps();
    // The earlier clearing step is kept and run first, so chaining here does not replace what
    // other parts installed.
    std::function<void()> before = steps.clear_app_sharing;
    steps.clear_app_sharing = [before] {
        if (before)
            before();
        clear_share_viewer();
    };
}

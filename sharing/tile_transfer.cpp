/*
 * Moves finished tiles between instances. A sender thread per grid sends each tile with a pending
 * count as a begin, data chunks and an end carrying version and size, both to the multicast group
 * and over the application connection. It then lowers the count by what was owed when it opened
 * the file. Receivers take the same three steps, from the server or from the group, into one open
 * file per grid and way. The file is unpacked to the tile's picture under the tile lock, the tile
 * is marked fresh and both views are asked to repaint. The multicast master also relays server
 * tiles to the group while g_multicast_countdown is below 1. install_tile_transfer hooks the
 * senders and handlers up.
 */
#include "sharing/tile_transfer.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/file_util.h"
#include "core/lan_multicast.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/text_util.h"
#include "core/window_messages.h"
#include "platform/sys/clock.h"
#include "platform/sys/threads.h"
#include "sharing/share_recording.h"
#include "sharing/share_viewer.h"

#include <cstdio>
#include <string>
#include <vector>

// Set to multicast_countdown_start by every group tile message this instance accepts; relays()
// allows relaying only while it is below 1.
AtomicInt g_multicast_countdown { 0 };

namespace {

// Message numbers of one grid: the sharer's begin, data and end, the server's answers to a viewer,
// and the master's relays to the group. on_multicast_tile_message takes data and end to be begin +
// 1 and begin + 2.
struct GridNumbers {
    int begin, data, end;              // the sharer's, on both ways
    int one_begin, one_data, one_end;  // the server's answers
    int relay_begin, relay_data, relay_end;
};
constexpr GridNumbers app_numbers { MSG_SHARE_APP_TILE_BEGIN, MSG_SHARE_APP_TILE_DATA, MSG_SHARE_APP_TILE_END,
    MSG_SHARE_APP_ONE_FILE_BEGIN, MSG_SHARE_APP_ONE_FILE_DATA, MSG_SHARE_APP_ONE_FILE_END, MSG_SHARE_APP_TILE_BEGIN_2,
    MSG_SHARE_APP_TILE_DATA_2, MSG_SHARE_APP_TILE_END_2 };
constexpr GridNumbers desk_numbers { MSG_SHARE_DESK_TILE_BEGIN, MSG_SHARE_DESK_TILE_DATA, MSG_SHARE_DESK_TILE_END,
    MSG_SHARE_DESK_ONE_FILE_BEGIN, MSG_SHARE_DESK_ONE_FILE_DATA, MSG_SHARE_DESK_ONE_FILE_END, MSG_SHARE_DESK_TILE_BEGIN_2,
    MSG_SHARE_DESK_TILE_DATA_2, MSG_SHARE_DESK_TILE_END_2 };
const GridNumbers& numbers_of(ShareGrid grid) { return grid == ShareGrid::app ? app_numbers : desk_numbers; }

// ---- sending

int send_on_app_connection(int number, int field2, const char* body, int len)
{
    // The head carries the tile number as its second field and the body length; a begin goes out
    // with no body.
    std::string message = format_wire_head(WireHead { 0, field2, number, len });
    if (len > 0)
        message.append(body, static_cast<size_t>(len));
    int length = static_cast<int>(message.size());
    // Sending less than the whole message counts as failure.
    return g_share_app_sock.my_send_fixed_len(message.data(), length) == length ? 0 : -1;
}

// The group first, so that viewers next door need not wait for the server;
// a failure there is of no account, one on the connection ends the sender.
int send_both_ways(int number, int field2, const char* body, int len)
{
    send_multicast_cmd(body, len, number, field2);
    return send_on_app_connection(number, field2, body, len);
}

// One tile: 0 sent (or nothing to send yet), -1 the connection failed.
int send_one_tile(ShareGrid grid, int row, int column, const char* sender_name)
{
    share_tile& tile = tile_of(grid, row, column);
    const GridNumbers& n = numbers_of(grid);
    const std::string z_path = tile_z_path(grid, row, column);
    if (grid == ShareGrid::app)
        record_share_app_action(z_path.c_str(), row, column);
    else
        record_share_desk_action(z_path.c_str(), row, column);
    // The lock is held over the whole send, so write_tile_files on this tile waits up to
    // tile_lock_wait_ms while the file is read; after a time-out the tile is sent anyway.
    platform::TimedLockWait lock(tile_lock_of(grid, row, column), tile_lock_wait_ms);
    if (!lock)
        dbg_log("wait for the tile lock %d:%d failed in %s.\n", row, column, sender_name);
    // These are read before the file is opened; sends owed after this moment may be for a newer
    // picture than the one sent.
    int pending = tile.pending.load();
    int version = tile.version.load();
    std::FILE* file = std::fopen(z_path.c_str(), "rb");
    // With no packed file yet nothing is sent and pending stays. The app sender's next scan tries
    // again, while the desk sender leaves the tile for a later start.
    if (!file)
        return 0;
    const int field2 = tile_number(row, column);
    int result = send_both_ways(n.begin, field2, nullptr, 0);
    long total = 0;
    // Each data message carries at most tile_chunk_limit bytes, the same bound the receiver
    // checks.
    char piece[tile_chunk_limit];
    while (result == 0) {
        size_t got = std::fread(piece, 1, sizeof piece, file);
        if (got == 0)
            break;
        result = send_both_ways(n.data, field2, piece, static_cast<int>(got));
        total += static_cast<long>(got);
    }
    std::fclose(file);
    if (result != 0)
        return -1;
    // The end body is the version padded to 4 characters, a colon, then the byte total padded to
    // 8: version 3 and 1234 bytes give "   3:    1234", which the receiver parses with the same
    // widths.
    std::string end = format_text("%4d:%8ld", version, total);
    if (send_both_ways(n.end, field2, end.data(), static_cast<int>(end.size())) != 0)
        return -1;
    // Sends owed since the file was opened stay owed: that tile goes again.
    int left = tile.pending.fetch_sub(pending) - pending;
    if (left < 0)
        tile.pending.fetch_add(-left);
    return 0;
}

// One scan of the grid: false when a send on the connection failed.
bool send_scan(ShareGrid grid, const char* sender_name, bool& any_pending)
{
    int size = grid_size(grid);
    any_pending = false;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c) {
            if (tile_of(grid, r, c).pending.load() == 0)
                continue;
            // Stops at the first failed tile; the tiles after it keep their counts for the next
            // sender.
            if (send_one_tile(grid, r, c, sender_name) != 0) {
                dbg_log("send failed in %s: the tiles are sent again by the next sender.\n", sender_name);
                return false;
            }
        }
    // Counted after the whole scan, so tiles written during it are seen too.
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            if (tile_of(grid, r, c).pending.load() != 0)
                any_pending = true;
    return true;
}

// ---- receiving

struct ReceiveFile {
    std::FILE* file = nullptr;
    // Tile number of the open file, -1 before any begin.
    int field2 = -1;
    std::string path;
    // Bytes taken so far, checked against tile_packed_limit before each write.
    long long written = 0;
    // Limits an open failure to one log line per grid and way.
    bool null_logged = false;

    // A tile cut off before its end leaves no half file behind.
    void abandon()
    {
        if (!file)
            return;
        std::fclose(file);
        file = nullptr;
        // The path stays set after the file is removed, until the next begin overwrites it.
        std::remove(path.c_str());
    }
};

// One per grid and way; each used by one thread only (the application
// connection's or the group's).
ReceiveFile g_receive_files[2][2];
ReceiveFile& receive_file(ShareGrid grid, TileWay way)
{
    // The first index is app 0, desk 1; the second is server 0, group 1.
    return g_receive_files[grid == ShareGrid::app ? 0 : 1][way == TileWay::server ? 0 : 1];
}

// Only server tiles are relayed, only by the multicast master, and only while the group countdown
// is below 1.
bool relays(TileWay way) { return way == TileWay::server && g_is_multicast_master.load() != 0 && g_multicast_countdown.load() < 1; }

const char* end_handler_name(ShareGrid grid, TileWay way)
{
    if (grid == ShareGrid::app)
        return way == TileWay::server ? "do_share_app_one_file_end_from_server" : "do_share_app_one_file_end_from_multicast";
    return way == TileWay::server ? "do_share_desktop_one_file_end_from_server" : "do_share_desktop_one_file_end_from_multicast";
}

std::string z_path_of(ShareGrid grid, TileWay way, int row, int column)
{
    // Group tiles go to their own _mul file, so a tile arriving both ways does not share one file.
    return way == TileWay::server ? tile_z_path(grid, row, column) : tile_group_z_path(grid, row, column);
}

} // namespace

std::string tile_group_z_path(ShareGrid grid, int row, int column) { return tile_z_path(grid, row, column) + "_mul"; }

void g_send_app_bmps_thread()
{
    // exchange lets only the first starter run; a second start returns at once.
    if (g_app_sender_running.exchange(1))
        return;
    for (;;) {
        bool any_pending = false;
        // Loops while anything is owed and the connection holds; a connection failure ends the
        // thread and leaves the counts for the next start.
        if (!send_scan(ShareGrid::app, "g_send_app_bmps_thread", any_pending) || !any_pending)
            break;
        // A tile whose file is not there yet is tried again after a breath.
        platform::sleep_ms(20);
    }
    g_app_sender_running = 0;
}

void g_send_desk_jpgs_thread()
{
    if (g_desk_sender_running.exchange(1))
        return;
    bool any_pending = false;
    // One scan only: tiles still owed wait for the next start, such as the one run_pass makes for
    // owed tiles.
    send_scan(ShareGrid::desk, "g_send_desk_jpgs_thread", any_pending);
    g_desk_sender_running = 0;
}

void tile_receive_begin(ShareGrid grid, TileWay way, int field2)
{
    int row = 0, column = 0;
    if (!split_tile_number(grid, field2, row, column)) {
        dbg_log("tile %d outside the grid: begin ignored.\n", field2);
        return;
    }
    // A sharer of one kind has no use for tiles of the other: they would only switch its view.
    if (this_instance_shares() && !this_instance_shares(grid)) {
        dbg_log("tile %d of a share this client does not run: begin ignored.\n", field2);
        return;
    }
    // Any desktop begin that gets this far switches the client to desktop mode.
    if (grid == ShareGrid::desk)
        g_desktop_mode = 1;
    ReceiveFile& in = receive_file(grid, way);
    if (in.file)
        dbg_log("tile %d begun before the end of tile %d: its part is thrown away.\n", field2, in.field2);
    in.abandon();
    // The begin is relayed before the file is opened, so group viewers get it even if this open
    // fails.
    if (relays(way))
        send_multicast_cmd(nullptr, 0, numbers_of(grid).relay_begin, field2);
    in.path = z_path_of(grid, way, row, column);
    in.field2 = field2;
    in.written = 0;
    // "wb" truncates whatever an earlier tile left in the file.
    in.file = std::fopen(in.path.c_str(), "wb");
    if (!in.file && !in.null_logged) {
        in.null_logged = true;
        dbg_log(grid == ShareGrid::app ? "g_share_app_one_file_download_fd is null.\n"
                                       : "g_share_desktop_one_file_download_fd is null.\n");
    }
}

void tile_receive_data(ShareGrid grid, TileWay way, const char* body, int len, int field2)
{
    ReceiveFile& in = receive_file(grid, way);
    // Data with no open file (none begun, or already thrown away) is dropped without a log line
    // until the next begin.
    if (!in.file)
        return;
    if (field2 != in.field2 || len < 1 || len > tile_chunk_limit) {
        dbg_log("tile data for %d (%d bytes) does not belong to tile %d: the tile is thrown away.\n", field2, len, in.field2);
        in.abandon();
        return;
    }
    // Bounded by the newest announcement, as the unpacking is.
    const long long limit = tile_packed_limit(grid);
    // With a limit of 100000 and 99000 bytes written, a 2000-byte chunk throws the tile away
    // before it is written.
    if (in.written + len > limit) {
        dbg_log("tile %d grows past %lld packed bytes: the tile is thrown away.\n", field2, limit);
        in.abandon();
        return;
    }
    // Counted before the write; a failed write abandons the file anyway.
    in.written += len;
    if (std::fwrite(body, 1, static_cast<size_t>(len), in.file) != static_cast<size_t>(len)) {
        dbg_log("write failed for tile %d: the tile is thrown away.\n", field2);
        in.abandon();
        return;
    }
    // Relayed only after the chunk was written here.
    if (relays(way))
        send_multicast_cmd(body, len, numbers_of(grid).relay_data, field2);
}

void tile_receive_end(ShareGrid grid, TileWay way, const char* body, int len, int field2)
{
    int row = 0, column = 0;
    ReceiveFile& in = receive_file(grid, way);
    // Any end that does not close the open tile abandons it, even when the tile number is out of
    // range.
    if (!split_tile_number(grid, field2, row, column) || !in.file || in.field2 != field2) {
        if (in.file)
            dbg_log("tile end for %d while tile %d is open: the tile is thrown away.\n", field2, in.field2);
        in.abandon();
        return;
    }
    // The size on disk, taken before closing, is what the view records and what the end's size is
    // checked against.
    long actual = std::ftell(in.file);
    std::fclose(in.file);
    in.file = nullptr;
    // Relayed before the body is checked, so group viewers judge the end themselves.
    if (relays(way))
        send_multicast_cmd(body, len, numbers_of(grid).relay_end, field2);
    // A negative length becomes an empty text, which then fails the parse.
    std::string text(body, static_cast<size_t>(std::max(len, 0)));
    int version = 0, size = 0;
    // Sent with %8ld but read into an int; both version and size must be found.
    if (std::sscanf(text.c_str(), "%4d:%8d", &version, &size) != 2) {
        dbg_log("format error in %s: the tile is thrown away.\n", end_handler_name(grid, way));
        std::remove(in.path.c_str());
        return;
    }
    viewer_tile& view = view_tile_of(grid, row, column);
    view.local_version = version;
    view.local_size = static_cast<int>(actual);
    // A size mismatch is only logged; the unpack decides whether the tile is kept.
    if (actual != size)
        dbg_log("file_size mismatch in %s. actual size:%d, server size:%d\n", end_handler_name(grid, way),
                static_cast<int>(actual), size);
    int unpacked = 0;
    {
        platform::TimedLockWait lock(tile_lock_of(grid, row, column), tile_lock_wait_ms);
        if (!lock)
            dbg_log("wait failed in %s.\n", end_handler_name(grid, way));
        // The unpacked picture is bounded by tile_unpack_limit and written while the tile lock is
        // held.
        unpacked = z_uncompress_file(in.path, tile_picture_path(grid, row, column), tile_unpack_limit(grid));
    }
    if (unpacked != 0) {
        // Not a picture: asked for again, the old one stays on screen meanwhile.
        dbg_log("tile %d:%d does not unpack in %s: asked for again.\n", row, column, end_handler_name(grid, way));
        // A local version and size of 0 mark the tile as not held.
        view.local_version = 0;
        view.local_size = 0;
        ++view.notices;
        return;
    }
    // The packed file stays on disk and is recorded with the tile's position.
    tile_of(grid, row, column).fresh = 1;
    post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
    post_window_message(WindowSlot::full_screen, WM_MY_MSG_REPAINT);
    if (grid == ShareGrid::app)
        record_share_app_action(in.path.c_str(), row, column);
    else
        record_share_desk_action(in.path.c_str(), row, column);
}

void on_multicast_tile_message(const WireHead& head, const char* body, int body_len)
{
    const int number = head.number;
    // Each grid has two blocks of three numbers, begin, data and end; the second block is the
    // relays.
    auto in_range = [number](int first) { return number >= first && number <= first + 2; };
    ShareGrid grid = ShareGrid::app;
    int step = 0;
    bool relayed = false;
    if (in_range(MSG_SHARE_APP_TILE_BEGIN) || in_range(MSG_SHARE_APP_TILE_BEGIN_2)) {
        relayed = in_range(MSG_SHARE_APP_TILE_BEGIN_2);
        step = number - (relayed ? MSG_SHARE_APP_TILE_BEGIN_2 : MSG_SHARE_APP_TILE_BEGIN);
    } else if (in_range(MSG_SHARE_DESK_TILE_BEGIN) || in_range(MSG_SHARE_DESK_TILE_BEGIN_2)) {
        grid = ShareGrid::desk;
        relayed = in_range(MSG_SHARE_DESK_TILE_BEGIN_2);
        step = number - (relayed ? MSG_SHARE_DESK_TILE_BEGIN_2 : MSG_SHARE_DESK_TILE_BEGIN);
    } else {
        return;
    }
    // The sharer's own tiles come back from the group; and any datagram with
    // the room's number is taken only while the room's share of its kind runs.
    if (this_instance_shares() || !share_runs_here(grid)) {
        receive_file(grid, TileWay::group).abandon();
        return;
    }
    // The master sends the relays itself, so it ignores them when they come back.
    if (relayed && g_is_multicast_master.load())
        return;
    // A datagram whose body length differs from its head is dropped. Only a bad data step abandons
    // the open file; after a bad begin or end the next begin or end settles it.
    if (body_len != head.length) {
        dbg_log("multicast tile message %d cut short (%d of %d bytes): dropped.\n", number, body_len, head.length);
        if (step == 1)
            receive_file(grid, TileWay::group).abandon();
        return;
    }
    // Only messages that pass these checks reset the countdown that holds off the master's
    // relaying.
    g_multicast_countdown = multicast_countdown_start;
    // Here the head's address field carries the tile number.
    if (step == 0)
        tile_receive_begin(grid, TileWay::group, head.address);
    else if (step == 1)
        tile_receive_data(grid, TileWay::group, body, body_len, head.address);
    else
        tile_receive_end(grid, TileWay::group, body, body_len, head.address);
}

void install_tile_transfer()
{
    // Each grid's sender runs on its own named thread, which returns at once if one already runs.
    set_tile_sender(ShareGrid::app, [] { platform::start_thread("send_app_bmps", g_send_app_bmps_thread); });
    set_tile_sender(ShareGrid::desk, [] { platform::start_thread("send_desk_jpgs", g_send_desk_jpgs_thread); });
    for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk }) {
        const GridNumbers& n = numbers_of(grid);
        // Server answers take the server way: they go to tile_z_path and may be relayed.
        set_app_handler(n.one_begin, [grid](const char*, int, int field2) { tile_receive_begin(grid, TileWay::server, field2); });
        set_app_handler(n.one_data, [grid](const char* body, int len, int field2) {
            tile_receive_data(grid, TileWay::server, body, len, field2);
        });
        set_app_handler(n.one_end, [grid](const char* body, int len, int field2) {
            tile_receive_end(grid, TileWay::server, body, len, field2);
        });
    }
    set_multicast_tile_handler(on_multicast_tile_message);
}

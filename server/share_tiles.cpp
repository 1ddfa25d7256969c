// The share's tiles: the sharer uploads each changed tile on its application
// connection (215-217, 255-257); the server keeps the latest version of
// every tile, announces it to the others (218 / 258 on the main connection)
// and sends it on request (219 / 259, answered with 220-222 / 260-262 on the
// application connection). A viewer's 227 / 267 and a member entering a room
// with a share running get the counter list (228 / 268), from which a late
// joiner asks for the whole screen.

#include "core/messages.h"
#include "core/text_util.h"
#include "server/message_table.h"
#include "server/server_core.h"
#include "server/server_families.h"
#include "server/server_log.h"
#include "server/share_room_state.h"

#include <cstdio>
#include <string>

namespace {

// A chunk holds at most this much, the sharer's and the server's alike.
constexpr size_t upload_chunk_limit = 900;
// A tile is answered in pieces of this size: a 2000-byte tile goes out as three data messages of
// 900, 900 and 200 bytes.
constexpr size_t answer_chunk = 900;  // so the LAN master can pass each piece on as one datagram

// One tile as it arrives from a sharer. A begin sets open and the tile's field 2. Each data chunk
// appends to bytes. The end, or any dropped message, puts it back to its empty state.
struct TileUpload {
    bool open = false;
    int tile = 0;        // field 2 of the begin
    std::string bytes;
};

// Kept per client and reached through client.state. The window share and the desktop share each
// have their own upload, so a member can have one of each kind open at the same time.
// member_leaving clears both.
struct ShareTileClientState {
    TileUpload app;
    TileUpload desk;
};

// The message numbers of one kind of share. Each handler is written once and bound to the window
// or desktop kind through the copy of this struct it captures.
struct GridMessages {
    bool app;
    int begin, data, end, notice, request, one_begin, one_data, one_end, counter, reset, alive;
};
constexpr GridMessages app_messages { true, MSG_SHARE_APP_TILE_BEGIN, MSG_SHARE_APP_TILE_DATA, MSG_SHARE_APP_TILE_END,
    MSG_SHARE_APP_TILE_NOTICE, MSG_SHARE_APP_TILE_REQUEST, MSG_SHARE_APP_ONE_FILE_BEGIN, MSG_SHARE_APP_ONE_FILE_DATA,
    MSG_SHARE_APP_ONE_FILE_END, MSG_APP_TILE_COUNTER, MSG_APP_TILES_RESET, MSG_APP_VIEWER_ALIVE };
constexpr GridMessages desk_messages { false, MSG_SHARE_DESK_TILE_BEGIN, MSG_SHARE_DESK_TILE_DATA, MSG_SHARE_DESK_TILE_END,
    MSG_SHARE_DESK_TILE_NOTICE, MSG_SHARE_DESK_TILE_REQUEST, MSG_SHARE_DESK_ONE_FILE_BEGIN, MSG_SHARE_DESK_ONE_FILE_DATA,
    MSG_SHARE_DESK_ONE_FILE_END, MSG_DESK_TILE_COUNTER, MSG_DESK_TILES_RESET, MSG_DESK_VIEWER_ALIVE };

// 5 for a window share and 6 for a desktop share, so the store holds 25 or 36 tiles.
int grid_of(bool app) { return app ? share_app_grid : share_desk_grid; }

// Row * 256 + column inside the grid, as an index row by row; -1 outside.
int tile_index(int field2, bool app)
{
    int n = grid_of(app);
    if (field2 < 0)
        return -1;
    // For example, field 2 = 2 * 256 + 3 = 515 in a desktop share (n = 6) gives row 2, column 3
    // and index 15. The same grid rule sends 5 * 256 in a window share (n = 5) to -1, because row
    // 5 is not below 5.
    int row = field2 / 256, column = field2 % 256;
    if (row >= n || column >= n)
        return -1;
    return row * n + column;
}

TileStore& store_of(ShareRoomState& state, bool app) { return app ? state.app_tiles : state.desk_tiles; }
int sharer_of(const ShareRoomState& state, bool app) { return app ? state.app_sharer : state.desk_sharer; }

// A store's tiles are empty before its first reset, and again after share_tiles_ended has put a
// fresh TileStore in its place. Sizing the store here keeps every index from tile_index inside
// tiles.
TileStore& live_store(ShareRoomState& state, bool app)
{
    TileStore& store = store_of(state, app);
    if (store.tiles.empty())
        store.reset(grid_of(app));
    return store;
}

TileUpload& upload_of(Client& client, bool app)
{
    ShareTileClientState& mine = client.state<ShareTileClientState>();
    return app ? mine.app : mine.desk;
}

// The whole upload is cleared, not just the message. Whatever part of the tile had arrived is
// lost, and later data or end messages for it are dropped as well until a new begin comes.
void drop_upload(Client& sender, TileUpload& upload, int number, const char* why)
{
    server_log("share: tile message %d from %d dropped (%s)", number, sender.customer_id(), why);
    upload = TileUpload {};
}

// The sender's room state when it shares this kind of screen; nullptr else.
ShareRoomState* sharer_state(Client& sender, bool app)
{
    Room* room = sender.room();
    if (!room)
        return nullptr;
    ShareRoomState& state = room->state<ShareRoomState>();
    return sharer_of(state, app) == sender.customer_id() ? &state : nullptr;
}

// Whether the sender is the sharer is checked only at the begin and at the end. A data chunk is
// checked only against the open upload and its field 2.
MessageHandler upload_begin(GridMessages m)
{
    return [m](ServerCore&, Client& sender, const IncomingMessage& message) {
        TileUpload& upload = upload_of(sender, m.app);
        // Either refusal clears an upload that was already open, as well as refusing the new one.
        if (!sharer_state(sender, m.app) || tile_index(message.head.address, m.app) < 0) {
            drop_upload(sender, upload, message.head.number, sharer_state(sender, m.app) ? "tile outside the grid" : "not the sharer");
            return;
        }
        if (upload.open)
            server_log("share: tile %d from %d begun again before its end: the part received is thrown away",
                       upload.tile, sender.customer_id());
        // A new begin replaces any unfinished tile, so chunks from two tiles are never joined.
        upload = TileUpload { true, message.head.address, {} };
    };
}

MessageHandler upload_data(GridMessages m)
{
    return [m](ServerCore&, Client& sender, const IncomingMessage& message) {
        TileUpload& upload = upload_of(sender, m.app);
        // Data for a tile other than the one begun ends the whole upload, not just that chunk.
        if (!upload.open || upload.tile != message.head.address) {
            drop_upload(sender, upload, message.head.number, upload.open ? "another tile's data" : "no tile begun");
            return;
        }
        if (message.body.empty() || message.body.size() > upload_chunk_limit) {
            drop_upload(sender, upload, message.head.number, "chunk size");
            return;
        }
        // Checked before the append, so the collected bytes never pass share_tile_limit (4 MiB).
        if (upload.bytes.size() + message.body.size() > share_tile_limit) {
            drop_upload(sender, upload, message.head.number, "tile too large");
            return;
        }
        upload.bytes.append(message.body);
    };
}

// "%4d:%8d" exactly.
bool parse_version_text(std::string_view body, int& version, long& size)
{
    // "%4d:%8d" makes 4 + 1 + 8 = 13 characters, with the colon at index 4, when both numbers fit
    // their widths. The trailing %c must find nothing, so sscanf returns exactly 2. For example, "
    // 3:    1200" gives version 3 and size 1200.
    if (body.size() != 13 || body[4] != ':')
        return false;
    std::string text(body);
    char tail = 0;
    return std::sscanf(text.c_str(), "%4d:%8ld%c", &version, &size, &tail) == 2;
}

// The declared size must equal the bytes received. Then the share's total is checked, and only
// after that is the stored tile replaced and the others told.
MessageHandler upload_end(GridMessages m)
{
    return [m](ServerCore& server, Client& sender, const IncomingMessage& message) {
        TileUpload& upload = upload_of(sender, m.app);
        ShareRoomState* state = sharer_state(sender, m.app);
        if (!state || !upload.open || upload.tile != message.head.address) {
            drop_upload(sender, upload, message.head.number, !state ? "not the sharer" : upload.open ? "another tile's end" : "no tile begun");
            return;
        }
        int version = 0;
        long size = 0;
        if (!parse_version_text(message.body, version, size) || size != static_cast<long>(upload.bytes.size())) {
            drop_upload(sender, upload, message.head.number, "size or version does not match the data");
            return;
        }
        TileStore& store = live_store(*state, m.app);
        StoredTile& tile = store.tiles[static_cast<size_t>(tile_index(upload.tile, m.app))];
        // The new tile is counted in place of the old one. A store holding 10 MB, whose 1 MB tile
        // is replaced by 2 MB, comes to 11 MB. total_bytes always includes the old tile's size, so
        // the subtraction cannot go below zero.
        size_t total = store.total_bytes - tile.bytes.size() + upload.bytes.size();
        if (total > share_store_limit) {
            drop_upload(sender, upload, message.head.number, "the share's store is full");
            return;
        }
        store.total_bytes = total;
        // Drops the cached whole picture and the record of a failed attempt, so the picture is
        // built again from the new tile.
        store.tile_changed();
        tile.present = true;
        tile.version = version;
        tile.bytes = std::move(upload.bytes);
        // Saved before the upload is cleared, because the notice carries the tile's field 2.
        int number = upload.tile;
        upload = TileUpload {};
        std::string notice = tile_version_text(tile.version, tile.bytes.size());
        // The notice goes on the main connection to every other member of the room. The sharer
        // already has the tile and is skipped.
        for (Client* member : sender.room()->members())
            if (member != &sender)
                server.send_data(*member, m.notice, notice, number);
    };
}

// Any member of the room may ask, the sharer included. A tile that has not been uploaded yet gets
// no answer at all.
MessageHandler tile_request(GridMessages m)
{
    return [m](ServerCore& server, Client& sender, const IncomingMessage& message) {
        Room* room = sender.room();
        if (!room)
            return;
        ShareRoomState& state = room->state<ShareRoomState>();
        int index = tile_index(message.head.address, m.app);
        if (!sharer_of(state, m.app) || index < 0) {
            server_log("share: tile request %d for %d from %d dropped", message.head.number, message.head.address, sender.customer_id());
            return;
        }
        const StoredTile& tile = live_store(state, m.app).tiles[static_cast<size_t>(index)];
        if (!tile.present)
            return;
        int field2 = message.head.address;
        // Begin with an empty body, then the chunks, then an end whose body is the version text.
        // All of them go on the application connection with the field 2 that was asked for.
        server.send_data(sender, m.one_begin, {}, field2, Channel::app);
        std::string_view bytes = tile.bytes;
        for (size_t at = 0; at < bytes.size(); at += answer_chunk)
            server.send_data(sender, m.one_data, bytes.substr(at, answer_chunk), field2, Channel::app);
        server.send_data(sender, m.one_end, tile_version_text(tile.version, bytes.size()), field2, Channel::app);
    };
}

// One 13-character entry per tile, row by row: 325 characters for a window share and 468 for a
// desktop share. An absent tile shows version 0 and size 0, because its bytes are empty since the
// reset.
void send_counter(ServerCore& server, Client& to, ShareRoomState& state, GridMessages m)
{
    std::string list;
    for (const StoredTile& tile : live_store(state, m.app).tiles)
        list += tile_version_text(tile.present ? tile.version : 0, tile.bytes.size());
    server.send_data(to, m.counter, list);
}

// Answered only while a share of this kind is running, so a viewer that asks after the share has
// ended gets nothing back.
MessageHandler viewer_alive(GridMessages m)
{
    return [m](ServerCore& server, Client& sender, const IncomingMessage&) {
        Room* room = sender.room();
        if (!room)
            return;
        ShareRoomState& state = room->state<ShareRoomState>();
        if (sharer_of(state, m.app))
            send_counter(server, sender, state, m);
    };
}

// Checks both kinds of share. The sharer itself never gets the list for its own share.
void member_joined(ServerCore& server, Client& client)
{
    Room* room = client.room();
    if (!room)
        return;
    ShareRoomState& state = room->state<ShareRoomState>();
    for (const GridMessages& m : { app_messages, desk_messages })
        if (sharer_of(state, m.app) && sharer_of(state, m.app) != client.customer_id())
            send_counter(server, client, state, m);
}

// Clears both of the leaving member's open uploads and takes back its grant to steer if it had
// one. The room's sharer fields are left as they are.
void member_leaving(ServerCore&, Client& client)
{
    client.state<ShareTileClientState>() = ShareTileClientState {};
    if (Room* room = client.room()) {
        ShareRoomState& state = room->state<ShareRoomState>();
        if (state.controller == client.customer_id())
            state.controller = 0;
    }
}

} // namespace

// A stored tile is at most 4194304 bytes, which is seven digits, so its size fits the width of
// eight.
std::string tile_version_text(int version, size_t size) { return format_text("%4d:%8d", version, static_cast<int>(size)); }

// The serial comes from a counter inside this function that every room shares, so each start
// anywhere on the server gets the next number: 1, 2, 3, and so on.
void share_tiles_started(ServerCore& server, Client& sharer, Room& room, bool app)
{
    ShareRoomState& state = room.state<ShareRoomState>();
    static int last_serial = 0;
    state.serial = ++last_serial;
    // The store is emptied and the sharer's own unfinished upload dropped, so chunks begun before
    // the restart cannot land in the new share.
    store_of(state, app).reset(grid_of(app));
    upload_of(sharer, app) = TileUpload {};
    // A sharer who starts again starts without the member who steered.
    share_control_taken_back(server, room, app);
    // Every member except the sharer is told to forget its tile versions. From then on they follow
    // the new share's notices.
    for (Client* member : room.members())
        if (member != &sharer)
            server.send_cmd(*member, app ? MSG_APP_TILES_RESET : MSG_DESK_TILES_RESET);
}

void share_tiles_ended(Room& room, bool app)
{
    ShareRoomState& state = room.state<ShareRoomState>();
    // A fresh TileStore has no tiles, so live_store sizes it again on its next use. The steering
    // member is forgotten without being told.
    store_of(state, app) = TileStore {};
    state.controller = 0;
}

void install_share_tile_messages(MessageTable& table)
{
    // Each of the two kinds gets the same five handlers, bound to its own message numbers. The
    // join and leave hooks are added once and cover both kinds.
    for (const GridMessages& m : { app_messages, desk_messages }) {
        table.add_handler(m.begin, upload_begin(m), "share tiles");
        table.add_handler(m.data, upload_data(m), "share tiles");
        table.add_handler(m.end, upload_end(m), "share tiles");
        table.add_handler(m.request, tile_request(m), "share tiles");
        table.add_handler(m.alive, viewer_alive(m), "share tiles");
    }
    table.on_room_joined(member_joined);
    table.on_room_leaving(member_leaving);
}

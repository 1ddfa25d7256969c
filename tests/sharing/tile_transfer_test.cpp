// Tile transfer and the viewer's bookkeeping: this process as the sharer or
// as the viewer through the real tamblo-server, a headless peer on the other
// side; the receivers fed bad input directly.

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/lan_multicast.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "core/text_util.h"
#include "sharing/share_viewer.h"
#include "sharing/sharing_messages.h"
#include "sharing/tile_capture.h"
#include "sharing/tile_transfer.h"
#include "tests/core/group_stranger.h"
#include "tests/core/loopback.h"
#include "tests/support/gzip.h"
#include "tests/support/headless_peer.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Reads a whole file as bytes. It returns "<missing>" when the file cannot be opened, so comparing
// against an absent file fails instead of matching empty content.
std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string("<missing>");
}

// True when the file can be opened for reading.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The bytes a file holds on disk; -1 when there is none.
long long size_on_disk(const std::string& path)
{
    // Zero-initialized stat buffer; any stat failure gives -1, so an empty file (0) and a missing
    // one (-1) differ.
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

// Counts lines that contain part, each line at most once however often part appears in it.
size_t lines_with(const LogCapture& log, const std::string& part)
{
    size_t n = 0;
    for (const std::string& line : log.lines())
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// A whole tile as a receiver gets it: a begin, data of at most 900 bytes, an
// end; from the group as the receive loop hands the datagrams on.
void receive_tile(ShareGrid grid, TileWay way, int field2, const std::string& packed, int version = 1)
{
    // The end body is the version in four columns and the packed size in eight, 13 characters:
    // version 1 of 5000 bytes gives "   1:    5000".
    char end[32];
    std::snprintf(end, sizeof end, "%4d:%8d", version, static_cast<int>(packed.size()));
    // Through the server, the three receivers are called directly, with field2 naming the tile.
    if (way == TileWay::server) {
        tile_receive_begin(grid, way, field2);
        for (size_t at = 0; at < packed.size(); at += 900) {
            std::string piece = packed.substr(at, 900);
            tile_receive_data(grid, way, piece.data(), static_cast<int>(piece.size()), field2);
        }
        tile_receive_end(grid, way, end, 13, field2);
        return;
    }
    // From the group, each piece is wrapped in a WireHead for the current room, with data and end
    // numbered one and two after the begin. The last head field carries the body's length.
    const int first = grid == ShareGrid::app ? MSG_SHARE_APP_TILE_BEGIN : MSG_SHARE_DESK_TILE_BEGIN;
    const int room = g_room_number.load();
    on_multicast_tile_message(WireHead { room, field2, first, 0 }, "", 0);
    for (size_t at = 0; at < packed.size(); at += 900) {
        std::string piece = packed.substr(at, 900);
        int len = static_cast<int>(piece.size());
        on_multicast_tile_message(WireHead { room, field2, first + 1, len }, piece.data(), len);
    }
    on_multicast_tile_message(WireHead { room, field2, first + 2, 13 }, end, 13);
}

// Returns a tile to never-received: its picture and both packed files are removed, and fresh and
// local_version go back to 0, so each case starts from the same state.
void forget_tile(ShareGrid grid, int row, int column)
{
    for (const std::string& path :
         { tile_picture_path(grid, row, column), tile_z_path(grid, row, column), tile_group_z_path(grid, row, column) })
        std::remove(path.c_str());
    tile_of(grid, row, column).fresh = 0;
    view_tile_of(grid, row, column).local_version = 0;
}

void write_all(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 32-bit picture with no row padding. Its bytes depend on seed and position, so each tile packs
// differently; a 40 x 30 tile is 4800 bytes.
DeviceBitmap pattern_tile(int w, int h, uint8_t seed)
{
    DeviceBitmap b;
    b.width = w;
    b.height = h;
    b.bits_per_pixel = 32;
    b.stride_bytes = w * 4;
    b.bits.resize(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < b.bits.size(); ++i)
        b.bits[i] = static_cast<uint8_t>(seed + i * 13 + i / 97);
    return b;
}

// Polls every 5 ms until done returns true or wait passes. The call after the deadline counts too,
// so a condition met at the last moment is not lost.
template <class F>
bool eventually(F done, std::chrono::milliseconds wait = 5s)
{
    auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Fixture with scripted message boxes and a fresh receive-handler table. Only the hello and
// room-entered handlers are set by hand, which join needs in order to log in and learn its room.
class TileTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_message_box_presenter(&boxes_);
        reset_receive_handlers();
        clear_app_sharing();
        clear_share_viewer();
        ASSERT_EQ(create_work_folders(), 0);
        install_share_viewer_parts();
        set_main_handler(MSG_HELLO_MAIN, do_customer_id_from_server);
        set_main_handler(MSG_ROOM_ENTERED, do_room_entered_from_server);
    }
    void TearDown() override
    {
        // Each wait blocks until its thread returns, so the sockets those threads use are closed
        // first.
        for (Cwf_socket* socket : { &g_main_sock, &g_share_app_sock })
            socket->close_socket();
        for (auto& thread : threads_)
            thread.wait();
        // Sender threads get up to 200 rounds of 5 ms, one second in all, to finish.
        for (int i = 0; i < 200 && (g_app_sender_running || g_desk_sender_running); ++i)
            std::this_thread::sleep_for(5ms);
        reset_receive_handlers();
        clear_app_sharing();
        clear_share_viewer();
        set_message_box_presenter(nullptr);
        // -1 means no customer and no room, so the next join starts from nothing.
        g_my_customer_id = -1;
        g_room_number = -1;
    }

    // This process joins the open room "Lobby" on the server with its main and application connections.
    void join(ServerProcess& server)
    {
        // The globals are set before the threads start, because the threads read them to log in
        // and enter "Lobby".
        g_server_host.set("127.0.0.1");
        g_server_port = server.port();
        g_connected_to_server = 1;
        g_my_customer_id = -1;
        g_login_name.set("me");
        g_access_code.set("any");
        g_room_name.set("Lobby");
        g_room_password.set("");
        g_room_number = -1;
        g_auto_login = 1;
        // launch::async gives each loop its own thread; share() lets the futures be kept in a
        // vector and waited on in TearDown.
        threads_.push_back(std::async(std::launch::async, g_recv_thread).share());
        threads_.push_back(std::async(std::launch::async, g_share_app_thread).share());
        // Joining is complete once the room number is known, the application socket is connected
        // and the server has logged the app connection.
        ASSERT_TRUE(eventually([] { return g_room_number >= 0; }));
        ASSERT_TRUE(eventually([] { return g_share_app_sock.connected.load() != 0; }));
        ASSERT_TRUE(server.wait_for_log("app connection from"));
    }

    TempHome home_;
    ScriptedMessageBoxes boxes_;
    LogCapture log_;
    std::vector<std::shared_future<int>> threads_;
};

} // namespace

// This process acts as the sharer. 25 tiles are written and marked pending, and the sender
// announces all 25 to a headless viewer. Each fetched tile must equal its packed file on disk, and
// pending drops to 0 once sent.
TEST_F(TileTransfer, TheSharersTilesReachTheServerWholeAndAChangeGoesAgain)
{
    ServerProcess server;
    join(server);
    ASSERT_EQ(send_share_app_start(g_my_customer_id), 0);
    ASSERT_TRUE(server.wait_for_log("shares an application"));
    // The sharing flag is set by hand once the server has logged the share.
    g_sharing_app = 1;
    HeadlessPeer viewer("viewer");
    ASSERT_EQ(viewer.connect("127.0.0.1", server.port()), 0);
    ASSERT_GT(viewer.join_room("Lobby"), 0);

    // Tiles big enough for several data messages each, written as a capture pass writes them.
    for (int r = 0; r < app_grid_size; ++r)
        for (int c = 0; c < app_grid_size; ++c) {
            // 40 x 30 pixels at 4 bytes is 4800 bytes before packing, so a tile can span several
            // data messages of at most 900 bytes.
            ASSERT_EQ(write_tile_files(ShareGrid::app, r, c, pattern_tile(40, 30, static_cast<uint8_t>(r * 5 + c)), 75), 0);
            // version and pending rise together, as after a capture pass that changed the tile.
            ++tile_of(ShareGrid::app, r, c).version;
            ++tile_of(ShareGrid::app, r, c).pending;
        }
    start_tile_sender(ShareGrid::app);
    ASSERT_TRUE(viewer.await_count(MSG_SHARE_APP_TILE_NOTICE, 25));
    // The sender thread's flag falling to 0 shows the pass is over before any request is made.
    ASSERT_TRUE(eventually([] { return g_app_sender_running == 0; }));

    // Each fetch clears the viewer, asks for one tile on the application channel and joins every
    // data body that arrived before the end; the end body is empty if no end came.
    auto fetch = [&viewer](int field2) {
        viewer.clear();
        viewer.send(PeerChannel::app, MSG_SHARE_APP_TILE_REQUEST, field2);
        auto end = viewer.await_number(MSG_SHARE_APP_ONE_FILE_END);
        std::string bytes;
        for (const ArrivedMessage& m : viewer.arrived())
            if (m.head.number == MSG_SHARE_APP_ONE_FILE_DATA)
                bytes += m.body;
        return std::make_pair(end ? end->body : std::string(), bytes);
    };
    for (int r = 0; r < app_grid_size; ++r)
        for (int c = 0; c < app_grid_size; ++c) {
            auto [end, bytes] = fetch(tile_number(r, c));
            EXPECT_EQ(bytes, read_all(tile_z_path(ShareGrid::app, r, c))) << r << ":" << c;
            // "   1:" is the version field of the end body.
            EXPECT_EQ(end.substr(0, 5), "   1:");
            EXPECT_EQ(tile_of(ShareGrid::app, r, c).pending, 0);
        }

    // One tile changes: only it goes again, with its new version.
    viewer.clear();
    ASSERT_EQ(write_tile_files(ShareGrid::app, 3, 1, pattern_tile(40, 30, 200), 75), 0);
    ++tile_of(ShareGrid::app, 3, 1).version;
    ++tile_of(ShareGrid::app, 3, 1).pending;
    start_tile_sender(ShareGrid::app);
    // Only the changed tile is announced, and with version 2.
    auto notice = viewer.await_number(MSG_SHARE_APP_TILE_NOTICE);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->head.address, tile_number(3, 1));
    EXPECT_EQ(notice->body.substr(0, 5), "   2:");
    EXPECT_EQ(fetch(tile_number(3, 1)).second, read_all(tile_z_path(ShareGrid::app, 3, 1)));
    std::this_thread::sleep_for(100ms);
    // fetch cleared the viewer, so any notice counted here would be a second announcement.
    EXPECT_EQ(viewer.count(MSG_SHARE_APP_TILE_NOTICE), 0u);  // after the clear in fetch: nothing else was sent
}

// This process acts as the viewer. A headless sharer starts a share and uploads tiles; the viewer
// takes the announcement, asks for the tile, stores the packed file and unpacks it.
TEST_F(TileTransfer, TheViewerAsksForAnnouncedTilesAndUnpacksThem)
{
    ServerProcess server;
    join(server);
    HeadlessPeer sharer("sharer");
    ASSERT_EQ(sharer.connect("127.0.0.1", server.port()), 0);
    ASSERT_GT(sharer.join_room("Lobby"), 0);
    sharer.send(PeerChannel::main, MSG_SHARE_APP_START, sharer.customer_id());
    ASSERT_TRUE(sharer.await_number(MSG_202));

    // A tile file as a sharer makes it: a picture, gzipped.
    const std::string picture = read_all(TAMBLO_TEST_SOURCE_DIR "/README.md").substr(0, 3000);
    const std::string source = home_.root() + "/tile.bmp", packed = home_.root() + "/tile.bmp.gz";
    write_all(source, picture);
    ASSERT_EQ(z_compress_file(source, packed), 0);
    const std::string z = read_all(packed);
    // upload sends a begin, data in pieces of at most 900 bytes, and an end naming the version and
    // the packed size.
    auto upload = [&sharer](int field2, int version, const std::string& bytes) {
        sharer.send(PeerChannel::app, MSG_SHARE_APP_TILE_BEGIN, field2);
        for (size_t at = 0; at < bytes.size(); at += 900)
            sharer.send(PeerChannel::app, MSG_SHARE_APP_TILE_DATA, field2, bytes.substr(at, 900));
        char end[32];
        std::snprintf(end, sizeof end, "%4d:%8d", version, static_cast<int>(bytes.size()));
        sharer.send(PeerChannel::app, MSG_SHARE_APP_TILE_END, field2, end);
    };
    upload(tile_number(1, 2), 1, z);
    viewer_tile& view = view_tile_of(ShareGrid::app, 1, 2);
    // The version is taken before the file is unpacked; fresh follows the unpacking.
    ASSERT_TRUE(eventually([&view] { return view.local_version == 1 && tile_of(ShareGrid::app, 1, 2).fresh == 1; }));
    // local_size is the packed size, not the unpacked one.
    EXPECT_EQ(view.local_size, static_cast<int>(z.size()));
    EXPECT_EQ(view.server_version, 1);
    EXPECT_EQ(read_all(tile_picture_path(ShareGrid::app, 1, 2)), picture);
    EXPECT_EQ(tile_of(ShareGrid::app, 1, 2).fresh, 1);

    // A late joiner's counter list and the first rectangle ask for every tile held.
    clear_share_viewer();
    std::remove(tile_picture_path(ShareGrid::app, 1, 2).c_str());
    upload(tile_number(4, 4), 3, z);
    ASSERT_TRUE(eventually([] { return view_tile_of(ShareGrid::app, 4, 4).local_version == 3; }));
    // The alive message brings back the server's counter list, which shows tile (1, 2) at version
    // 1 again.
    ASSERT_EQ(send_app_viewer_alive(), 0);
    ASSERT_TRUE(eventually([] { return view_tile_of(ShareGrid::app, 1, 2).server_version == 1; }));
    // A first rectangle of 500 x 400 asks for every held tile, so (1, 2) is fetched and unpacked
    // again; the same message sets the view's width and board.
    do_share_app_window_rect_from_server("  10:  20: 500: 400", 19, 0);
    ASSERT_TRUE(eventually([] { return view_tile_of(ShareGrid::app, 1, 2).local_version == 1; }));
    EXPECT_EQ(read_all(tile_picture_path(ShareGrid::app, 1, 2)), picture);
    EXPECT_EQ(g_view_share_width, 500);
    EXPECT_EQ(g_current_board, 9);
}

// The cases run in order on one shared state, with no reset between them. After each one, tile (0,
// 1) must have no packed file, no group file, no picture, local version 0 and fresh 0, plus the
// expected log line where one is given.
TEST_F(TileTransfer, BadTileMessagesLeaveNoFileAndChangeNothing)
{
    const std::string z_path = tile_z_path(ShareGrid::app, 0, 1);
    const std::string group_path = tile_group_z_path(ShareGrid::app, 0, 1);
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* logged;
    };
    const Case cases[] = {
        { "data and end without a begin", [] {
             // With no begin, data and end are dropped without a log line.
             tile_receive_data(ShareGrid::app, TileWay::server, "abc", 3, 1);
             tile_receive_end(ShareGrid::app, TileWay::server, "   1:       3", 13, 1);
         }, nullptr },
        { "a begin without an end, then the next begin", [] {
             tile_receive_begin(ShareGrid::app, TileWay::server, 1);
             tile_receive_data(ShareGrid::app, TileWay::server, "abc", 3, 1);
             // The second begin discards tile 1's part; the end for tile 2, with no data, writes
             // nothing for tile 1.
             tile_receive_begin(ShareGrid::app, TileWay::server, 2);
             tile_receive_end(ShareGrid::app, TileWay::server, "   1:       0", 13, 2);
         }, "tile 2 begun before the end of tile 1: its part is thrown away.\n" },
        { "a tile outside the grid", [] {
             // 1281 is logged as outside the grid, and its data after the ignored begin is
             // dropped.
             tile_receive_begin(ShareGrid::app, TileWay::server, 5 * 256 + 1);
             tile_receive_data(ShareGrid::app, TileWay::server, "abc", 3, 5 * 256 + 1);
         }, "tile 1281 outside the grid: begin ignored.\n" },
        { "a chunk over 900 bytes", [] {
             tile_receive_begin(ShareGrid::app, TileWay::server, 1);
             std::string big(901, 'x');
             // 901 bytes, one over the limit, makes the receiver throw the tile away, so the end
             // finds nothing to finish.
             tile_receive_data(ShareGrid::app, TileWay::server, big.data(), 901, 1);
             tile_receive_end(ShareGrid::app, TileWay::server, "   1:     901", 13, 1);
         }, "tile data for 1 (901 bytes) does not belong to tile 1: the tile is thrown away.\n" },
        { "another tile's data", [] {
             tile_receive_begin(ShareGrid::app, TileWay::server, 1);
             tile_receive_data(ShareGrid::app, TileWay::server, "abc", 3, 2);
         }, "tile data for 2 (3 bytes) does not belong to tile 1: the tile is thrown away.\n" },
        { "a group datagram cut short", [] {
             // Room 1 matches the heads below, and the reset lets group tiles for the window be
             // taken at all. The data head then claims 500 bytes, but only three arrive.
             g_room_number = 1;
             do_app_tiles_reset_from_server(nullptr, 0, 0);
             on_multicast_tile_message(WireHead { 1, 1, MSG_SHARE_APP_TILE_BEGIN, 0 }, "", 0);
             on_multicast_tile_message(WireHead { 1, 1, MSG_SHARE_APP_TILE_DATA, 500 }, "abc", 3);
         }, "multicast tile message 216 cut short (3 of 500 bytes): dropped.\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send();
        EXPECT_FALSE(exists(z_path));
        EXPECT_FALSE(exists(group_path));
        EXPECT_FALSE(exists(tile_picture_path(ShareGrid::app, 0, 1)));
        EXPECT_EQ(view_tile_of(ShareGrid::app, 0, 1).local_version, 0);
        EXPECT_EQ(tile_of(ShareGrid::app, 0, 1).fresh, 0);
        if (c.logged)
            EXPECT_TRUE(log_.contains(c.logged));
    }

    // A broken gzip file: the size mismatch is logged, and the tile asked for again.
    const char broken[] = "\x1f\x8b\x08\x00broken";
    // Ten bytes arrive while the end claims five. The mismatch is logged and the version is not
    // taken; notices at 1 marks the tile for another request.
    tile_receive_begin(ShareGrid::app, TileWay::server, 1);
    tile_receive_data(ShareGrid::app, TileWay::server, broken, 10, 1);
    tile_receive_end(ShareGrid::app, TileWay::server, "   4:       5", 13, 1);
    EXPECT_TRUE(log_.contains("file_size mismatch in do_share_app_one_file_end_from_server. actual size:10, server size:5\n"));
    EXPECT_EQ(view_tile_of(ShareGrid::app, 0, 1).local_version, 0);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 0, 1).notices, 1);
    EXPECT_EQ(tile_of(ShareGrid::app, 0, 1).fresh, 0);

    // The sharer skips its own tiles from the group.
    g_sharing_app = 1;
    g_multicast_countdown = 0;
    on_multicast_tile_message(WireHead { 1, 1, MSG_SHARE_APP_TILE_BEGIN, 0 }, "", 0);
    EXPECT_FALSE(exists(group_path));
    EXPECT_EQ(g_multicast_countdown, 0);
}

TEST_F(TileTransfer, TheStalestTileIsAskedForFirstAndOnlyWhenAhead)
{
    // Sets one tile's bookkeeping directly, with no message involved.
    auto set = [](int r, int c, int server, int local, int notices) {
        viewer_tile& t = view_tile_of(ShareGrid::app, r, c);
        t.server_version = server;
        t.local_version = local;
        t.notices = notices;
    };
    // Ties: the first in row order.
    set(0, 3, 5, 2, 1);
    set(2, 0, 5, 2, 1);
    set(4, 4, 9, 0, 0);  // furthest ahead, but not announced
    // request_stalest_tile chooses among announced tiles whose server version is ahead of the
    // local one. (0, 3) and (2, 0) are both three versions behind: the first call takes (0, 3) and
    // clears its notices, the next takes (2, 0).
    EXPECT_TRUE(request_stalest_tile(ShareGrid::app));
    EXPECT_EQ(view_tile_of(ShareGrid::app, 0, 3).notices, 0);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 2, 0).notices, 1);
    EXPECT_TRUE(request_stalest_tile(ShareGrid::app));
    EXPECT_EQ(view_tile_of(ShareGrid::app, 2, 0).notices, 0);
    // Announced but not ahead: nothing.
    set(1, 1, 3, 3, 4);
    // Server and local versions are both 3: there are four notices but nothing to fetch, so the
    // call returns false and leaves the count alone.
    EXPECT_FALSE(request_stalest_tile(ShareGrid::app));
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 1).notices, 4);

    // While tiles arrive by multicast an announcement only lowers the countdown.
    g_multicast_countdown = 3;
    // The body "   7:     100" announces version 7 of a 100-byte tile. With the countdown at 3,
    // the notice only lowers it to 2, and the server version stays 3.
    do_share_app_tile_notice_from_server("   7:     100", 13, tile_number(1, 1));
    EXPECT_EQ(g_multicast_countdown, 2);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 1).server_version, 3);
    g_multicast_countdown = 0;
    do_share_app_tile_notice_from_server("   7:     100", 13, tile_number(1, 1));
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 1).server_version, 7);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 1).notices, 0);  // asked for

    // A counter list equal to the local pairs raises nothing; a reset clears all.
    clear_share_viewer();
    // Twenty-five entries of 13 characters, one per tile in row order, all version 0 and size 0.
    std::string list;
    for (int i = 0; i < 25; ++i)
        list += "   0:       0";
    do_app_tile_counter_from_server(list.data(), static_cast<int>(list.size()), 0);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(view_tile_of(ShareGrid::app, i / 5, i % 5).notices, 0);
    // Offset 13 * 7 is entry 7, which is tile (1, 2) in rows of five. Version 2 is ahead of local
    // 0, so one notice is raised.
    list.replace(13 * 7, 13, "   2:      40");
    do_app_tile_counter_from_server(list.data(), static_cast<int>(list.size()), 0);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 2).notices, 1);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 2).server_version, 2);
    // A reset sets both notices and the server version back to 0.
    do_app_tiles_reset_from_server(nullptr, 0, 0);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 2).notices, 0);
    EXPECT_EQ(view_tile_of(ShareGrid::app, 1, 2).server_version, 0);
}

// A tile unpacks to at most its cell of the size the share announced (as a
// ".bmp" of 32 bits a pixel, or a JPEG at its worst, with the file's header),
// or of the largest size a four-digit field gives while none is announced:
// a gzip bomb fills no disk, from the server or from the group.
TEST_F(TileTransfer, AReceivedTileUnpacksOnlyToWhatItsCellCanHold)
{
    g_room_number = 7;
    // 500 / 5 = 100 and 400 / 5 = 80.
    const std::string window_rect = "   0:   0: 500: 400";  // cells of 100 x 80
    // 1920 / 6 = 320 and 1080 / 6 = 180.
    const std::string screen_size = "1920:1080";            // cells of 320 x 180
    struct Case {
        const char* what;
        ShareGrid grid;
        TileWay way;
        const std::string* geometry;
        size_t plain_bytes;
        bool taken;
    };
    const Case cases[] = {
        { "a window's tile of its cell's 24-bit picture", ShareGrid::app, TileWay::server, &window_rect, 54 + 100 * 80 * 3, true },
        { "a window's tile past its cell", ShareGrid::app, TileWay::server, &window_rect, 200000, false },
        { "a window's bomb with no size announced", ShareGrid::app, TileWay::server, nullptr, 32u << 20, false },
        { "a screen's tile of its cell from the group", ShareGrid::desk, TileWay::group, &screen_size, 300000, true },
        { "a screen's tile past its cell from the group", ShareGrid::desk, TileWay::group, &screen_size, 600000, false },
        { "a screen's bomb from the server", ShareGrid::desk, TileWay::server, &screen_size, 32u << 20, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_share_viewer();
        forget_tile(c.grid, 1, 1);
        // window_rect is announced as the window's rectangle, any other geometry as the screen
        // size, and none as a bare reset.
        if (c.geometry == &window_rect)
            do_share_app_window_rect_from_server(c.geometry->data(), static_cast<int>(c.geometry->size()), 0);
        else if (c.geometry)
            do_share_desk_size_from_server(c.geometry->data(), static_cast<int>(c.geometry->size()), 0);
        else
            do_app_tiles_reset_from_server(nullptr, 0, 0);
        // 32u << 20 is 32 MiB of zeros in the bomb cases.
        const std::string packed = gzip_of(std::string(c.plain_bytes, '\0'));
        receive_tile(c.grid, c.way, tile_number(1, 1), packed);
        const long long unpacked = size_on_disk(tile_picture_path(c.grid, 1, 1));
        if (c.taken) {
            EXPECT_EQ(unpacked, static_cast<long long>(c.plain_bytes));
            EXPECT_EQ(tile_of(c.grid, 1, 1).fresh, 1);
            EXPECT_EQ(view_tile_of(c.grid, 1, 1).local_version, 1);
        } else {
            EXPECT_EQ(unpacked, -1) << "the bomb left " << unpacked << " bytes";
            EXPECT_EQ(tile_of(c.grid, 1, 1).fresh, 0);
            EXPECT_EQ(view_tile_of(c.grid, 1, 1).local_version, 0);
            EXPECT_EQ(view_tile_of(c.grid, 1, 1).notices, 1);  // asked for again
        }
    }
}

// The packed tile is bounded too while it arrives: a stream of data without
// an end stops growing the file once it passes what a tile can be packed.
TEST_F(TileTransfer, AStreamOfTileDataStopsAtTheTilesPackedBound)
{
    // 1200 messages of 900 bytes, 1 080 000 bytes in all, are sent with no end, and the packed
    // file's size is sampled after each one.
    g_room_number = 7;
    // 640 / 6 = 106 and 480 / 6 = 80.
    const std::string screen_size = " 640: 480";  // cells of 106 x 80
    std::string noise(900, '\0');
    for (TileWay way : { TileWay::group, TileWay::server }) {
        SCOPED_TRACE(way == TileWay::group ? "group" : "server");
        forget_tile(ShareGrid::desk, 0, 0);
        do_share_desk_size_from_server(screen_size.data(), static_cast<int>(screen_size.size()), 0);
        // The log count is taken before each way, so only that way's throw-away line is counted.
        const size_t lines_before = lines_with(log_, "packed bytes: the tile is thrown away");
        // -1 marks the server way, where first is not used.
        const int first = way == TileWay::group ? MSG_SHARE_DESK_TILE_BEGIN : -1;
        if (way == TileWay::group)
            on_multicast_tile_message(WireHead { 7, 0, first, 0 }, "", 0);
        else
            tile_receive_begin(ShareGrid::desk, way, 0);
        const std::string path = way == TileWay::group ? tile_group_z_path(ShareGrid::desk, 0, 0) : tile_z_path(ShareGrid::desk, 0, 0);
        long long largest = 0;
        for (int i = 0; i < 1200; ++i) {  // 1 MB
            for (size_t k = 0; k < noise.size(); ++k)
                noise[k] = static_cast<char>((i * 131 + k * 7) & 0xff);
            if (way == TileWay::group)
                on_multicast_tile_message(WireHead { 7, 0, first + 1, 900 }, noise.data(), 900);
            else
                tile_receive_data(ShareGrid::desk, way, noise.data(), 900, 0);
            largest = std::max(largest, size_on_disk(path));
        }
        // 112 x 80 pixels at six bytes, a JPEG's header and what gzip adds to it at its worst.
        EXPECT_LE(largest, 130000);
        // Once over the bound, the file is removed rather than left short, and the throw-away is
        // logged once however many messages follow.
        EXPECT_EQ(size_on_disk(path), -1);
        EXPECT_EQ(lines_with(log_, "packed bytes: the tile is thrown away") - lines_before, 1u);
    }
}

// Tiles from the group are taken only while the room's share of their kind
// runs, as the server's messages tell; anyone else on the network who knows
// the room number writes nothing and switches no view.
TEST_F(TileTransfer, GroupTilesAreTakenOnlyWhileTheRoomsShareRuns)
{
    // The steps run in order and build on each other. Each one runs its before, forgets tile (2,
    // 3), clears desktop mode and the countdown, sends one tile from the group, then checks files,
    // fresh, the countdown and desktop mode against taken.
    const std::string packed = gzip_of(std::string(5000, 'p'));
    std::string counter_list;
    for (int i = 0; i < 36; ++i)
        counter_list += "   0:       0";
    struct Step {
        const char* what;
        std::function<void()> before;
        ShareGrid grid;
        bool taken;
    };
    const Step steps[] = {
        { "no share announced: a window's tile", [] {}, ShareGrid::app, false },
        { "no share announced: a screen's tile", [] {}, ShareGrid::desk, false },
        { "a window shared: a screen's tile", [] { do_share_app_window_rect_from_server("   0:   0: 500: 400", 19, 0); },
          ShareGrid::desk, false },
        { "a window shared: its tile", [] {}, ShareGrid::app, true },
        { "another room", [] { g_room_number = 8; }, ShareGrid::app, false },
        { "the share ended", [] {
             // The room goes back to 7, but the window share has ended, so its tile is refused.
             g_room_number = 7;
             do_share_app_ended_from_server(nullptr, 0, 0);
         }, ShareGrid::app, false },
        { "a new share's reset", [] { do_app_tiles_reset_from_server(nullptr, 0, 0); }, ShareGrid::app, true },
        { "a screen's counter list", [&counter_list] {
             // The window share ends, and a screen's counter list of 36 entries starts the screen
             // share.
             do_share_app_ended_from_server(nullptr, 0, 0);
             do_desk_tile_counter_from_server(counter_list.data(), static_cast<int>(counter_list.size()), 0);
         }, ShareGrid::desk, true },
    };
    g_room_number = 7;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        forget_tile(step.grid, 2, 3);
        g_desktop_mode = 0;
        g_multicast_countdown = 0;
        receive_tile(step.grid, TileWay::group, tile_number(2, 3), packed);
        EXPECT_EQ(exists(tile_picture_path(step.grid, 2, 3)), step.taken);
        EXPECT_EQ(exists(tile_group_z_path(step.grid, 2, 3)), step.taken);
        EXPECT_EQ(tile_of(step.grid, 2, 3).fresh, step.taken ? 1 : 0);
        // A taken group tile starts the countdown at multicast_countdown_start; a screen tile also
        // switches to desktop mode.
        EXPECT_EQ(g_multicast_countdown, step.taken ? multicast_countdown_start : 0);
        EXPECT_EQ(g_desktop_mode, step.taken && step.grid == ShareGrid::desk ? 1 : 0);
    }
}

// One instance shares one thing at a time: the sharer of a window takes no
// screen tiles, from the group or the server, and its view stays on the window.
TEST_F(TileTransfer, ASharerTakesNoTilesOfTheOtherKind)
{
    // With g_sharing_app set, a screen size is announced, yet screen tiles are refused both from
    // the server and from the group.
    g_room_number = 7;
    g_sharing_app = 1;
    do_share_desk_size_from_server("1920:1080", 9, 0);
    const std::string packed = gzip_of(std::string(5000, 'd'));
    for (TileWay way : { TileWay::server, TileWay::group }) {
        SCOPED_TRACE(way == TileWay::group ? "group" : "server");
        receive_tile(ShareGrid::desk, way, tile_number(0, 2), packed);
        EXPECT_EQ(g_desktop_mode, 0);
        EXPECT_FALSE(exists(tile_picture_path(ShareGrid::desk, 0, 2)));
        EXPECT_EQ(tile_of(ShareGrid::desk, 0, 2).fresh, 0);
    }
}

// The program's own receive loop on the real group, in the private network:
// a stranger's datagrams for the room with no share running leave no file,
// no fresh tile and no desktop view behind.
TEST_F(TileTransfer, AStrangersTilesOnTheGroupLeaveNoTraceWithoutAShare)
{
    // Runs only when TAMBLO_NETNS is "1"; otherwise the test is skipped.
    if (!(std::getenv("TAMBLO_NETNS") && std::string(std::getenv("TAMBLO_NETNS")) == "1"))
        GTEST_SKIP() << "multicast runs only inside the private network namespace of make test";
    LoopbackListener listener;
    g_main_sock.host.set("127.0.0.1");
    g_main_sock.port = listener.port();
    ASSERT_EQ(g_main_sock.connect_server(), 0);
    g_room_number = 9731;  // a room no other test of the run uses
    // The receive thread must have joined the group on the loopback interface before the stranger
    // sends; inet_pton gives the address in network order, which is what joined_interface is
    // compared with.
    ASSERT_TRUE(start_multicast_recv_thread());
    in_addr lo {};
    ::inet_pton(AF_INET, "127.0.0.1", &lo);
    ASSERT_TRUE(wait_until([&] { return g_multicast_recv_sock.joined_interface() == lo.s_addr; }));

    GroupStranger stranger("127.9.9.0");
    ASSERT_TRUE(stranger.ok());
    // A 32 MiB bomb as screen tile 0, and a 5000-byte picture as window tile (1, 1), both for a
    // room with no share announced.
    const std::string bomb = gzip_of(std::string(32u << 20, '\0'));
    const std::string picture = gzip_of(std::string(5000, 'p'));
    auto send_tile = [&](int first, int field2, const std::string& packed) {
        ASSERT_TRUE(stranger.send(9731, field2, first, ""));
        for (size_t at = 0; at < packed.size(); at += 900)
            ASSERT_TRUE(stranger.send(9731, field2, first + 1, packed.substr(at, 900)));
        char end[32];
        std::snprintf(end, sizeof end, "%4d:%8d", 1, static_cast<int>(packed.size()));
        ASSERT_TRUE(stranger.send(9731, field2, first + 2, end));
    };
    send_tile(MSG_SHARE_DESK_TILE_BEGIN, 0, bomb);
    send_tile(MSG_SHARE_APP_TILE_BEGIN, tile_number(1, 1), picture);
    // The loop reads in order: once a master from a higher address sent this
    // client back to idle, the tiles before it have been handled.
    g_my_ip_address = 0x0100007f;
    // This client poses as master at its own address, so the election message can be seen to
    // arrive when the flag drops back to 0.
    g_is_multicast_master = 1;
    GroupStranger master("127.0.0.9");
    // The message is resent on each poll until the loop has handled one; since it reads in order,
    // the stranger's tiles were handled before it.
    ASSERT_TRUE(wait_until([&] {
        master.send(9731, 0, MSG_MASTER_ELECTING, format_text("%12d", 0x0900007f));
        return g_is_multicast_master == 0;
    }));
    // Neither tile left a packed or an unpacked file.
    EXPECT_EQ(size_on_disk(tile_group_z_path(ShareGrid::desk, 0, 0)), -1);
    EXPECT_EQ(size_on_disk(tile_picture_path(ShareGrid::desk, 0, 0)), -1);
    EXPECT_EQ(size_on_disk(tile_group_z_path(ShareGrid::app, 1, 1)), -1);
    EXPECT_EQ(size_on_disk(tile_picture_path(ShareGrid::app, 1, 1)), -1);
    EXPECT_EQ(tile_of(ShareGrid::app, 1, 1).fresh, 0);
    EXPECT_EQ(g_desktop_mode, 0);
    EXPECT_EQ(g_multicast_countdown, 0);
    // The globals changed here go back to their defaults for later tests.
    g_main_sock.close_socket();
    g_my_ip_address = 0;
    g_is_multicast_master = 0;
}

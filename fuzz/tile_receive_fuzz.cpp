// The viewer's tile receivers as the application connection's thread and the
// LAN group's thread feed them: begins, data and ends of both grids and both
// ways in any order, field 2 anything, bodies of any length (the tile files
// land in a folder of the run's own); the announcements, counter lists and
// geometry of the main connection; and the 28-byte input record. A tile's
// file that a receiver writes past what a tile can be stops the run as a
// crash would, and so do tile files of an input that together hold more
// than every tile of both grids can, and any file (even one a receiver then
// removes) past the largest bound any announcement allows; the files go
// before the next input.

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "fuzz/fuzz_input.h"
#include "sharing/remote_control.h"
#include "sharing/share_viewer.h"
#include "sharing/tile_transfer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct FileStamp {
    long long size = -1;
    long long changed_ns = 0;
};

FileStamp stamp_of(const std::string& path)
{
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0)
        return {};
    return { static_cast<long long>(s.st_size), static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec };
}

// The files of the tile an operation names, in both grids: a picture and
// the two packed files, each with its bound.
struct TileFiles {
    std::array<std::string, 6> paths;
    std::array<long long, 6> limits {};
    std::array<FileStamp, 6> before;
    int count = 0;

    explicit TileFiles(int field2)
    {
        for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk }) {
            int row = 0, column = 0;
            if (!split_tile_number(grid, field2, row, column))
                continue;
            for (const std::string& path : { tile_picture_path(grid, row, column), tile_z_path(grid, row, column),
                                             tile_group_z_path(grid, row, column) }) {
                paths[count] = path;
                limits[count] = count % 3 == 0 ? tile_unpack_limit(grid) : tile_packed_limit(grid);
                before[count] = stamp_of(path);
                ++count;
            }
        }
    }

    // Only what this operation wrote counts: an older file was bounded by the announcement of its time.
    void check() const
    {
        for (int i = 0; i < count; ++i) {
            FileStamp after = stamp_of(paths[i]);
            bool written = after.size != before[i].size || after.changed_ns != before[i].changed_ns;
            if (written && after.size > limits[i]) {
                std::fprintf(stderr, "%s holds %lld bytes, past its bound of %lld\n", paths[i].c_str(), after.size, limits[i]);
                std::abort();
            }
        }
    }
};

// What the files of a grid's tiles may hold together under today's
// announcements: each tile's picture and its two packed files, and the part
// a transfer of each way has open.
long long grid_bound(ShareGrid grid)
{
    const long long n = grid_size(grid);
    return n * n * (tile_unpack_limit(grid) + 2 * tile_packed_limit(grid)) + 2 * tile_packed_limit(grid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietMessageBoxes boxes;
    static const std::string tile_folder = [] {
        set_message_box_presenter(&boxes);
        std::string folder = "/tmp/tamblo_tile_fuzz_" + std::to_string(::getpid());
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        create_work_folders();
        // The group's tiles are taken in a room whose share the server announced.
        g_room_number = 1;
        // Nothing announced yet: the bounds are the largest any announcement allows.
        long long largest = 0;
        for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk })
            largest = std::max({ largest, tile_unpack_limit(grid), tile_packed_limit(grid) });
        cap_file_size(largest);
        std::string user;
        if (get_user_folder(user) != 0)
            std::abort();
        return user + "bmp/";
    }();
    // The announcements may shrink the bound after a file was written: the
    // largest of the input counts.
    std::array<long long, 2> bound { grid_bound(ShareGrid::app), grid_bound(ShareGrid::desk) };
    FuzzInput in(data, size);
    for (int i = 0; i < 100 && !in.empty(); ++i) {
        const uint8_t kind = in.u8();
        uint8_t b = in.u8();
        int field2 = b < 200 ? (b % 8) * 256 + b / 8 % 8 : (b == 255 ? -1 : 0x7fffffff - b);
        std::string_view body = in.bytes(in.u16() % 1200);
        std::vector<char> copy(body.begin(), body.end());
        copy.push_back('\0');
        const int len = static_cast<int>(body.size());
        const ShareGrid grid = kind & 1 ? ShareGrid::desk : ShareGrid::app;
        const TileWay way = kind & 2 ? TileWay::group : TileWay::server;
        const TileFiles files(field2);
        switch ((kind >> 2) % 10) {
        case 0: tile_receive_begin(grid, way, field2); break;
        case 1: tile_receive_data(grid, way, copy.data(), len, field2); break;
        case 2: tile_receive_end(grid, way, copy.data(), len, field2); break;
        case 3:
            on_multicast_tile_message(WireHead { 1, field2, 215 + in.u8() % 60, static_cast<int>(in.u16() % 1200) }, copy.data(), len);
            break;
        case 4: do_share_app_tile_notice_from_server(copy.data(), len, field2); break;
        case 5: do_desk_tile_counter_from_server(copy.data(), len, field2); break;
        case 6: do_app_tile_counter_from_server(copy.data(), len, field2); break;
        case 7: do_share_app_window_rect_from_server(copy.data(), len, field2); break;
        case 8: do_share_desk_size_from_server(copy.data(), len, field2); break;
        default: {
            InputRecord record;
            decode_input_record(copy.data(), len, record);
            break;
        }
        }
        files.check();
        bound[0] = std::max(bound[0], grid_bound(ShareGrid::app));
        bound[1] = std::max(bound[1], grid_bound(ShareGrid::desk));
    }
    const long long written = take_written(tile_folder);
    if (written > bound[0] + bound[1]) {
        std::fprintf(stderr, "the tile files hold %lld bytes, past their bound of %lld\n", written, bound[0] + bound[1]);
        std::abort();
    }
    return 0;
}

// Tile transfer end to end over a local tamblo-server: this process shares
// a 1920 x 1080 screen (in memory, desktop grid: 36 JPEG tiles of 320 x 180,
// and a 1920 x 1080 window: 25 BMP tiles of 384 x 216), a headless viewer
// asks for every announced tile as the program's viewer does, unpacks it,
// loads it and draws it into its picture of the screen as the share view
// paints. Timed from the change on the sharer's screen (the capture pass) to
// the last changed tile drawn at the viewer, for one tile and for the whole
// screen, with the bytes sent per change beside the raw pixels (24 bits).
// Targets: one tile under 100 ms, the whole screen under 1 s.

#include "bench/bench_figure.h"
#include "core/connections.h"
#include "core/control_messages.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "sharing/sharing_messages.h"
#include "sharing/tile_capture.h"
#include "sharing/tile_transfer.h"
#include "tests/support/headless_peer.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int width = 1920;
constexpr int height = 1080;

class MemoryFrame : public FrameSource {
public:
    explicit MemoryFrame(const std::vector<uint32_t>& pixels) : pixels_(pixels) {}
    bool grab(const platform::ScreenRect& r) override
    {
        left_ = r.left;
        top_ = r.top;
        return true;
    }
    const uint32_t* row(int y) const override { return pixels_.data() + static_cast<size_t>(top_ + y) * width + left_; }
    bool used_shared_memory() const override { return true; }

private:
    const std::vector<uint32_t>& pixels_;
    int left_ = 0;
    int top_ = 0;
};

// A screen with texture and grain, so the coders work as on a photograph
// rather than on flat colour: a harder case than most desktops.
void paint(std::vector<uint32_t>& frame, int x0, int y0, int w, int h, uint32_t seed)
{
    uint32_t noise = seed * 2654435761u;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint32_t base = (seed * 0x203040u + static_cast<uint32_t>((x / 16) * 0x010203 + (y / 16) * 0x030201)) & 0xe0e0e0;
            frame[static_cast<size_t>(y) * width + x] = base | ((noise >> 8) & 0x1f1f1f);
        }
}

// The viewer: asks for every tile announced, collects it, unpacks it.
class Viewer {
public:
    Viewer(uint16_t port, const std::string& folder) : folder_(folder)
    {
        peer_.set_listener([this](const ArrivedMessage& m) {
            const bool desk = m.head.number >= MSG_SHARE_DESK_TILE_NOTICE && m.head.number <= MSG_SHARE_DESK_ONE_FILE_END;
            const int notice = desk ? MSG_SHARE_DESK_TILE_NOTICE : MSG_SHARE_APP_TILE_NOTICE;
            const int one_data = desk ? MSG_SHARE_DESK_ONE_FILE_DATA : MSG_SHARE_APP_ONE_FILE_DATA;
            const int one_end = desk ? MSG_SHARE_DESK_ONE_FILE_END : MSG_SHARE_APP_ONE_FILE_END;
            if (m.head.number == notice) {
                peer_.send(PeerChannel::app, desk ? MSG_SHARE_DESK_TILE_REQUEST : MSG_SHARE_APP_TILE_REQUEST, m.head.address);
                return false;
            }
            if (m.head.number == one_data) {
                files_[m.head.address] += m.body;
                return false;
            }
            if (m.head.number == one_end) {
                std::string path = folder_ + "/tile";
                std::ofstream(path, std::ios::binary) << files_[m.head.address];
                z_uncompress_file(path, path + ".out");
                files_.erase(m.head.address);
                draw(path + ".out", desk, m.head.address / 256, m.head.address % 256);
                std::lock_guard lock(lock_);
                ++done_;
                last_ = Clock::now();
                return false;
            }
            return true;
        });
        peer_.connect("127.0.0.1", port);
        peer_.join_room("Lobby");
    }
    // Waits for count more tiles; the time the last one was unpacked.
    Clock::time_point wait_for(int count, int from)
    {
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard lock(lock_);
                if (done_ >= from + count)
                    return last_;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return {};
    }
    int done()
    {
        std::lock_guard lock(lock_);
        return done_;
    }
    // Tiles that did not load as pictures.
    int bad() const { return bad_.load(); }
    // How far what the viewer drew lies from the screen: the mean and the largest difference of a colour channel.
    std::pair<double, int> difference(const std::vector<uint32_t>& frame)
    {
        std::lock_guard lock(lock_);
        long long sum = 0;
        int largest = 0;
        for (int y = 0; y < height; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(screen_.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint32_t want = frame[static_cast<size_t>(y) * width + x];
                for (int shift : { 0, 8, 16 }) {
                    const int d = std::abs(static_cast<int>((row[x] >> shift) & 0xff) - static_cast<int>((want >> shift) & 0xff));
                    sum += d;
                    largest = std::max(largest, d);
                }
            }
        }
        return { static_cast<double>(sum) / (3.0 * width * height), largest };
    }

private:
    // As the share view paints a tile: loaded from its file, stretched into its place.
    void draw(const std::string& file, bool desk, int row, int column)
    {
        const int n = desk ? desk_grid_size : app_grid_size;
        const int w = width / n, h = height / n;
        QImage tile;
        if (!tile.load(QString::fromStdString(file), desk ? "JPG" : "BMP")) {
            ++bad_;
            return;
        }
        QPainter p(&screen_);
        p.drawImage(QRect(column * w, row * h, w, h), tile);
    }

    std::string folder_;
    HeadlessPeer peer_ { "viewer" };
    std::map<int, std::string> files_;  // the receive thread's own
    QImage screen_ { width, height, QImage::Format_RGB32 };  // the receive thread's own
    std::atomic<int> bad_ { 0 };
    std::mutex lock_;
    int done_ = 0;
    Clock::time_point last_;
};

long long z_bytes(ShareGrid grid, const std::vector<std::pair<int, int>>& tiles)
{
    long long sum = 0;
    for (auto [r, c] : tiles)
        sum += file_get_size(tile_z_path(grid, r, c));
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the picture formats
    TempHome home;
    ScriptedMessageBoxes boxes;
    set_message_box_presenter(&boxes);
    std::ofstream(home.root() + "/server.ini") << "[room]\nname = Lobby\n";
    ServerProcess server({ "--config", home.root() + "/server.ini" });
    create_work_folders();
    install_share_viewer_parts();
    set_main_handler(MSG_HELLO_MAIN, do_customer_id_from_server);
    set_main_handler(MSG_ROOM_ENTERED, do_room_entered_from_server);
    g_server_host.set("127.0.0.1");
    g_server_port = server.port();
    g_connected_to_server = 1;
    g_login_name.set("sharer");
    g_access_code.set("any");
    g_room_name.set("Lobby");
    g_room_number = -1;
    g_auto_login = 1;
    std::thread([] { g_recv_thread(); }).detach();
    std::thread([] { g_share_app_thread(); }).detach();
    for (int i = 0; i < 1000 && (g_room_number < 0 || !g_share_app_sock.connected); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Viewer viewer(server.port(), home.root());

    std::vector<uint32_t> frame(static_cast<size_t>(width) * height);
    paint(frame, 0, 0, width, height, 1);
    MemoryFrame source(frame);
    const double raw_full = static_cast<double>(width) * height * 3;

    struct Grid {
        ShareGrid grid;
        const char* name;
        int start_number;
    };
    for (const Grid& g : { Grid { ShareGrid::desk, "desktop (JPEG)", MSG_SHARE_DESK_START }, Grid { ShareGrid::app, "window (BMP)", MSG_SHARE_APP_START } }) {
        if (g.grid == ShareGrid::desk) {
            send_share_desk_start();
            g_sharing_desktop = 1;
            g_sharing_app = 0;
        } else {
            send_share_desk_stop();
            send_share_app_start(g_my_customer_id);
            g_sharing_desktop = 0;
            g_sharing_app = 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        TileCapturer capturer(g.grid);
        capturer.restart();
        const int n = grid_size(g.grid);
        // The first pass sends every tile: the whole screen.
        double best_full = 1e9, best_one = 1e9;
        long long full_bytes = 0, one_bytes = 0;
        TileGeometry geometry = tile_geometry(width, height, n);
        for (int run = 0; run < 5; ++run) {
            paint(frame, 0, 0, width, height, 10 + run);
            int before = viewer.done();
            auto start = Clock::now();
            capturer.set_refresh();  // a full comparison, as after a menu
            TilePass pass = capturer.run_pass({ 0, 0, width, height }, source, false);
            auto end = viewer.wait_for(static_cast<int>(pass.written.size()), before);
            if (pass.written.size() == static_cast<size_t>(n * n)) {
                best_full = std::min(best_full, std::chrono::duration<double, std::milli>(end - start).count());
                full_bytes = z_bytes(g.grid, pass.written);
            }
            // One tile changes.
            const platform::ScreenRect changed { geometry.tile_width * 2 + 10, geometry.tile_height * 2 + 10, 60, 40 };
            paint(frame, changed.left, changed.top, changed.width, changed.height, 100 + run);
            before = viewer.done();
            start = Clock::now();
            capturer.add_dirty(changed);  // the paint library's notice
            pass = capturer.run_pass({ 0, 0, width, height }, source, true);
            end = viewer.wait_for(static_cast<int>(pass.written.size()), before);
            if (pass.written.size() == 1) {
                best_one = std::min(best_one, std::chrono::duration<double, std::milli>(end - start).count());
                one_bytes = z_bytes(g.grid, pass.written);
            }
        }
        const auto [mean_difference, largest_difference] = viewer.difference(frame);
        const double raw_one = static_cast<double>(geometry.tile_width) * geometry.tile_height * 3;
        std::printf("%s, 1920x1080 over the local server:\n", g.name);
        std::printf("  one tile:    %7.1f ms (target 100 ms), %8lld bytes sent, %5.1f%% of the raw %0.f\n", best_one, one_bytes,
                    100.0 * static_cast<double>(one_bytes) / raw_one, raw_one);
        std::printf("  full screen: %7.1f ms (target 1000 ms), %8lld bytes sent, %5.1f%% of the raw %0.f\n", best_full,
                    full_bytes, 100.0 * static_cast<double>(full_bytes) / raw_full, raw_full);
        std::printf("  the viewer's picture beside the screen: %.2f of 255 apart in a colour on average, %d at most\n",
                    mean_difference, largest_difference);
        std::string name = std::string("share transfer, ") + g.name;
        bench_figure((name + ", one tile").c_str(), best_one, " ms", BenchTarget::at_most, 100);
        bench_figure((name + ", full screen").c_str(), best_full, " ms", BenchTarget::at_most, 1000);
    }
    if (viewer.bad() > 0)
        std::printf("%d tiles did not load at the viewer\n", viewer.bad());
    g_sharing_app = 0;
    g_sharing_desktop = 0;
    g_main_sock.close_socket();
    g_share_app_sock.close_socket();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    set_message_box_presenter(nullptr);
    std::fflush(stdout);
    // The quick exit below skips every destructor: the server goes first.
    server.stop();
    std::_Exit(0);
}

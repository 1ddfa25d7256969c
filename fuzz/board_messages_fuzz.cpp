// The whiteboard receivers as the main receive thread feeds them: drawing
// messages, the reload stream (actions, texts and fonts by index), bitmaps,
// navigation and the verify list, in any order onto the ten pages; and the
// slot pictures the file connection downloads among them. The slots' files
// land in a folder of the run's own: one an input leaves past its bound (a
// compressed file past what a download may hold, a picture past what it may
// unpack to, even one removed as it failed) stops the run as a crash would,
// and they go before the next.

#include "core/folders.h"
#include "core/messages.h"
#include "fuzz/fuzz_input.h"
#include "whiteboard/board_bmp_transfer.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every slot file under folder within its bound; then they all go.
void check_and_clear_slot_files(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const std::string name = entry.path().filename().string();
        const bool picture = name.find(".bmp") != std::string::npos;
        const long long bound = picture ? board_bmp_picture_limit : board_bmp_file_limit;
        const long long bytes = static_cast<long long>(entry.file_size(ec));
        if (bytes > bound) {
            std::fprintf(stderr, "%s holds %lld bytes, past its bound of %lld\n", entry.path().c_str(), bytes, bound);
            std::abort();
        }
    }
    take_written(folder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietMessageBoxes boxes;
    static const std::string slot_folder = [] {
        set_message_box_presenter(&boxes);
        // Deleted and downloaded slot pictures are files of this run's own.
        std::string folder = "/tmp/tamblo_board_fuzz_" + std::to_string(::getpid());
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        create_work_folders();
        // A picture never unpacks past its bound, and it is the largest file here.
        cap_file_size(board_bmp_picture_limit);
        std::string user;
        if (get_user_folder(user) != 0)
            std::abort();
        return user + "bmp/";
    }();
    static const std::vector<int> numbers = [] {
        std::vector<int> out = board_message_numbers();
        out.insert(out.end(), { MSG_BMP_DOWNLOAD_BEGIN, MSG_BMP_DOWNLOAD_DATA, MSG_BMP_DOWNLOAD_END });
        return out;
    }();
    FuzzInput in(data, size);
    board_model_setup();
    g_offline_board = 0;
    g_board_count = 10;
    for (int i = 0; i < 200 && !in.empty(); ++i) {
        int number = numbers[in.u8() % numbers.size()];
        // Mostly a page, sometimes anything field 2 can say.
        uint8_t b = in.u8();
        int board = b < 240 ? b % 12 : (b == 255 ? 999 : -1 - b % 3);
        std::string_view body = in.bytes(in.u16() % 8173);
        // The receive buffer has a zero byte behind every body.
        std::vector<char> copy(body.begin(), body.end());
        copy.push_back('\0');
        const int len = static_cast<int>(body.size());
        switch (number) {
        case MSG_BMP_DOWNLOAD_BEGIN: bmp_download_begin_from_server(copy.data(), len, board); break;
        case MSG_BMP_DOWNLOAD_DATA: bmp_download_data_from_server(copy.data(), len); break;
        case MSG_BMP_DOWNLOAD_END: bmp_download_end_from_server(copy.data(), len); break;
        default: board_dispatch_message(WireHead { 0, board, number, len }, copy.data(), len); break;
        }
    }
    bmp_download_abort("the input ended");
    board_model_free();
    check_and_clear_slot_files(slot_folder);
    g_board_count = 1;
    return 0;
}

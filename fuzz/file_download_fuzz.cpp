// Downloads of shared files as the file connection's thread takes them: the
// asks, begins with any size text, data of any length, ends, cancels and a
// lost connection in any order. The files land in a folder of the run's own.
// After every message the folder may hold the last whole download and the
// one running, each at most the size its begin announced: more stops the run
// as a crash would (a part file past its size is gone once its download
// fails, so the check cannot wait for the input's end; what stdio still
// buffers shows a buffer later). The files go before the next input.

#include "core/connections.h"
#include "core/folders.h"
#include "fuzz/fuzz_input.h"
#include "sharing/file_share.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

// The far end of a connection: what the client sends there is read away.
struct FarEnd {
    int fd = -1;

    void connect(Cwf_socket& socket)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0 || socket.attach_connected(fds[0]) != 0)
            std::abort();
        fd = fds[1];
    }
    void drain() const
    {
        char buffer[4096];
        while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    }
};

// The bytes of the files in folder.
long long bytes_in(const std::string& folder)
{
    long long total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            total += static_cast<long long>(entry.file_size(ec));
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietMessageBoxes boxes;
    static FarEnd file_end, main_end;
    static const std::string folder = [] {
        set_message_box_presenter(&boxes);
        file_end.connect(g_file_sock);
        main_end.connect(g_main_sock);
        // The dialog returns at once: the messages below are its download.
        file_share_windows().run_download_dialog = [] { return 0; };
        // The user folder (the debug log) is the run's own too.
        std::string path = "/tmp/tamblo_download_fuzz_" + std::to_string(::getpid());
        setenv("XDG_DATA_HOME", path.c_str(), 1);
        create_work_folders();
        path += "/chosen";
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::string local_path = folder + "/got.bin";
    FuzzInput in(data, size);
    // The size of the download last renamed into place.
    long long whole = 0;
    for (int i = 0; i < 100 && !in.empty(); ++i) {
        const uint8_t kind = in.u8();
        std::string_view body = in.bytes(in.u16() % 1200);
        // The receive buffer has a zero byte behind every body.
        std::vector<char> copy(body.begin(), body.end());
        copy.push_back('\0');
        const int len = static_cast<int>(body.size());
        switch (kind % 7) {
        case 0: file_share_download("shared.bin", local_path); break;
        case 1: {
            // Mostly a small size, so that data can fill it; sometimes any text.
            std::string text = kind & 0x80 ? std::string(body) : std::to_string(static_cast<int>(in.u16()) - 8);
            std::vector<char> size_text(text.begin(), text.end());
            size_text.push_back('\0');
            do_file_download_begin_from_server(size_text.data(), static_cast<int>(text.size()), 0);
            break;
        }
        case 2:
        case 3: do_file_download_data_from_server(copy.data(), len, 0); break;
        case 4: {
            const long long total = g_file_transfer.download_total;
            do_file_download_end_from_server(copy.data(), len, 0);
            if (download_state() == DownloadState::done)
                whole = total;
            break;
        }
        case 5: download_cancel_from_dialog(); break;
        default: file_share_connection_ended(); break;
        }
        const long long running = download_state() == DownloadState::running ? g_file_transfer.download_total.load() : 0;
        const long long written = bytes_in(folder);
        if (written > whole + running) {
            std::fprintf(stderr, "the downloads hold %lld bytes for %lld announced\n", written, whole + running);
            std::abort();
        }
    }
    file_share_connection_ended();
    file_end.drain();
    main_end.drain();
    take_written(folder);
    return 0;
}

/*
 * Runs the client side of shared files: uploads go through a worker thread that reads the measured
 * file in pieces and sends them on the file connection, and downloads are written by the file
 * connection's receivers into a new part file that is renamed only on a whole end. List and
 * clipboard messages are passed on to the files page. Transfer progress lives in g_file_transfer's
 * atomics, which the progress dialogs or a headless wait loop poll; the download's FILE and part
 * path are guarded by download_lock, because the receiver thread and the UI's Cancel both close
 * them. An upload runs prepare_upload and then run_prepared_upload (150, thread, dialog), and the
 * server's 164 or 165 decides its verdict; a download goes announced, then 154 opens the part, 155
 * appends and 156 renames or deletes. None of the server's replies arrive until
 * install_file_share_handlers has run.
 */
#include "sharing/file_share.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/window_messages.h"
#include "core/wire_head.h"
#include "platform/sys/clock.h"
#include "core/string_table.h"
#include "core/ui_text.h"
#include "platform/sys/threads.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

FileTransferState g_file_transfer;

namespace {

// Width of the size field at the tail of a list entry: parse_file_list_entry reads the number from
// the body's last 14 bytes.
constexpr int list_size_chars = 14;

// The download's part file: written by the file thread, closed by it or by
// the dialog's Cancel on the UI thread.
std::mutex& download_lock()
{
    static std::mutex m;
    return m;
}
// Non-null only from a 154 that opened the part until it is closed; every read or write of it
// holds download_lock.
std::FILE* g_download_file = nullptr;
// Filled by create_unique_file and cleared before each new part, so a failed create leaves no name
// to unlink.
std::string g_download_part_path;
// Downloads given up before their 156 arrived: what the server still sends
// for them (their 154, 155 and 156) comes ahead of the next download's.
int g_stale_download_ends = 0;
// Marks that the current download's 156 has been counted, either handled or charged by a Cancel.
// Without it, a Cancel after the end would add a stale end that never comes, and the next
// download's 154 would be dropped.
bool g_download_end_seen = false;

void set_state(DownloadState state) { g_file_transfer.download_state = static_cast<int>(state); }

// Under download_lock.
void close_part(bool keep)
{
    // Acts only while a part is open, so a second call is a no-op; keep false deletes the part as
    // well.
    if (g_download_file) {
        std::fclose(g_download_file);
        g_download_file = nullptr;
        if (!keep && !g_download_part_path.empty())
            ::unlink(g_download_part_path.c_str());
    }
}

// The first two head fields are zero. It returns -1 when the head cannot carry the body's length
// or when fewer bytes than the whole message were sent.
int send_on(Cwf_socket& socket, int number, std::string_view body)
{
    WireHead head { 0, 0, number, static_cast<int>(body.size()) };
    if (!wire_head_fits(head))
        return -1;
    std::string message = format_wire_head(head);
    message.append(body);
    int length = static_cast<int>(message.size());
    return socket.my_send_fixed_len(message.data(), length) == length ? 0 : -1;
}

// Waits for the transfer without a window (headless use).
int wait_without_window(const std::function<bool()>& done, const std::function<bool()>& ok)
{
    // Polls every 5 ms with no time limit; ok is asked only once done holds.
    while (!done())
        platform::sleep_ms(5);
    return ok() ? IDOK : IDCANCEL;
}

bool download_under_way()
{
    // Only announced and running still expect server messages; every other state has ended.
    DownloadState s = download_state();
    return s == DownloadState::announced || s == DownloadState::running;
}

// Said in a box; false for a path the system cannot hold.
bool refuse_path_that_does_not_fit(const std::string& path)
{
    if (local_path_fits(path))
        return true;
    message_box_printf("%s", tr_text(local_path_too_long_text).c_str());
    return false;
}

} // namespace

// A cancelled upload's thread sends its cancel and end before it stops; the
// next upload waits for that, so their messages never mix.
bool previous_upload_ended()
{
    // Waits in 5 ms steps for at most send_lock_wait_ms plus one more second.
    for (int waited = 0; g_file_transfer.upload_running == 1 && waited < send_lock_wait_ms + 1000; waited += 5)
        platform::sleep_ms(5);
    // A thread still running at that point blocks the new upload, so two uploads' messages never
    // share the file connection.
    if (g_file_transfer.upload_running == 1) {
        message_box_printf("File uploading failed half way.");
        return false;
    }
    return true;
}

DownloadState download_state() { return static_cast<DownloadState>(g_file_transfer.download_state.load()); }

bool download_file_open()
{
    // The lock keeps the answer from racing a receiver or Cancel that is closing the part.
    std::lock_guard hold(download_lock());
    return g_download_file != nullptr;
}

std::string share_bare_name(std::string_view path)
{
    // Examples: "C:\docs\a.txt" gives "a.txt", "dir/" gives "", and a path with no separator comes
    // back whole.
    size_t cut = path.find_last_of("/\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

FileShareWindows& file_share_windows()
{
    // Function-local static: sharing/ui fills its two functions, and empty ones mean the headless
    // waits are used.
    static FileShareWindows windows;
    return windows;
}

// ---- uploads ---------------------------------------------------------------

std::string upload_login_refusal()
{
    // Login is checked before room. file_share_upload compares against this exact first string to
    // pick its box, so the two texts must stay in step.
    if (g_logged_in != 1)
        return "You have to login to upload files.";
    if (g_room_number < 0)
        return "You have to enter a meeting room to upload files.";
    return {};
}

int prepare_upload(const std::string& path, const char* open_failure_text)
{
    // Counters are reset before the open, so a file that cannot be opened leaves upload_total at
    // zero.
    g_file_transfer.upload_local_path.set(path);
    g_file_transfer.upload_sent = 0;
    g_file_transfer.upload_total = 0;
    g_file_transfer.upload_cancel = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        message_box_printf("%s", open_failure_text);
        return -1;
    }
    struct stat info {};
    // Only a regular file is accepted. Its size is taken here and the stream closed; the thread
    // later reopens the file by path.
    if (::fstat(::fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(f);
        message_box_printf("Bad file handle while open file\n");
        return -1;
    }
    std::fclose(f);
    // This size is the most the thread will send, even if the file grows.
    g_file_transfer.upload_total = static_cast<long long>(info.st_size);
    return 0;
}

int run_prepared_upload(const std::string& bare_name)
{
    // Verdict and pending are set before 150 goes out, so a quick 164 or 165 is not dropped by its
    // handler.
    g_file_transfer.upload_verdict = static_cast<int>(UploadVerdict::waiting);
    g_file_transfer.upload_refusal.set("");
    g_file_transfer.upload_pending = 1;
    if (send_on(g_file_sock, MSG_FILE_UPLOAD_BEGIN, bare_name) != 0) {
        g_file_transfer.upload_pending = 0;
        message_box_printf("File sock connection lost, need reconnect to server");
        return -1;
    }
    // Running is set before the thread starts, so upload_finished never reads an unstarted thread
    // as ended.
    g_file_transfer.upload_running = 1;
    g_file_transfer.upload_result = 0;
    // A thread that cannot start leaves no flags set and returns -1 without a box.
    if (!platform::start_thread("file upload", [] { file_upload_thread(); })) {
        g_file_transfer.upload_running = 0;
        g_file_transfer.upload_pending = 0;
        return -1;
    }
    int result = 0;
    if (file_share_windows().run_upload_dialog)
        result = file_share_windows().run_upload_dialog();
    else
        result = wait_without_window(upload_finished, upload_succeeded);
    // Cleared after the dialog, so a 164 that arrives later is dropped and a late 165 is ignored.
    g_file_transfer.upload_pending = 0;
    // A refusal overrides the dialog's result and shows the server's reason, translated.
    if (g_file_transfer.upload_verdict == static_cast<int>(UploadVerdict::refused)) {
        message_box_printf("The upload of %s failed:\n%s", bare_name.c_str(),
                           tr_text(g_file_transfer.upload_refusal.get().c_str()).c_str());
        return -1;
    }
    return result == IDOK ? 0 : -1;
}

bool upload_finished()
{
    // A refusal ends the upload at once, while the thread may still be stopping.
    if (g_file_transfer.upload_verdict == static_cast<int>(UploadVerdict::refused))
        return true;
    // Otherwise the thread must be over and must have either failed or been kept. For example, a
    // thread result of 0 with verdict waiting is not finished yet: the 165 is still awaited.
    return g_file_transfer.upload_running == 0
        && (g_file_transfer.upload_result != 0 || g_file_transfer.upload_verdict == static_cast<int>(UploadVerdict::kept));
}

bool upload_succeeded()
{
    return g_file_transfer.upload_running == 0 && g_file_transfer.upload_result == 0
        && g_file_transfer.upload_verdict == static_cast<int>(UploadVerdict::kept);
}

void do_file_upload_refused_from_server(const char* body, int len, int)
{
    // A refusal arriving outside the span from 150 to the dialog's end belongs to no upload.
    if (g_file_transfer.upload_pending == 0) {
        dbg_log("upload refusal with no upload under way: dropped.\n");
        return;
    }
    // Cut to 255 characters, the capacity of upload_refusal.
    g_file_transfer.upload_refusal.set(cut_copy(body_text(body, len), 255));
    // The thread stops sending what the server drops anyway.
    g_file_transfer.upload_cancel = 1;
    g_file_transfer.upload_verdict = static_cast<int>(UploadVerdict::refused);
}

void do_file_upload_stored_from_server(const char*, int, int)
{
    if (g_file_transfer.upload_pending == 1)
        g_file_transfer.upload_verdict = static_cast<int>(UploadVerdict::kept);
}

int file_share_upload(const std::string& path_text)
{
    if (std::string refusal = upload_login_refusal(); !refusal.empty()) {
        // The box is chosen by which of the two refusals came back.
        message_box_id(refusal == "You have to login to upload files." ? 33937 : 33938);
        return -1;
    }
    const std::string& path = path_text;
    // An empty path or one of only spaces is refused.
    if (path.find_first_not_of(' ') == std::string::npos) {
        message_box_id(33939);
        return -1;
    }
    if (!refuse_path_that_does_not_fit(path))
        return -1;
    std::string bare = share_bare_name(path);
    // Names over share_name_limit could not be requested back, since 153 carries 63 characters.
    if (bare.size() > share_name_limit) {
        message_box_printf("The file name %s is longer than 63 characters. Please rename the file to upload it.", bare.c_str());
        return -1;
    }
    // The previous upload must be over before prepare_upload resets the state its thread still
    // reads.
    if (!previous_upload_ended() || prepare_upload(path, "failed to open file to read.") != 0)
        return -1;
    // Checked after measuring. For example, 25,000,000 bytes exceeds 20,000,000 and the box shows
    // 25000000.
    if (g_file_transfer.upload_total > share_upload_limit) {
        // The size as the box's "%d" shows it: every size above the limit fits an int.
        const char* text = string_table_text(33991);
        message_box_printf(tr_text(text).c_str(), static_cast<int>(std::min<long long>(g_file_transfer.upload_total, 0x7fffffff)));
        return -1;
    }
    return run_prepared_upload(bare);
}

// The office path skips the login, room, name-length and size checks and goes straight to
// measuring.
int upload_file_with_progress(const std::string& path)
{
    if (!refuse_path_that_does_not_fit(path))
        return -1;
    std::string bare = share_bare_name(path);
    if (!previous_upload_ended() || prepare_upload(path, "failed to open file to read.") != 0)
        return -1;
    return run_prepared_upload(bare);
}

int file_upload_thread()
{
    int result = -1;
    try {
        result = [] {
            // An m_sock of 0 means there is no file connection.
            if (g_file_sock.m_sock == 0) {
                message_box_printf("File sock connection lost, need reconnect to server");
                return -1;
            }
            std::FILE* f = std::fopen(g_file_transfer.upload_local_path.get().c_str(), "rb");
            if (!f) {
                message_box_printf("failed to open target file in file upload thread.");
                return -1;
            }
            // Snapshot of the measured size; the loop compares against it, not the live file.
            const long long total = g_file_transfer.upload_total;
            std::array<char, share_upload_piece> piece {};
            bool stopped = false;
            // What the file held when it was measured: a file that grows meanwhile is not sent past it.
            while (g_file_transfer.upload_sent < total) {
                // Checked before each piece; it is set by the dialog's Cancel, a 164, or the
                // connection's end.
                if (g_file_transfer.upload_cancel == 1) {
                    stopped = true;
                    break;
                }
                // The smaller of the remainder and one piece. For example, total 2500 with 2000
                // sent asks for 500.
                size_t want = static_cast<size_t>(std::min<long long>(total - g_file_transfer.upload_sent, piece.size()));
                size_t got = std::fread(piece.data(), 1, want, f);
                // A read that returns nothing ends the loop; only a stream error marks the upload
                // as stopped.
                if (got == 0) {
                    if (std::ferror(f)) {
                        message_box_printf("read file failed.");
                        stopped = true;
                    }
                    break;
                }
                // A failed send returns without 162 or 152, since the connection cannot carry
                // them.
                if (send_on(g_file_sock, MSG_FILE_UPLOAD_DATA, std::string_view(piece.data(), got)) != 0) {
                    std::fclose(f);
                    message_box_printf("File uploading failed half way.");
                    return -1;
                }
                // The dialog reads this counter for progress.
                g_file_transfer.upload_sent += static_cast<long long>(got);
            }
            std::fclose(f);
            // A cut upload is cancelled on the file connection first, in order
            // with its data, so the end that follows never stores it.
            if (stopped && send_on(g_file_sock, MSG_FILE_UPLOAD_CANCEL, {}) != 0) {
                message_box_printf("File uploading failed half way.");
                return -1;
            }
            if (send_on(g_file_sock, MSG_FILE_UPLOAD_END, {}) != 0) {
                message_box_printf("File uploading failed half way.");
                return -1;
            }
            return stopped ? -1 : 0;
        }();
    } catch (...) {
        dbg_log("exception in file_upload_thread.\n");
    }
    // The result is stored before running is cleared, so a poller that sees running 0 reads the
    // final result.
    g_file_transfer.upload_result = result;
    g_file_transfer.upload_running = 0;
    return result;
}

void upload_cancel_from_dialog()
{
    // The flag stops the thread before its next piece, and the thread then sends its own 162 on
    // the file connection; this 162 goes on the main connection.
    g_file_transfer.upload_cancel = 1;
    send_on(g_main_sock, MSG_FILE_UPLOAD_CANCEL, {});
}

// ---- downloads -------------------------------------------------------------

int send_file_download_request(const std::string& name)
{
    // The name is cut to 63 characters, the most 153 carries.
    return send_on(g_file_sock, MSG_FILE_DOWNLOAD_REQUEST, cut_copy(name, share_name_limit));
}

int send_file_list_refresh() { return send_on(g_file_sock, MSG_FILE_LIST_REFRESH, {}); }

int send_file_delete(const std::string& name) { return send_on(g_file_sock, MSG_FILE_DELETE, cut_copy(name, share_name_limit)); }

int file_share_download(const std::string& remote_name, const std::string& local_path)
{
    if (!refuse_path_that_does_not_fit(local_path))
        return IDCANCEL;
    {
        // The reset happens under the lock so a receiver never sees half of it; any earlier part
        // is closed and deleted.
        std::lock_guard hold(download_lock());
        close_part(false);
        g_file_transfer.download_remote_name.set(remote_name);
        g_file_transfer.download_local_path.set(local_path);
        g_download_part_path.clear();
        g_file_transfer.download_total = 0;
        g_file_transfer.download_done = 0;
        g_file_transfer.download_cancel = 0;
        g_file_transfer.download_failed = 0;
        g_download_end_seen = false;
        // Announced is set before 153 is sent, so its 154 finds a download waiting.
        set_state(DownloadState::announced);
    }
    // A failed request ends the download as lost, and the dialog sees this on its first poll.
    if (send_file_download_request(remote_name) != 0) {
        std::lock_guard hold(download_lock());
        set_state(DownloadState::lost);
    }
    if (file_share_windows().run_download_dialog)
        return file_share_windows().run_download_dialog();
    // Headless: waits until the download leaves announced or running; IDOK only for done.
    return wait_without_window([] { return !download_under_way(); }, [] { return download_state() == DownloadState::done; });
}

void download_cancel_from_dialog()
{
    // The cancel goes out on both connections before the lock is taken.
    send_on(g_main_sock, MSG_FILE_DOWNLOAD_CANCEL, {});
    send_on(g_file_sock, MSG_FILE_DOWNLOAD_CANCEL, {});
    std::lock_guard hold(download_lock());
    g_file_transfer.download_cancel = 1;
    DownloadState s = download_state();
    // A download the server may still answer, whose 156 has not been seen, owes one end. Its
    // remaining 154 and 155 are ignored until that 156 brings the count back down. For example,
    // Cancel while running sets the count to 1, the rest of the 155s are dropped, the 156 makes it
    // 0, and the next 154 is taken.
    if ((s == DownloadState::announced || s == DownloadState::running || s == DownloadState::failed) && !g_download_end_seen)
        ++g_stale_download_ends;
    g_download_end_seen = true;
    close_part(false);
    // Cleared so the user's own cancel is not reported as a failure.
    g_file_transfer.download_failed = 0;
    // States that had already ended are kept, so download_outcome_text still reports missing or
    // incomplete.
    if (s == DownloadState::announced || s == DownloadState::running)
        set_state(DownloadState::cancelled);
}

bool download_check_connection()
{
    // A socket that is still present means nothing to end here.
    if (g_file_sock.m_sock != 0)
        return false;
    std::lock_guard hold(download_lock());
    if (!download_under_way())
        return false;
    close_part(false);
    set_state(DownloadState::lost);
    return true;
}

void file_share_connection_ended()
{
    std::lock_guard hold(download_lock());
    // Whatever the old connection still had for us died with it.
    g_stale_download_ends = 0;
    // An upload waiting for the server's word never gets it now.
    if (g_file_transfer.upload_pending == 1 && g_file_transfer.upload_verdict == static_cast<int>(UploadVerdict::waiting)) {
        g_file_transfer.upload_refusal.set("File sock connection lost, need reconnect to server");
        g_file_transfer.upload_cancel = 1;
        g_file_transfer.upload_verdict = static_cast<int>(UploadVerdict::refused);
    }
    // A download still expecting data can never finish, so its part is deleted.
    if (download_under_way()) {
        close_part(false);
        set_state(DownloadState::lost);
    }
}

std::string download_outcome_text()
{
    std::string name = g_file_transfer.download_remote_name.get();
    // Done, cancelled, failed and idle give no text.
    switch (download_state()) {
    case DownloadState::missing: return format_text(tr_text("%s is no longer in share.").c_str(), name.c_str());
    case DownloadState::incomplete:
        return format_text(tr_text("Download of %s is incomplete: %d of %d bytes.").c_str(), name.c_str(),
                           static_cast<int>(g_file_transfer.download_done.load()),
                           static_cast<int>(g_file_transfer.download_total.load()));
    case DownloadState::lost:
        return format_text(tr_text("The connection to the server was lost: the download of %s was not finished.").c_str(),
                           name.c_str());
    default: return {};
    }
}

void do_file_download_begin_from_server(const char* body, int len, int)
{
    std::lock_guard hold(download_lock());
    // While ends are owed, this 154 belongs to a download that was given up.
    if (g_stale_download_ends > 0)
        return;
    if (download_state() != DownloadState::announced) {
        dbg_log("download begin with no download asked for: dropped.\n");
        return;
    }
    long long total = 0;
    std::string text = body_text(body, len);
    // The body is a decimal size; a negative one means the server has no such file, and that
    // download's 156 then finds it missing and returns.
    if (std::sscanf(text.c_str(), "%lld", &total) != 1) {
        dbg_log("download begin without a size: dropped.\n");
        return;
    }
    if (total < 0) {
        set_state(DownloadState::missing);
        return;
    }
    close_part(false);
    std::string path = g_file_transfer.download_local_path.get();
    // A name nobody else uses, beside the chosen path so that the rename at
    // the end stays in one file system: a "<name>.part" of the user's is
    // never written, renamed or deleted.
    g_download_part_path.clear();
    // The folder is the path up to and including its last '/'. A path with no '/' makes rfind
    // return npos, and npos + 1 is 0, giving an empty folder.
    int fd = create_unique_file(path.substr(0, path.rfind('/') + 1), download_part_prefix, download_part_suffix,
                                g_download_part_path);
    // If fdopen fails, the descriptor is closed and the new file unlinked, so nothing is left
    // behind.
    g_download_file = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
    if (!g_download_file) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(g_download_part_path.c_str());
        }
        g_download_part_path.clear();
        g_file_transfer.download_failed = 1;
        set_state(DownloadState::failed);
        // Posted rather than shown, since this runs on the receive thread.
        message_box_post_printf("Failed to open download file: %s\n\n. Please close the application that is using it.",
                                path.c_str());
        return;
    }
    g_file_transfer.download_total = total;
    g_file_transfer.download_done = 0;
    set_state(DownloadState::running);
}

void do_file_download_data_from_server(const char* body, int len, int)
{
    std::lock_guard hold(download_lock());
    // Data for a given-up download and empty bodies are ignored.
    if (g_stale_download_ends > 0 || len <= 0)
        return;
    // After a Cancel, any data still arriving is dropped and the part is deleted.
    if (g_file_transfer.download_cancel == 1) {
        close_part(false);
        return;
    }
    if (!g_download_file) {
        // Before the 154 or after the end: no download open to take it.
        dbg_log("download data with no download open: dropped.\n");
        return;
    }
    // For example, total 1000, done 900 and len 200 gives 1100 > 1000: done becomes 1100, the part
    // is deleted and the download is incomplete.
    if (g_file_transfer.download_done + len > g_file_transfer.download_total) {
        dbg_log("download data past the announced size: the download is given up.\n");
        g_file_transfer.download_done += len;
        close_part(false);
        set_state(DownloadState::incomplete);
        return;
    }
    // A short write ends the download as failed and deletes the part.
    if (std::fwrite(body, 1, static_cast<size_t>(len), g_download_file) != static_cast<size_t>(len)) {
        dbg_log("write failed in do_file_download_data_from_server.\n");
        close_part(false);
        g_file_transfer.download_failed = 1;
        set_state(DownloadState::failed);
        return;
    }
    g_file_transfer.download_done += len;
}

void do_file_download_end_from_server(const char*, int, int)
{
    std::lock_guard hold(download_lock());
    // Consumes one owed end; this 156 belongs to a download that was given up.
    if (g_stale_download_ends > 0) {
        --g_stale_download_ends;
        return;
    }
    g_download_end_seen = true;
    DownloadState s = download_state();
    if (s == DownloadState::missing) {
        return;
    }
    // Incomplete, failed, cancelled, lost or announced downloads have nothing left to finish here.
    if (s != DownloadState::running || !g_download_file)
        return;
    const bool whole = g_file_transfer.download_done == g_file_transfer.download_total;
    // Both the flush and the close must succeed; the close runs even if the flush failed.
    bool closed = std::fflush(g_download_file) == 0;
    closed = std::fclose(g_download_file) == 0 && closed;
    g_download_file = nullptr;
    std::string path = g_file_transfer.download_local_path.get();
    // The part becomes the chosen path only when every announced byte was written, the close
    // succeeded and the rename worked.
    if (whole && closed && std::rename(g_download_part_path.c_str(), path.c_str()) == 0) {
        set_state(DownloadState::done);
        return;
    }
    ::unlink(g_download_part_path.c_str());
    // A whole download whose close or rename failed is reported failed; a short one is reported
    // incomplete.
    set_state(whole ? DownloadState::failed : DownloadState::incomplete);
}

// ---- the list --------------------------------------------------------------

bool parse_file_list_entry(const char* body, int len, std::string& name, long long& size)
{
    if (!body || len <= 0)
        return false;
    // The name ends at the first zero byte within len.
    const char* end = static_cast<const char*>(std::memchr(body, '\0', static_cast<size_t>(len)));
    if (!end) {
        dbg_log("file list entry without the end of its name: dropped.\n");
        return false;
    }
    name.assign(body, static_cast<size_t>(end - body));
    // The name is cut to 63 characters before it is checked.
    cut_to(name, share_name_limit);
    if (!is_plain_file_name(name)) {
        dbg_log("file list entry whose name is not a plain file name: dropped.\n");
        return false;
    }
    // The body must hold the name, its zero byte and 14 size characters. For example, "a.txt"
    // needs len of at least 20.
    if (len < list_size_chars + static_cast<int>(end - body) + 1) {
        dbg_log("file list entry without its size: dropped.\n");
        return false;
    }
    std::string field(body + len - list_size_chars, list_size_chars);
    char rest = 0;
    // %c catches anything after the number. "        1234" yields 1 and is taken, while "1234 "
    // yields 2 and is refused; leading spaces are skipped.
    if (std::sscanf(field.c_str(), "%lld%c", &size, &rest) != 1 || size < 0) {
        dbg_log("file list entry without its size: dropped.\n");
        return false;
    }
    return true;
}

void do_file_list_first_from_server(const char* body, int len, int)
{
    // The receiver's body address and length go to the files page in the message itself, as in the
    // two handlers below.
    send_window_message(WindowSlot::files_page, WM_MY_MSG_FILE_LIST_FIRST, reinterpret_cast<uintptr_t>(body), len);
}

void do_file_list_add_from_server(const char* body, int len, int)
{
    send_window_message(WindowSlot::files_page, WM_MY_MSG_FILE_LIST_ADD, reinterpret_cast<uintptr_t>(body), len);
}

void do_file_list_changed_from_server(const char* body, int len, int)
{
    send_window_message(WindowSlot::files_page, WM_MY_MSG_FILE_LIST_CHANGED, reinterpret_cast<uintptr_t>(body), len);
}

// ---- the clipboard ---------------------------------------------------------

bool is_clipboard_file_name(std::string_view name)
{
    const size_t suffix = std::strlen(clipboard_file_suffix);
    // The name must be longer than the ".nclp.z" suffix, at most 63 characters, end in that
    // suffix, and be a plain file name.
    return name.size() > suffix && name.size() <= share_name_limit && name.substr(name.size() - suffix) == clipboard_file_suffix
        && is_plain_file_name(std::string(name));
}

std::string clipboard_file_name(unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    // No zero padding: day 5 at 14:03:09 gives "clip_5_14_3_9.nclp".
    return format_text("clip_%u_%u_%u_%u.nclp", day, hour, minute, second);
}

std::string clipboard_local_path(const std::string& name)
{
    std::string user;
    // Empty when the name is not a clipboard file name or when there is no user folder.
    if (!is_clipboard_file_name(name) || get_user_folder(user) != 0)
        return {};
    // Joined with no separator added before "share/".
    return user + "share/" + name;
}

void do_clipboard_offer_from_server(const char* body, int len, int field2)
{
    // The name becomes a path and a question: only a plain clipboard file name does.
    std::string name = cut_copy(body_text(body, len), clipboard_offer_limit);
    // The name is cut to 511 characters before it is checked.
    if (!is_clipboard_file_name(name)) {
        dbg_log("clipboard offer that names no clipboard file: dropped.\n");
        return;
    }
    // The name is stored for the page to read when it handles the posted message.
    g_clipboard_file_name.set(name);
    // The offering member rides along: one question per member at a time.
    post_window_message(WindowSlot::files_page, WM_MY_MSG_CLIPBOARD_OFFERED, static_cast<uintptr_t>(field2));
}

void install_file_share_handlers()
{
    struct Entry {
        int number;
        void (*handler)(const char*, int, int);
    };
    // These handlers serve the file connection; the clipboard offer is registered on the main
    // connection below.
    static constexpr Entry file_entries[] = {
        { MSG_FILE_DOWNLOAD_BEGIN, do_file_download_begin_from_server },
        { MSG_FILE_DOWNLOAD_DATA, do_file_download_data_from_server },
        { MSG_FILE_DOWNLOAD_END, do_file_download_end_from_server },
        { MSG_FILE_LIST_FIRST, do_file_list_first_from_server },
        { MSG_FILE_LIST_ADD, do_file_list_add_from_server },
        { MSG_FILE_LIST_CHANGED, do_file_list_changed_from_server },
        { MSG_FILE_UPLOAD_REFUSED, do_file_upload_refused_from_server },
        { MSG_FILE_UPLOAD_STORED, do_file_upload_stored_from_server },
    };
    for (const Entry& entry : file_entries)
        set_file_handler(entry.number, entry.handler);
    set_main_handler(MSG_CLIPBOARD_OFFER, do_clipboard_offer_from_server);
    // When the file connection ends, file_share_connection_ended clears owed ends and ends any
    // upload or download still waiting on it.
    add_connection_end_handler(ReceiveConnection::file, file_share_connection_ended);
}

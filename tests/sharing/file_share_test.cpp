// Files in share through the client core, without windows: the real
// tamblo-server, this process as one client (its connection threads, upload
// thread and file-connection receivers) and headless peers as the others.

#include "core/connection_threads.h"
#include "core/connections.h"
#include "core/control_messages.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/receive_threads.h"
#include "core/window_messages.h"
#include "platform/sys/clock.h"
#include "sharing/file_share.h"
#include "shell/connect_flow.h"
#include "shell/login_rules.h"
#include "shell/room_rules.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_peer.h"
#include "tests/support/random_bytes.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Polls done every 5 ms until it holds or wait_ms has been counted off, then returns one last
// done(), so a condition met during the final sleep still counts. Only the sleeps are counted, so
// a slow done() stretches the real wait; the default 10000 allows at most 2000 sleeps.
bool wait_for(const std::function<bool()>& done, int wait_ms = 10000)
{
    for (int waited = 0; !done() && waited < wait_ms; waited += 5)
        platform::sleep_ms(5);
    return done();
}

// The temporary stream is flushed and closed at the end of this statement, so the file is whole
// before the caller reads or uploads it; binary mode keeps every byte as given.
void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Lists every regular file under folder, at any depth, as a path relative to folder, for example
// "parts/x" for folder/parts/x.
std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> out;
    // With the error_code overload a missing or unreadable folder ends the walk quietly and yields
    // an empty list rather than throwing.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file())
            out.push_back(fs::relative(e.path(), folder).string());
    // Sorted so two listings compare equal whatever order the directory walk returns.
    std::sort(out.begin(), out.end());
    return out;
}

// What the files page is told, recorded on the file thread (no window bridge).
class ListRecorder : public WindowTarget {
public:
    // Runs on the file thread for each message bound to the files page. A list-first or list-add
    // message carries the entry bytes in wparam and their length in lparam; only an entry that
    // parse_file_list_entry accepts is kept. The other two messages are only counted, and every
    // message returns 0.
    intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam) override
    {
        // entries_ is read by the test thread through entries() while this thread writes it, so
        // both sides take lock_; the counters are atomic and need no lock.
        std::lock_guard hold(lock_);
        std::string name;
        long long size = 0;
        if ((msg == WM_MY_MSG_FILE_LIST_FIRST || msg == WM_MY_MSG_FILE_LIST_ADD)
            && parse_file_list_entry(reinterpret_cast<const char*>(wparam), static_cast<int>(lparam), name, size)) {
            // The list is cleared only after the first entry parsed, so a malformed first entry
            // leaves the previous list in place.
            if (msg == WM_MY_MSG_FILE_LIST_FIRST)
                entries_.clear();
            entries_.emplace_back(name, size);
        }
        if (msg == WM_MY_MSG_FILE_LIST_CHANGED)
            ++changes_;
        if (msg == WM_MY_MSG_CLIPBOARD_OFFERED)
            ++offers_;
        return 0;
    }
    // Returns a copy taken under the lock, so the caller can iterate it while later messages keep
    // changing entries_.
    std::vector<std::pair<std::string, long long>> entries() const
    {
        std::lock_guard hold(lock_);
        return entries_;
    }
    int changes() const { return changes_; }
    int offers() const { return offers_; }

private:
    mutable std::mutex lock_;
    std::vector<std::pair<std::string, long long>> entries_;
    std::atomic<int> changes_ { 0 };
    std::atomic<int> offers_ { 0 };
};

// Each test starts the real server with its own data folder, connects this process as member ann
// in room Lobby and adds the headless member bob there, so uploads and downloads cross the real
// wire in both directions.
class ClientFileShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes go to the scripted presenter, so tests read their texts instead of a
        // window being shown.
        set_message_box_presenter(&boxes_);
        // Handlers are reset before the control and file-share ones are installed, so a handler
        // replaced by download_interrupted in an earlier test cannot stay in place.
        reset_receive_handlers();
        install_control_handlers();
        install_file_share_handlers();
        init_global_state();
        file_share_windows() = {};
        // The download state is global; setting it to idle keeps the last test's outcome from
        // leaking into the checks of this one.
        g_file_transfer.download_state = static_cast<int>(DownloadState::idle);
        char pattern[] = "/tmp/tamblo-client-files-XXXXXX";
        // mkdtemp replaces the XXXXXX in pattern itself and returns that same buffer, so the
        // result is copied into data_dir_ before pattern goes out of scope.
        data_dir_ = ::mkdtemp(pattern);
        work_ = home_.root() + "/work/";
        fs::create_directories(work_);
        // room_files_mib_ is read here rather than fixed, because a derived fixture's constructor
        // runs before SetUp and can lower the room quota first.
        server_ = std::make_unique<ServerProcess>(std::vector<std::string> { "--data-dir", data_dir_, "--room-files-mib", room_files_mib_ });
        g_server_host.set("127.0.0.1");
        g_server_port = server_->port();
        // The waits go in order: connect, then a customer id and an open file socket, then the
        // server's own log line for this client's file connection, so no file message is sent
        // before the server has paired that connection.
        ASSERT_EQ(connect_to_current_server(), 0);
        ASSERT_TRUE(wait_for([] { return g_my_customer_id >= 0 && g_file_sock.m_sock != 0; }));
        ASSERT_TRUE(server_->wait_for_log(format_text("client %d: file connection", g_my_customer_id.load())));
        // Login and room entry are each confirmed through the globals the receive threads set,
        // since both calls only send and return.
        ASSERT_EQ(send_login_from_dialog("ann", "code"), 0);
        ASSERT_TRUE(wait_for([] { return g_logged_in == 1; }));
        ASSERT_EQ(join_room("Lobby", "", false), 0);
        ASSERT_TRUE(wait_for([] { return g_room_number >= 0; }));
        // bob is a second member in the same room, giving the tests another member's view of the
        // list and its downloads.
        peer_ = std::make_unique<HeadlessPeer>("bob");
        ASSERT_EQ(peer_->connect("127.0.0.1", server_->port()), 0);
        ASSERT_GE(peer_->join_room("Lobby"), 0);
    }
    void TearDown() override
    {
        // The client disconnects and its watchdog stops before the server goes away; the wait for
        // the file receive threads is not asserted, so teardown continues after 10 s even if one
        // still runs.
        disconnect_server();
        stop_connection_watchdog();
        wait_for([] { return receive_threads_running(ReceiveConnection::file) == 0; });
        peer_.reset();
        server_.reset();
        reset_receive_handlers();
        set_message_box_presenter(nullptr);
        std::error_code ec;
        // Errors are ignored so that a folder already removed does not fail the test after it has
        // run.
        fs::remove_all(data_dir_, ec);
    }
    // The peer's view of the room's files.
    std::vector<std::pair<std::string, long long>> peer_list()
    {
        // Earlier messages are dropped, so only the answers to the two requests below are read.
        peer_->clear();
        peer_->send(PeerChannel::file, MSG_FILE_LIST_REFRESH);
        // A download request for a name is sent right after the refresh and its end awaited, so
        // that the list entries sent ahead of it on the same file connection are already in
        // arrived() when it is read.
        peer_->send(PeerChannel::file, MSG_FILE_DOWNLOAD_REQUEST, 0, "-end-");
        EXPECT_TRUE(peer_->await_number(MSG_FILE_DOWNLOAD_END).has_value());
        std::vector<std::pair<std::string, long long>> out;
        for (const ArrivedMessage& m : peer_->arrived()) {
            std::string name;
            long long size = 0;
            if ((m.head.number == MSG_FILE_LIST_FIRST || m.head.number == MSG_FILE_LIST_ADD)
                && parse_file_list_entry(m.body.c_str(), static_cast<int>(m.body.size()), name, size))
                out.emplace_back(name, size);
        }
        return out;
    }
    // Concatenates every data piece in arrival order; if the end never comes within 30 s the
    // failed expectation is recorded and the bytes received so far are returned.
    std::string peer_download(const std::string& name)
    {
        peer_->clear();
        peer_->send(PeerChannel::file, MSG_FILE_DOWNLOAD_REQUEST, 0, name);
        EXPECT_TRUE(peer_->await_number(MSG_FILE_DOWNLOAD_END, 30000).has_value());
        std::string bytes;
        for (const ArrivedMessage& m : peer_->arrived())
            if (m.head.number == MSG_FILE_DOWNLOAD_DATA)
                bytes += m.body;
        return bytes;
    }
    // The server stopped and let go again: what it has not sent by then
    // (a 20 MB file is more than every buffer between us holds) waits.
    void freeze_server() { ::kill(server_->pid(), SIGSTOP); }
    // SIGCONT resumes a process stopped by SIGSTOP, so every freeze must be followed by this
    // before the server is needed again.
    void thaw_server() { ::kill(server_->pid(), SIGCONT); }
    // Yields rather than sleeps so the caller reacts within a scheduler slice of done() turning
    // true; after 10 s it returns anyway and reports nothing, leaving the caller's later checks to
    // fail.
    static void spin_until(const std::function<bool()>& done)
    {
        auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::yield();
    }
    // The download of name to local, with action run on the file receive
    // thread as the first piece arrives, before it is taken: the action lands
    // mid-download however fast the loopback and however slow the scheduler,
    // since no further piece is read until it has returned.
    static int download_interrupted(const std::string& name, const std::string& local, std::function<void()> action)
    {
        // The action sits in one shared slot that the installed handler also holds; std::exchange
        // empties the slot before calling it, so it runs once only, and an empty slot afterwards
        // proves that a piece arrived.
        auto pending = std::make_shared<std::function<void()>>(std::move(action));
        set_file_handler(MSG_FILE_DOWNLOAD_DATA, [pending](const char* body, int len, int field2) {
            if (*pending)
                std::exchange(*pending, {})();
            // Each piece, the first included, still goes to the normal handler after the action,
            // so the download then ends by the usual rules.
            do_file_download_data_from_server(body, len, field2);
        });
        // The download runs to its outcome here, blocking this thread while the receive thread
        // runs the handler above.
        const int result = file_share_download(name, local);
        // The normal handler is restored before the check below, so later downloads in the same
        // test are handled as usual.
        set_file_handler(MSG_FILE_DOWNLOAD_DATA, do_file_download_data_from_server);
        EXPECT_FALSE(*pending) << "no piece of " << name << " arrived";
        return result;
    }
    // Only files under the server's "parts/" folder are returned; rfind from position 0 is a
    // starts-with test.
    std::vector<std::string> parts() const
    {
        std::vector<std::string> out;
        for (const std::string& f : files_in(data_dir_))
            if (f.rfind("parts/", 0) == 0)
                out.push_back(f);
        return out;
    }

    // Passed to the server as text on its command line, in MiB; ClientFileShareSmallRoom sets "1".
    std::string room_files_mib_ = "200";
    TempHome home_;
    ScriptedMessageBoxes boxes_;
    std::string data_dir_;
    std::string work_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<HeadlessPeer> peer_;
};

TEST_F(ClientFileShare, FilesOfEverySizeUpToTheLimitComeBackByteForByte)
{
    ListRecorder page;
    WindowSlotBinding binding(WindowSlot::files_page, &page);
    // Sizes from empty to 20000000, the largest the client accepts, as the next test shows by
    // refusing one byte more.
    const size_t sizes[] = { 0, 1, 1000, 1001, 20000000 };
    // Each size gets its own seed, so no two files share their bytes.
    unsigned seed = 10;
    for (size_t size : sizes) {
        const std::string name = format_text("file_%zu.bin", size);
        const std::string bytes = random_bytes(size, seed++);
        write_file(work_ + name, bytes);
        // The count is taken before the upload, so the wait below needs a change notice caused by
        // this upload, not an earlier one.
        const int changes = page.changes();
        ASSERT_EQ(file_share_upload(work_ + name), 0) << size;
        // upload_sent already equals the file size when the upload returns, so the call returns
        // only after every byte was sent.
        EXPECT_EQ(g_file_transfer.upload_sent, static_cast<long long>(size));
        // Listed for everyone once whole, the uploader's page too.
        ASSERT_TRUE(wait_for([&] { return page.changes() > changes; })) << size;
        // Another member downloads the same bytes...
        EXPECT_TRUE(peer_download(name) == bytes) << size;
        // ...and so does this client, to a file of its own under the chosen name.
        const std::string local = work_ + "copy_" + name;
        // IDOK is the successful outcome; the local file must then hold exactly the uploaded
        // bytes.
        ASSERT_EQ(file_share_download(name, local), IDOK) << size;
        EXPECT_EQ(download_state(), DownloadState::done);
        EXPECT_EQ(g_file_transfer.download_total, static_cast<long long>(size));
        std::ifstream in(local, std::ios::binary);
        std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(back == bytes) << size;
        // No file named after the chosen path plus ".part" may be left beside the finished
        // download.
        EXPECT_FALSE(fs::exists(local + ".part")) << size;
    }
    // Five entries, one per size: every upload was stored under its own name.
    EXPECT_EQ(peer_list().size(), std::size(sizes));
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_TRUE(parts().empty());
    // The list the page gets after a refresh: name and size, oldest first.
    ASSERT_EQ(send_file_list_refresh(), 0);
    // After the refresh the page rebuilds its list from a list-first entry, so waiting for five
    // entries waits for the whole refreshed list.
    ASSERT_TRUE(wait_for([&] { return page.entries().size() == std::size(sizes); }));
    EXPECT_EQ(page.entries().front(), (std::pair<std::string, long long> { "file_0.bin", 0 }));
    EXPECT_EQ(page.entries().back(), (std::pair<std::string, long long> { "file_20000000.bin", 20000000 }));
}

TEST_F(ClientFileShare, OneByteOverTheLimitIsRefusedWithItsSize)
{
    // One byte over the 20000000 limit: refused by the client before anything is sent, with the
    // size in the box.
    write_file(work_ + "over.bin", random_bytes(20000001, 3));
    EXPECT_EQ(file_share_upload(work_ + "over.bin"), -1);
    EXPECT_EQ(boxes_.texts(),
              std::vector<std::string> { "Our current file upload size limit is 20Mbytes.\nYour file size is:20000001" });
    // bob sees an empty list, so no upload reached the server.
    EXPECT_TRUE(peer_list().empty());
}

// What the server does not keep is reported as a failed upload, with the
// server's reason, and nothing is listed.
TEST_F(ClientFileShare, AnUploadTheServerRefusesFailsWithItsReason)
{
    // The office upload has no size check of its own: the server's is met.
    write_file(work_ + "huge.bin", random_bytes(20000001, 4));
    // upload_file_with_progress sends without a size check, so the refusal and its reason come
    // from the server.
    EXPECT_EQ(upload_file_with_progress(work_ + "huge.bin"), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> {
        "The upload of huge.bin failed:\nThe server keeps no file larger than 20000000 bytes." });
    // A name another member's file has.
    boxes_.clear();
    // bob uploads taken.txt by raw file messages; waiting for the server's "stored" line makes
    // sure the name is taken before ann tries it.
    peer_->send(PeerChannel::file, MSG_FILE_UPLOAD_BEGIN, 0, "taken.txt");
    peer_->send(PeerChannel::file, MSG_FILE_UPLOAD_DATA, 0, "bob's");
    peer_->send(PeerChannel::file, MSG_FILE_UPLOAD_END);
    ASSERT_TRUE(server_->wait_for_log("stored taken.txt"));
    write_file(work_ + "taken.txt", "ann's");
    EXPECT_EQ(file_share_upload(work_ + "taken.txt"), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> {
        "The upload of taken.txt failed:\nAnother member's file in the meeting room has this name." });
    // Only bob's entry is listed under that name, so ann's refused upload replaced nothing.
    EXPECT_EQ(peer_list(), (std::vector<std::pair<std::string, long long>> { { "taken.txt", 5 } }));
    EXPECT_TRUE(parts().empty());
    // The next upload is whole again.
    boxes_.clear();
    write_file(work_ + "fine.txt", "fine");
    EXPECT_EQ(file_share_upload(work_ + "fine.txt"), 0);
    EXPECT_TRUE(boxes_.texts().empty());
}

class ClientFileShareSmallRoom : public ClientFileShare {
protected:
    // Runs before SetUp, so the server is started with 1 MiB of room space.
    ClientFileShareSmallRoom() { room_files_mib_ = "1"; }
};

TEST_F(ClientFileShareSmallRoom, AnUploadOverTheRoomsQuotaFailsWithItsReason)
{
    // 2 MiB is under the 20000000-byte limit per file but over the room's 1 MiB, so only the quota
    // can refuse it.
    write_file(work_ + "two_mib.bin", random_bytes(2 * 1024 * 1024, 5));
    EXPECT_EQ(file_share_upload(work_ + "two_mib.bin"), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> {
        "The upload of two_mib.bin failed:\nThe meeting room has no space left for this file." });
    EXPECT_TRUE(peer_list().empty());
    EXPECT_TRUE(parts().empty());
}

TEST_F(ClientFileShare, UploadRefusalsComeBeforeAnythingIsSent)
{
    struct Case {
        std::function<void()> setup;
        std::string path;
        std::string box;
    };
    // 64 characters, one more than the 63 allowed; the file exists, so opening cannot be the
    // reason for its refusal.
    const std::string long_name = work_ + std::string(64, 'x');
    write_file(long_name, "x");
    // Order matters only inside each case: every case starts logged in and in the room, then its
    // setup breaks one condition. Blank and empty paths, a missing file, a folder and an overlong
    // name each give their own box.
    const Case cases[] = {
        { [] { g_logged_in = 0; }, work_ + "a", "You have to login to upload files." },
        { [] { g_logged_in = 1; g_room_number = -1; }, work_ + "a", "You have to enter a meeting room to upload files." },
        { {}, "   ", "Filename should not be blank, click browse to choose." },
        { {}, "", "Filename should not be blank, click browse to choose." },
        { {}, work_ + "missing.bin", "failed to open file to read." },
        { {}, work_, "Bad file handle while open file\n" },
        { {}, long_name,
          "The file name " + std::string(64, 'x') + " is longer than 63 characters. Please rename the file to upload it." },
    };
    // One case sets the room to -1, so the room is kept here and put back before each case and
    // after the loop.
    const int room = g_room_number;
    for (const Case& c : cases) {
        g_logged_in = 1;
        g_room_number = room;
        if (c.setup)
            c.setup();
        boxes_.clear();
        // Every case fails with -1 and exactly one box, and the empty peer list afterwards shows
        // nothing was sent.
        EXPECT_EQ(file_share_upload(c.path), -1) << c.box;
        EXPECT_EQ(boxes_.texts(), std::vector<std::string> { c.box });
    }
    g_room_number = room;
    EXPECT_TRUE(peer_list().empty());
    EXPECT_TRUE(parts().empty());
}

TEST_F(ClientFileShare, ACancelledUploadLeavesNothingListedAndNoPart)
{
    write_file(work_ + "big.bin", random_bytes(20000000, 4));
    // The server held still while the cancel comes, so the upload cannot
    // end first however fast the loopback is.
    std::thread canceller([this] {
        // Waits until the first bytes are out, so the cancel lands while the upload is running
        // rather than before it starts.
        spin_until([] { return g_file_transfer.upload_sent > 0; });
        freeze_server();
        upload_cancel_from_dialog();
        thaw_server();
    });
    // Blocks until the canceller has cancelled; -1 is the cancelled result.
    EXPECT_EQ(file_share_upload(work_ + "big.bin"), -1);
    canceller.join();
    // Fewer bytes than the file were sent, so the cancel stopped the upload part way.
    EXPECT_LT(g_file_transfer.upload_sent, 20000000);
    // The server logs both that it dropped the partial upload and its reason.
    EXPECT_TRUE(server_->wait_for_log("upload of big.bin dropped after"));
    EXPECT_TRUE(server_->wait_for_log(": cancelled"));
    EXPECT_TRUE(peer_list().empty());
    EXPECT_TRUE(parts().empty());
}

TEST_F(ClientFileShare, AnUploaderKilledMidWayLeavesNothingListedAndNoPart)
{
    write_file(work_ + "killed.bin", random_bytes(20000000, 5));
    {
        // A separate process uploads the 20000000-byte file as member cy; killing it cuts the file
        // connection without any cancel message.
        ChildProcess uploader({ TAMBLO_FILE_SHARE_PEER, std::to_string(server_->port()), "cy", "Lobby", work_ + "killed.bin" });
        // Waits up to 10 s until the server has begun the upload, so the kill lands mid-upload.
        ASSERT_TRUE(server_->wait_for_log("upload of killed.bin begun", 10000));
        uploader.stop();
    }
    EXPECT_TRUE(server_->wait_for_log("upload of killed.bin dropped after"));
    // Only 200 ms, since the dropped line was already seen; a late "stored" line would still show
    // here.
    EXPECT_FALSE(server_->wait_for_log("stored killed.bin", 200));
    EXPECT_TRUE(peer_list().empty());
    EXPECT_TRUE(parts().empty());
}

TEST_F(ClientFileShare, DownloadsThatDoNotFinishLeaveNoFileAndSayWhy)
{
    const std::string bytes = random_bytes(20000000, 6);
    write_file(work_ + "source.bin", bytes);
    ASSERT_EQ(file_share_upload(work_ + "source.bin"), 0);
    const std::string local = work_ + "copy.bin";

    // Cancelled by the user while it runs.
    EXPECT_EQ(download_interrupted("source.bin", local, download_cancel_from_dialog), IDCANCEL);
    EXPECT_EQ(download_state(), DownloadState::cancelled);
    EXPECT_FALSE(fs::exists(local));
    EXPECT_FALSE(fs::exists(local + ".part"));
    // What was still on its way for the cancelled one does not mix into the next.
    ASSERT_EQ(file_share_download("source.bin", local), IDOK);
    std::ifstream in(local, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(back == bytes);
    // Removed so that the checks below, which require local to be absent, test only the next
    // downloads.
    fs::remove(local);

    // A name the room does not have.
    EXPECT_EQ(file_share_download("gone.bin", local), IDCANCEL);
    EXPECT_EQ(download_state(), DownloadState::missing);
    EXPECT_EQ(download_outcome_text(), "gone.bin is no longer in share.");
    EXPECT_FALSE(fs::exists(local + ".part"));

    // The file connection closed under it.
    EXPECT_EQ(download_interrupted("source.bin", local, [] { g_file_sock.close_socket(); }), IDCANCEL);
    EXPECT_EQ(download_state(), DownloadState::lost);
    EXPECT_EQ(download_outcome_text(), "The connection to the server was lost: the download of source.bin was not finished.");
    EXPECT_FALSE(fs::exists(local));
    EXPECT_FALSE(fs::exists(local + ".part"));
}

TEST_F(ClientFileShare, LongPathsAreKeptWholeAndNoFileOfTheUsersIsTouched)
{
    // A folder of 247 bytes: cut at 255, "report-final.txt" there would be "report-f".
    std::string folder = work_;
    // Each step adds up to 100 'd's and a slash but never passes 247: for a folder of 200 bytes
    // the step adds 46 'd's and "/", reaching exactly 247.
    while (folder.size() < 247)
        folder += std::string(std::min<size_t>(100, 247 - folder.size() - 1), 'd') + "/";
    ASSERT_EQ(folder.size(), 247u);
    fs::create_directories(folder);
    const std::string chosen = folder + "report-final.txt";
    // 247 bytes of folder plus the 16 bytes of "report-final.txt" make 263.
    ASSERT_EQ(chosen.size(), 263u);
    // Two of the user's own files are planted: a path cut at 255 would hit the first, and a
    // ".part" beside the chosen name the second; both must keep their contents.
    write_file(folder + "report-f", "mine");
    write_file(chosen + ".part", "mine too");
    const std::string bytes = random_bytes(5000, 21);
    write_file(chosen, bytes);

    // Both uploads open and name the file as chosen.
    for (const std::function<int(const std::string&)>& upload :
         { std::function<int(const std::string&)>(file_share_upload), std::function<int(const std::string&)>(upload_file_with_progress) }) {
        ASSERT_EQ(upload(chosen), 0);
        std::vector<std::pair<std::string, long long>> listed = peer_list();
        EXPECT_NE(std::find(listed.begin(), listed.end(), std::pair<std::string, long long> { "report-final.txt", 5000 }),
                  listed.end());
        // After the second upload of the same name by the same member, the list still has one
        // entry.
        EXPECT_EQ(listed.size(), 1u);
    }
    fs::remove(chosen);
    ASSERT_EQ(file_share_download("report-final.txt", chosen), IDOK);
    // The download remembers the full 263-byte path as its local path.
    EXPECT_EQ(g_file_transfer.download_local_path.get(), chosen);
    std::ifstream in(chosen, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(back == bytes);

    // A cancelled download deletes its own part only.
    write_file(work_ + "big.bin", random_bytes(20000000, 22));
    ASSERT_EQ(file_share_upload(work_ + "big.bin"), 0);
    // The user's own ".part" beside the cancelled download's target must survive the cancel.
    write_file(work_ + "big-copy.bin.part", "mine as well");
    EXPECT_EQ(download_interrupted("big.bin", work_ + "big-copy.bin", download_cancel_from_dialog), IDCANCEL);
    EXPECT_FALSE(fs::exists(work_ + "big-copy.bin"));

    std::ifstream mine(folder + "report-f"), mine_too(chosen + ".part"), mine_as_well(work_ + "big-copy.bin.part");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine_too), {}), "mine too");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine_as_well), {}), "mine as well");
    // The downloads' own files are gone.
    for (const std::string& f : files_in(work_))
        EXPECT_EQ(f.find(".tamblo-download-"), std::string::npos) << f;
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(ClientFileShare, PathsTheSystemCannotHoldAreRefusedBeforeAnythingIsSent)
{
    // The single box text for every path the system cannot hold, in any of the three calls below.
    const std::string too_long = "The path is longer than this system allows (4095 bytes, and 255 for each name in it).";
    std::string deep = "/";
    // Built from 200-byte names until past 4096 bytes, so its prefixes give whole paths of exactly
    // 4095 and 4096 bytes with no name over 255.
    while (deep.size() < 4096)
        deep += std::string(200, 'd') + "/";
    struct Case {
        std::string path;
        bool fits;
    } cases[] = {
        { work_ + std::string(255, 'n'), true },
        { work_ + std::string(256, 'n'), false },
        { work_ + std::string(256, 'n') + "/a", false },
        { deep.substr(0, 4095), true },
        { deep.substr(0, 4096), false },
    };
    write_file(work_ + "a.bin", "abc");
    // a.bin exists on the server, so a refused download of it can only be refused for its local
    // path.
    ASSERT_EQ(file_share_upload(work_ + "a.bin"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(local_path_fits(c.path), c.fits);
        if (c.fits)
            continue;
        boxes_.clear();
        // Set to idle before each try, so idle afterwards shows the download was never asked of
        // the server.
        g_file_transfer.download_state = static_cast<int>(DownloadState::idle);
        EXPECT_EQ(file_share_download("a.bin", c.path), IDCANCEL);
        EXPECT_EQ(download_state(), DownloadState::idle) << "nothing asked";
        EXPECT_EQ(file_share_upload(c.path), -1);
        EXPECT_EQ(upload_file_with_progress(c.path), -1);
        // Three boxes with the same text: one each for the download, the upload and the office
        // upload.
        EXPECT_EQ(boxes_.texts(), std::vector<std::string>(3, too_long));
    }
    // Still only a.bin is listed, so none of the refused uploads was sent.
    EXPECT_EQ(peer_list().size(), 1u);
}

TEST_F(ClientFileShare, TheFileConnectionsBadInputIsDroppedWithoutHarm)
{
    ListRecorder page;
    WindowSlotBinding binding(WindowSlot::files_page, &page);
    struct Entry {
        std::string body;
        bool ok;
        std::string name;
        long long size;
    };
    // Each body is a name, a zero byte and a size right-aligned in 14 characters; a 2-character
    // size is refused, as are a missing zero byte, a non-number, a negative size, and names that
    // are empty, "." or "..", or contain '/'. An 80-character name is accepted and cut to 63.
    const Entry entries[] = {
        { std::string("a.txt\0", 6) + "            12", true, "a.txt", 12 },
        { std::string("b.txt\0", 6) + "             0", true, "b.txt", 0 },
        { std::string("b.txt") + "            12", false, "", 0 },             // no zero byte
        { std::string("c.txt\0", 6) + "          abcd", false, "", 0 },        // no number
        { std::string("c.txt\0", 6) + "12", false, "", 0 },                    // no room for a size
        { std::string("\0", 1) + "            12", false, "", 0 },             // no name
        { std::string(".\0", 2) + "            12", false, "", 0 },
        { std::string("..\0", 3) + "            12", false, "", 0 },
        { std::string("a/b\0", 4) + "            12", false, "", 0 },
        { std::string("d.txt\0", 6) + "           -12", false, "", 0 },        // a size below 0
        { std::string(80, 'e') + std::string("\0", 1) + "             7", true, std::string(63, 'e'), 7 },
    };
    for (const Entry& e : entries) {
        std::string name;
        // Starts at -1 so an accepted entry must write the size; it is compared only when the
        // entry is accepted.
        long long size = -1;
        EXPECT_EQ(parse_file_list_entry(e.body.c_str(), static_cast<int>(e.body.size()), name, size), e.ok) << e.body;
        if (e.ok) {
            EXPECT_EQ(name, e.name);
            EXPECT_EQ(size, e.size);
        }
    }
    // Data with no download open, an end with none, and a begin never asked for.
    do_file_download_data_from_server("stray", 5, 0);
    do_file_download_end_from_server("", 0, 0);
    do_file_download_begin_from_server("12", 2, 0);
    EXPECT_EQ(download_state(), DownloadState::idle);
    // Clipboard offers for other files are no offers.
    for (std::string bad : { "notes.txt", "../clip.nclp.z", "a/clip.nclp.z", ".nclp.z", "" })
        do_clipboard_offer_from_server(bad.c_str(), static_cast<int>(bad.size()), 0);
    EXPECT_EQ(page.offers(), 0);
    std::string good = "clip_1_2_3_4.nclp.z";
    // A name of the clipboard form posts one offer and is kept as the clipboard file name.
    do_clipboard_offer_from_server(good.c_str(), static_cast<int>(good.size()), 0);
    EXPECT_EQ(page.offers(), 1);
    EXPECT_EQ(g_clipboard_file_name.get(), good);
}

TEST(FileShareNames, BareNamesAndClipboardNames)
{
    struct Case {
        const char* path;
        const char* bare;
    };
    // The bare name is what follows the last '/', '\' or ':', so "a\b/c:d" gives "d" and "dir/"
    // gives an empty name.
    const Case cases[] = {
        { "/home/ann/report.doc", "report.doc" }, { "C:\\docs\\a.txt", "a.txt" }, { "c:a.txt", "a.txt" },
        { "plain", "plain" },                     { "dir/", "" },                 { "a\\b/c:d", "d" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(share_bare_name(c.path), c.bare) << c.path;
    // The four numbers are written unpadded between underscores, with ".nclp" after them.
    EXPECT_EQ(clipboard_file_name(9, 14, 5, 59), "clip_9_14_5_59.nclp");
    // Only a name ending in ".nclp.z" counts; one with a path in it, or 60 characters before the
    // suffix, does not.
    EXPECT_TRUE(is_clipboard_file_name("clip_9_14_5_59.nclp.z"));
    EXPECT_FALSE(is_clipboard_file_name("clip_9_14_5_59.nclp"));
    EXPECT_FALSE(is_clipboard_file_name("../clip.nclp.z"));
    EXPECT_FALSE(is_clipboard_file_name(std::string(60, 'c') + ".nclp.z"));
    // The test's own TempHome supplies the user folder under which clipboard files are placed, in
    // "share/".
    TempHome home;
    EXPECT_EQ(clipboard_local_path("clip_1_1_1_1.nclp.z"), home.user_folder() + "share/clip_1_1_1_1.nclp.z");
    // A name with ".." gets an empty path, so nothing is written outside "share/".
    EXPECT_EQ(clipboard_local_path("../x.nclp.z"), "");
}

} // namespace

// The update package from a real web host (tamblo-server's) and from one
// that answers oddly: only a whole, signed package for this machine is ever
// kept, at its final name; everything else is said and leaves nothing.

#include "core/file_util.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "dialogs/internet_update.h"
#include "dialogs/update_download.h"
#include "platform/sys/process.h"
#include "tests/core/loopback.h"
#include "tests/support/child_process.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/update_package.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The whole file as one string, so a kept package can be compared byte for byte with the one that
// was published.
std::string bytes_of(const std::string& path) { return read_file(path); }

// Parent folders are made first because replies and packages go into folders that may not exist
// yet; truncating lets one case's reply replace the one before it.
void put(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Built once: packages and keys take a while.
struct Packages {
    // The temporary folder made by mkdtemp; it holds every package and both keys, and the
    // destructor removes it.
    std::string folder;
    // good is for this machine and is signable; other_name has another package name, other_arch
    // another architecture, and for_all architecture "all".
    std::string good, other_name, other_arch, for_all;
    // key signs what should be accepted and its keyring is the default one; stranger is a second
    // key whose signatures must be refused.
    std::unique_ptr<TestSigningKey> key, stranger;
    ~Packages()
    {
        // The keys are let go before the folder they were made in is removed; removal errors are
        // ignored so the end of a run never fails on cleanup.
        key.reset();
        stranger.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

Packages& packages()
{
    // A function-local static: one set of packages is shared by every test in the process and is
    // destroyed at exit.
    static Packages made;
    static std::once_flag once;
    std::call_once(once, [] {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/tamblo-update-packages-XXXXXX";
        made.folder = ::mkdtemp(pattern);
        std::string arch = machine_architecture();
        // Any architecture that is not this machine's: s390x, or armhf when this machine is s390x.
        std::string other = arch == "s390x" ? "armhf" : "s390x";
        // 300 * 1024 + 7 = 307207 bytes, well above stalled_part_bytes (100000), so a stalling
        // host still has bytes to hold back.
        made.good = build_test_package(made.folder, "good.deb", "tamblo", arch, 300 * 1024 + 7);
        made.other_name = build_test_package(made.folder, "other_name.deb", "other", arch, 1000);
        made.other_arch = build_test_package(made.folder, "other_arch.deb", "tamblo", other, 1000);
        made.for_all = build_test_package(made.folder, "for_all.deb", "tamblo", "all", 1000);
        made.key = std::make_unique<TestSigningKey>(made.folder + "/key");
        made.stranger = std::make_unique<TestSigningKey>(made.folder + "/stranger");
    });
    return made;
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    // Each test gets its own site and install folder under the temporary home; site/home/release
    // matches the path the download asks for, as the request log check shows.
    void SetUp() override
    {
        Packages& p = packages();
        ASSERT_FALSE(p.good.empty());
        ASSERT_TRUE(p.key->ready());
        ASSERT_TRUE(p.stranger->ready());
        site_ = fs::path(home_.root()) / "site";
        fs::create_directories(site_ / "home/release");
        target_.host = "127.0.0.1";
        // Ends with a slash because file names are appended to it directly, as in target_.folder +
        // name.
        target_.folder = home_.root() + "/install/";
        // By default the keyring that matches key; cases that need another keyring set it
        // themselves.
        target_.keyring = p.key->keyring();
    }

    // Publishes a package and its signature made by signer (none: no signature).
    void publish(const std::string& package, const TestSigningKey* signer)
    {
        // The old signature is removed first so that a publish without a signer leaves the host
        // answering 404 for .sig, not serving an earlier case's signature.
        fs::copy_file(package, site_ / "home/release/tamblo_install.deb", fs::copy_options::overwrite_existing);
        fs::remove(site_ / "home/release/tamblo_install.deb.sig");
        if (signer) {
            ASSERT_TRUE(signer->sign(package, (site_ / "home/release/tamblo_install.deb.sig").string()));
        }
    }

    // The download's own files, by their name: none outlives its download.
    std::vector<std::string> own_files_left() const
    {
        // Keeps names that start with ".tamblo_install-"; rfind(prefix, 0) == 0 is a starts-with
        // test. The error code turns a missing folder into an empty list instead of an exception.
        std::vector<std::string> left;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(target_.folder, ignored))
            if (entry.path().filename().string().rfind(".tamblo_install-", 0) == 0)
                left.push_back(entry.path().filename().string());
        return left;
    }

    // tamblo-server's web host over the site, the target pointed at it.
    void serve_site(std::unique_ptr<ServerProcess>& web)
    {
        // Port 0 lets the server pick a free port, which web_port reads back; the authority is
        // what the Host header must carry.
        web = std::make_unique<ServerProcess>(std::vector<std::string> { "--web", "127.0.0.1:0", "--web-root", site_.string() });
        ASSERT_NE(web->web_port(), 0);
        target_.port = web->web_port();
        target_.authority = "127.0.0.1:" + std::to_string(target_.port);
    }

    // The odd web server answering with the files in replies, the target pointed at it.
    void serve_from(const fs::path& replies, std::unique_ptr<ChildProcess>& server)
    {
        // The script gets the port, a file to log the requests it receives, and the folder of
        // canned replies; the test waits until the port accepts connections before aiming the
        // target at it.
        uint16_t port = unused_loopback_port();
        server = std::make_unique<ChildProcess>(std::vector<std::string> {
            "python3", std::string(TAMBLO_TEST_SOURCE_DIR) + "/tests/support/odd_http_server.py", std::to_string(port),
            home_.root() + "/requests.txt", replies.string() });
        ASSERT_TRUE(server->started());
        ASSERT_TRUE(wait_for_loopback_port(port, 10000));
        target_.port = port;
        target_.authority = "127.0.0.1:" + std::to_string(port);
    }

    // A web host that sends the package's first stalled_part_bytes and then
    // nothing while the connection stays open; the whole package's bytes.
    static constexpr int64_t stalled_part_bytes = 100000;
    std::string serve_part_then_stall(std::unique_ptr<ChildProcess>& server)
    {
        // The head names all 307207 bytes but only the first 100000 follow. The download therefore
        // keeps waiting for the rest instead of finding the body short.
        fs::path replies = fs::path(home_.root()) / "replies";
        std::string package = bytes_of(packages().good);
        put(replies / "tamblo_install.deb", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(package.size()) + "\r\n\r\n"
                                                + package.substr(0, stalled_part_bytes));
        // An empty file beside the reply, named after it with .stall.
        put(replies / "tamblo_install.deb.stall", "");
        serve_from(replies, server);
        return package;
    }
    static bool wait_until_received(const UpdateProgress& progress, int64_t bytes)
    {
        // Polls every 5 ms for up to 30 s. It is true only when exactly bytes have arrived, so
        // overshooting counts as a failure too.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (progress.received.load() < bytes && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return progress.received.load() == bytes;
    }

    void expect_nothing_left()
    {
        // After a refused download nothing may remain: no temporary files, no final package, no
        // part, no signature. The progress counters must be back at zero, the cancel flag
        // included.
        EXPECT_EQ(own_files_left(), std::vector<std::string> {});
        EXPECT_FALSE(file_exists(update_final_path(target_)));
        EXPECT_FALSE(file_exists(update_part_path(target_)));
        EXPECT_FALSE(file_exists(update_final_path(target_) + ".sig"));
        EXPECT_EQ(progress_.total.load(), 0);
        EXPECT_EQ(progress_.received.load(), 0);
        EXPECT_EQ(progress_.cancel.load(), 0);
    }

    TempHome home_;
    // Collects the texts of the message boxes the code shows; the cases compare these texts
    // against the message they expect.
    ScriptedMessageBoxes boxes_;
    fs::path site_;
    UpdateTarget target_;
    UpdateProgress progress_;
    // Held during a case to make a download look as if it is running; each case resets it before
    // downloading.
    std::unique_ptr<ExclusiveFileLock> held_lock_;
};

TEST_F(UpdateDownloadTest, OnlyAWholeSignedPackageForThisMachineIsKept)
{
    Packages& p = packages();
    std::unique_ptr<ServerProcess> web;
    serve_site(web);
    std::string arch = machine_architecture();
    std::string other_arch = arch == "s390x" ? "armhf" : "s390x";

    // One row per kind of publication, with what the download must report, or an empty want when
    // the package must be kept.
    struct Case {
        const char* what;
        std::string package;           // empty: none published
        const TestSigningKey* signer;
        std::string keyring;           // empty: the key's
        std::string want;              // the message; empty: kept
    } cases[] = {
        { "signed package", p.good, p.key.get(), "", "" },
        { "architecture all", p.for_all, p.key.get(), "", "" },
        { "no package", "", nullptr, "", "The update download failed: the web host answered 404." },
        { "no signature", p.good, nullptr, "", "The update download failed: the web host answered 404." },
        { "another key's signature", p.good, p.stranger.get(), "", "The update package is not signed with the update key." },
        { "another package", p.other_name, p.key.get(), "",
          "The update package is not a Tamblo package for this computer (other, " + arch + ")." },
        { "another architecture", p.other_arch, p.key.get(), "",
          "The update package is not a Tamblo package for this computer (tamblo, " + other_arch + ")." },
        { "no keyring", p.good, p.key.get(), home_.root() + "/none.gpg",
          "The update cannot be checked: the signing keyring " + home_.root() + "/none.gpg is missing." },
    };
    // Each case starts with no install folder and nothing published, so files left by the case
    // before cannot pass for this one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_.folder);
        fs::remove(site_ / "home/release/tamblo_install.deb");
        fs::remove(site_ / "home/release/tamblo_install.deb.sig");
        if (!c.package.empty())
            publish(c.package, c.signer);
        // An empty keyring in the row means the key's own keyring.
        target_.keyring = c.keyring.empty() ? p.key->keyring() : c.keyring;
        boxes_.clear();
        int result = download_update_package(target_, progress_);
        if (c.want.empty()) {
            EXPECT_EQ(result, 0);
            // The message, and so texts()[0], is only evaluated when the expectation fails, which
            // means there is a text to read.
            EXPECT_TRUE(boxes_.texts().empty()) << boxes_.texts()[0];
            // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch does not print 300 KiB of
            // package.
            EXPECT_TRUE(bytes_of(update_final_path(target_)) == bytes_of(c.package));
            EXPECT_FALSE(file_exists(update_part_path(target_)));
            EXPECT_EQ(own_files_left(), std::vector<std::string> {});
            // Kept for the check before the install.
            EXPECT_TRUE(file_exists(update_signature_file(target_)));
            EXPECT_EQ(progress_.state.load(), UpdateState::ready);
            EXPECT_EQ(progress_.received.load(), progress_.total.load());
            // total is the published file's size; for good that is 307207.
            EXPECT_EQ(progress_.total.load(), static_cast<int64_t>(fs::file_size(c.package)));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(boxes_.texts(), std::vector<std::string> { c.want });
            EXPECT_EQ(progress_.state.load(), UpdateState::failed);
            expect_nothing_left();
        }
    }
    // A package changed after it was signed is not the signed one.
    target_.keyring = p.key->keyring();
    publish(p.good, p.key.get());
    // The signature stays the one made for the good package, while the site copy has one bit
    // flipped in its middle byte (index 153603 of 307207). Verification must fail even though the
    // name and architecture are right.
    std::string tampered = bytes_of(p.good);
    tampered[tampered.size() / 2] ^= 1;
    put(site_ / "home/release/tamblo_install.deb", tampered);
    boxes_.clear();
    EXPECT_EQ(download_update_package(target_, progress_), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "The update package is not signed with the update key." });
    expect_nothing_left();

    // Without a server at all.
    web->stop();
    boxes_.clear();
    EXPECT_EQ(download_update_package(target_, progress_), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "Failed to connect to server." });
    expect_nothing_left();
}

TEST_F(UpdateDownloadTest, OddRepliesAreRefusedAndTheRequestIsPlain)
{
    Packages& p = packages();
    const std::string package = bytes_of(p.good);
    fs::path replies = fs::path(home_.root()) / "replies";
    fs::create_directories(replies);
    // One signature reply, valid for the good package, serves every case; only the package reply
    // changes from row to row.
    std::string signature_file = home_.root() + "/good.sig";
    ASSERT_TRUE(p.key->sign(p.good, signature_file));
    const std::string signature = bytes_of(signature_file);
    put(replies / "tamblo_install.deb.sig",
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(signature.size()) + "\r\n\r\n" + signature);
    std::string log = home_.root() + "/requests.txt";
    std::unique_ptr<ChildProcess> odd;
    serve_from(replies, odd);
    // The real length; rows that should be kept announce exactly this many bytes and send them.
    const std::string length = std::to_string(package.size());

    // Each row is one raw reply for the package request, head and body, exactly as the odd server
    // sends it.
    struct Case {
        const char* what;
        std::string reply;
        std::string want;  // empty: kept
    } cases[] = {
        { "length in any case", "HTTP/1.0 200 OK\r\nconTent-LENGTH: " + length + "\r\nX-A: b\r\n\r\n" + package, "" },
        { "bare line feeds", "HTTP/1.1 200 OK\nContent-Length: " + length + "\n\n" + package, "" },
        { "no length", "HTTP/1.0 200 OK\r\nContent-Type: application/vnd.debian.binary-package\r\n\r\n" + package,
          "The update download failed: the web host did not say how long the file is." },
        { "negative length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n" + package,
          "The update download failed: the web host did not say how long the file is." },
        { "two lengths", "HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\nContent-Length: 7\r\n\r\n" + package,
          "The update download failed: the web host did not say how long the file is." },
        { "over 1 GiB", "HTTP/1.0 200 OK\r\nContent-Length: 1073741825\r\n\r\n" + package,
          "The update download failed: the file is larger than 1073741824 bytes." },
        { "short body", "HTTP/1.0 200 OK\r\nContent-Length: " + length + "\r\n\r\n" + package.substr(0, 5000),
          "Receive data from server failed" },
        { "longer body", "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(package.size() - 10) + "\r\n\r\n" + package,
          "The update download failed: the web host sent more than the file's length." },
        { "error page", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
          "The update download failed: the web host answered 404." },
        { "no status", "garbage\r\nContent-Length: 3\r\n\r\nabc", "The update download failed: the web host answered -1." },
        { "long head line", "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(1100, 'a') + "\r\nContent-Length: 4\r\n\r\nabcd",
          "pos out of range in g_update_thread." },
        { "head cut off", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n", "Receive data from server failed" },
    };
    // The request log is removed before each case so that a kept case's log holds only that case's
    // two requests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target_.folder);
        put(replies / "tamblo_install.deb", c.reply);
        fs::remove(log);
        boxes_.clear();
        int result = download_update_package(target_, progress_);
        if (c.want.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(boxes_.texts().empty());
            EXPECT_TRUE(bytes_of(update_final_path(target_)) == package);
            // Plain HTTP/1.0 with nothing but a Host header, the package asked for before its
            // signature.
            EXPECT_EQ(bytes_of(log), "GET /home/release/tamblo_install.deb HTTP/1.0\r\nHost: " + target_.authority
                          + "\r\n\r\nGET /home/release/tamblo_install.deb.sig HTTP/1.0\r\nHost: " + target_.authority
                          + "\r\n\r\n");
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(boxes_.texts(), std::vector<std::string> { c.want });
            expect_nothing_left();
        }
    }
}

TEST_F(UpdateDownloadTest, CancelLeavesOnlyThePart)
{
    std::unique_ptr<ChildProcess> odd;
    // The stalling host leaves the download blocked after 100000 bytes, which gives the test a
    // moment when cancelling is certain to happen mid-download.
    const std::string package = serve_part_then_stall(odd);

    int result = 0;
    // result is captured by reference and only read after join, once the thread has finished.
    std::thread downloader([&] { result = download_update_package(target_, progress_); });
    EXPECT_TRUE(wait_until_received(progress_, stalled_part_bytes));
    EXPECT_EQ(progress_.total.load(), static_cast<int64_t>(package.size()));
    // Cancelling is not an error to report: no box is shown, the part keeps exactly the bytes
    // received, and the cancel flag is cleared again.
    cancel_update(progress_);
    downloader.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(progress_.state.load(), UpdateState::cancelled);
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_EQ(bytes_of(update_part_path(target_)), package.substr(0, stalled_part_bytes));
    EXPECT_FALSE(file_exists(update_final_path(target_)));
    EXPECT_EQ(progress_.cancel.load(), 0);
}

TEST_F(UpdateDownloadTest, TheProgramsThreadTakesTheWebHostAndKeyringOfItsSettings)
{
    Packages& p = packages();
    publish(p.good, p.key.get());
    ServerProcess web({ "--web", "127.0.0.1:0", "--web-root", site_.string() });
    ASSERT_NE(web.web_port(), 0);
    // The settings are what the program's own thread reads for its web host and port; the keyring
    // comes from TAMBLO_UPDATE_KEYRING, set below.
    reg_write("general", "web_host", "127.0.0.1");
    reg_write_int("general", "web_port", web.web_port());
    ::setenv("TAMBLO_UPDATE_KEYRING", p.key->keyring().c_str(), 1);
    EXPECT_EQ(update_keyring_path(), p.key->keyring());
    // Run directly on this thread; it uses the global g_update_progress and the install folder
    // under the user's folder.
    g_update_thread();
    ::unsetenv("TAMBLO_UPDATE_KEYRING");
    EXPECT_EQ(g_update_progress.state.load(), UpdateState::ready);
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_TRUE(bytes_of(home_.user_folder() + "install/tamblo_install.deb") == bytes_of(p.good));
    // Each single quote in a path becomes '\'' inside single quotes, so "/a b/it's.deb" becomes
    // '/a b/it'\''s.deb' and the shell sees one argument.
    EXPECT_EQ(update_install_command("/a b/it's.deb"), "sudo apt install '/a b/it'\\''s.deb'");
}

TEST_F(UpdateDownloadTest, TheInstallGetsOnlyThePackageCheckedAgainBeforeIt)
{
    Packages& p = packages();
    publish(p.good, p.key.get());
    std::unique_ptr<ServerProcess> web;
    serve_site(web);
    // A space and a quote in the folder make the by-hand command go through the same quoting.
    target_.folder = home_.root() + "/it's here/";
    // The checks' programs, and no xdg-open.
    const std::string no_programs = home_.root() + "/no-xdg-open";
    fs::create_directories(no_programs);
    for (const char* name : { "gpgv", "dpkg-deb", "dpkg", "tar", "gzip", "xz", "zstd", "sh" }) {
        const std::string found = platform::find_program(name);
        if (!found.empty())
            fs::create_symlink(found, no_programs + "/" + name);
    }
    // Saved so PATH can be restored right after each open; downloads and later steps use the real
    // PATH.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    ::setenv("TAMBLO_UPDATE_KEYRING", p.key->keyring().c_str(), 1);
    const std::string package = update_final_path(target_);
    // Even an untouched package ends here, because no xdg-open can be found; the other rows must
    // fail on the check first.
    const std::string by_hand = "The package could not be opened for installation. Install it with:\nsudo apt install '"
        + home_.root() + "/it'\\''s here/tamblo_install.deb'";
    const std::string unsigned_text = "The update package is not signed with the update key.";

    struct Case {
        const char* what;
        std::function<void()> after_download;
        std::string want;
    } cases[] = {
        { "as downloaded: without xdg-open it says how to install by hand", [] {}, by_hand },
        { "changed after its check", [&] {
             std::string bytes = bytes_of(package);
             bytes[bytes.size() / 2] ^= 1;
             put(package, bytes);
         }, unsigned_text },
        { "replaced by another package", [&] { fs::copy_file(p.other_name, package, fs::copy_options::overwrite_existing); },
          unsigned_text },
        { "its signature gone", [&] { fs::remove(update_signature_file(target_)); }, unsigned_text },
        { "a download running", [&] { held_lock_ = std::make_unique<ExclusiveFileLock>(update_lock_path(target_.folder)); },
          "Another download of the update is running." },
    };
    // Every row downloads afresh, spoils one thing, then opens with the reduced PATH; every row
    // must return -1 with its own message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Releases a lock left by an earlier row, so this row's download is not refused.
        held_lock_.reset();
        boxes_.clear();
        ASSERT_EQ(download_update_package(target_, progress_), 0);
        c.after_download();
        ::setenv("PATH", no_programs.c_str(), 1);
        const int opened = open_update_package_now(package);
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(opened, -1);
        EXPECT_EQ(boxes_.texts(), std::vector<std::string> { c.want });
    }
    // The lock from the last row is released before the temporary home goes away.
    held_lock_.reset();
    ::unsetenv("TAMBLO_UPDATE_KEYRING");
}

TEST_F(UpdateDownloadTest, ASecondDownloadWhileOneRunsIsRefusedAndTouchesNothing)
{
    std::unique_ptr<ChildProcess> server;
    const std::string package = serve_part_then_stall(server);

    int first_result = 0;
    std::thread first([&] { first_result = download_update_package(target_, progress_); });
    EXPECT_TRUE(wait_until_received(progress_, stalled_part_bytes));
    // The first download holds two files of its own while it stalls: the package's part and the
    // signature's.
    EXPECT_EQ(own_files_left().size(), 2u) << "the package's part and the signature's";

    // Another dialog (its own progress) while the first still downloads.
    UpdateProgress second_progress;
    // 1 marks "not returned yet", since the download returns 0 or -1.
    std::atomic<int> second_result { 1 };
    std::thread second([&] { second_result = download_update_package(target_, second_progress); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (second_result.load() == 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If the second download were still running at the deadline, this stops it so join cannot
    // hang; it does not touch the first download.
    cancel_update(second_progress);
    second.join();
    EXPECT_EQ(second_result.load(), -1);
    EXPECT_EQ(second_progress.state.load(), UpdateState::failed);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "Another download of the update is running." });
    // The refused download left the first one's two files as they were.
    EXPECT_EQ(own_files_left().size(), 2u);

    cancel_update(progress_);
    first.join();
    EXPECT_EQ(first_result, -1);
    EXPECT_EQ(bytes_of(update_part_path(target_)), package.substr(0, stalled_part_bytes));
    // Cancelling the first keeps its part and removes the rest of its own files.
    EXPECT_EQ(own_files_left(), std::vector<std::string> {});
}

TEST_F(UpdateDownloadTest, NothingThatStoodInTheFolderIsWrittenThrough)
{
    Packages& p = packages();
    publish(p.good, p.key.get());
    std::unique_ptr<ServerProcess> web;
    serve_site(web);
    // Links at the names a download once wrote to, pointing at files of the user's.
    const std::string victim = home_.root() + "/notes.txt";
    put(victim, "mine");
    fs::create_directories(target_.folder);
    for (const char* name : { "tamblo_install.deb.part", ".tamblo_install-.deb.part" })
        fs::create_symlink(victim, target_.folder + name);
    // The download still succeeds, and the victim still reads "mine".
    EXPECT_EQ(download_update_package(target_, progress_), 0);
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_EQ(bytes_of(victim), "mine");
    EXPECT_TRUE(bytes_of(update_final_path(target_)) == bytes_of(p.good));
    EXPECT_TRUE(fs::is_symlink(target_.folder + "tamblo_install.deb.part"));
}

TEST(UpdateHead, LengthLinesAreReadStrictly)
{
    // update_head_length gives the value of a content-length line, -2 for a content-length line
    // whose value is not one plain non-negative number, and -1 for any other line.
    struct Case {
        const char* line;
        int64_t want;
    } cases[] = {
        { "content-length: 1000", 1000 }, { "content-length:7", 7 }, { "content-length: 1000 ", 1000 },
        { "content-length:\t42\r", 42 }, { "content-length: 4294967296", 4294967296LL },
        { "content-length: -1", -2 }, { "content-length: 12x", -2 }, { "content-length:", -2 },
        { "content-length: 1 2", -2 }, { "content-length: 9999999999999999999", -2 },
        { "content-type: text/html", -1 }, { "x-content-length: 5", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(update_head_length(c.line), c.want) << c.line;
}

} // namespace

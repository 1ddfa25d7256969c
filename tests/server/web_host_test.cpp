// The web host of the real tamblo-server: join pages, forms into the spool,
// plain files under the root, and its bounds against odd, huge, slow and
// traversing requests.

#include "core/http_util.h"
#include "dialogs/invite_link.h"
#include "server/web_pages.h"
#include "tests/support/http_exchange.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string rather than an
// error, so callers compare the result instead of checking the stream.
std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent folders are made first, so a test can place a file at a nested path under the root in one
// call. Binary mode keeps bytes such as the package's zeros unchanged, and the temporary stream is
// flushed and closed at the end of the statement.
void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// extra_head is pasted in as is, so each of its lines must end in CRLF. For example, get("/x",
// "Range: bytes=0-\r\n") yields the request line, the Host line, the Range line and the blank line
// that ends the head.
std::string get(const std::string& target, const std::string& extra_head = "")
{
    return "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n" + extra_head + "\r\n";
}

// Content-Length counts body bytes, not characters, so multibyte text is announced correctly.
// Connection: close lets the reader take the reply up to end of stream. The type can be overridden
// to reach the 415 refusal.
std::string post(const std::string& path, const std::string& body,
                 const std::string& type = "application/x-www-form-urlencoded")
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Directory order is unspecified, so the paths are sorted to make two listings comparable and
// front() repeatable. Iterating a missing folder throws, so the spool must exist.
std::vector<fs::path> spool_files(const fs::path& spool)
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(spool))
        out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the value of the first field with that name. A body that fails to parse, or lacks the
// name, records a non-fatal failure and yields an empty string, so the calling loop still checks
// the other fields.
std::string field(const std::string& body, const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> fields;
    EXPECT_TRUE(parse_query_fields(body, fields)) << body;
    for (auto& [n, v] : fields)
        if (n == name)
            return v;
    ADD_FAILURE() << name << " not in " << body;
    return {};
}


// Sends a request and counts the reply's bytes, keeping only the first
// keep_limit of them: a reply that runs away must not fill the test's memory.
// Stops reading past read_limit.
size_t counted_exchange(uint16_t port, const std::string& request, size_t read_limit, std::string& kept,
                        size_t keep_limit = 64 * 1024)
{
    // A failed connect counts as zero bytes read, which callers see as a reply that never came.
    int fd = connect_loopback(port);
    if (fd < 0)
        return 0;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    size_t total = 0;
    char piece[65536];
    // The bound is checked before each read, so at most one more piece of up to 64 KiB is read
    // after read_limit is passed.
    while (total <= read_limit) {
        pollfd p { fd, POLLIN, 0 };
        // Ten seconds without data ends the reading, so a server that stalls without closing
        // cannot hang the test.
        if (::poll(&p, 1, 10000) <= 0)
            break;
        ssize_t n = ::recv(fd, piece, sizeof piece, 0);
        if (n <= 0)
            break;
        total += static_cast<size_t>(n);
        // Only the head of the reply is kept for parsing. With the default 64 KiB limit, a first
        // 65536-byte piece is kept whole and every later piece is only counted.
        if (kept.size() < keep_limit)
            kept.append(piece, std::min(static_cast<size_t>(n), keep_limit - kept.size()));
    }
    ::close(fd);
    return total;
}

// A memory figure of a process from /proc/PID/status, in KiB ("VmRSS", "VmHWM").
long memory_kib(pid_t pid, const std::string& name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

// Each test gets a fresh temporary home holding an empty site root and spool, and its own server
// with the web host on loopback port 0, so the system picks a free port. A zero from web_port
// stops the test before any request, with the server log attached.
class WebHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Root and spool are siblings inside the home, so a file placed directly in the home is
        // outside the root but reachable by ".." steps, which the traversal cases rely on.
        root_ = fs::path(home_.root()) / "site";
        spool_ = fs::path(home_.root()) / "spool";
        fs::create_directories(root_);
        fs::create_directories(spool_);
        server_ = std::make_unique<ServerProcess>(
            std::vector<std::string> { "--web", "127.0.0.1:0", "--web-root", root_.string(), "--web-spool", spool_.string() });
        port_ = server_->web_port();
        ASSERT_NE(port_, 0) << server_->log_text();
    }

    TempHome home_;
    fs::path root_;
    fs::path spool_;
    std::unique_ptr<ServerProcess> server_;
    uint16_t port_ = 0;
};

TEST_F(WebHostTest, JoinPagesCarryTheMeetingIntoTheLauncherLink)
{
    // Each field carries something that must be escaped somewhere: '&' and '=' in the code, markup
    // and non-ASCII text in the room, '#', '+' and '%' in the password, and non-ASCII text in the
    // display name.
    MeetingLink m { "127.0.0.1", "Local 服务器", 9081, "se&cr=et", "<script>alert(1)</script> 会议室", "p&w=d#+%" };
    // The links as the invitation dialogs make them, without the host.
    InviteValues v { m.host, m.display_name, m.port, m.code, m.room, m.password };
    std::string invitation = invite_url_link("", v);
    // The query keeps its leading '?' so it can be put behind the Chinese page path. A link
    // without '?' would make substr throw std::out_of_range.
    std::string query = invitation.substr(invitation.find('?'));
    // Three ways into the same meeting: the invitation link and the email link answer in English,
    // and the Chinese page path with the same query answers in Chinese.
    struct Case {
        std::string target;
        const char* lang;
        const char* join_text;
    } cases[] = {
        { invitation, "en", "Join Meeting" },
        { web_link_page_path_ch + query, "zh-CN", "加入会议" },
        { email_join_link("", v), "en", "Join Meeting" },
    };
    for (const Case& c : cases) {
        HttpReply reply = parse_http_reply(http_exchange(port_, get(c.target)));
        ASSERT_EQ(reply.status, 200) << c.target << "\n" << reply.head;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(reply.body.find(std::string("<html lang=\"") + c.lang + "\">"), std::string::npos);
        // No literal "<script>" may appear anywhere in the body, so the page may carry no script
        // element of its own either.
        EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << "the room name is text on the page";
        EXPECT_NE(reply.body.find("&lt;script&gt;alert(1)&lt;/script&gt; 会议室"), std::string::npos);
        const std::string marker = "<a id=\"join\" href=\"";
        size_t at = reply.body.find(marker);
        ASSERT_NE(at, std::string::npos) << reply.body;
        size_t end = reply.body.find('"', at + marker.size());
        // The href is HTML-escaped inside the attribute. Unescaping it must give exactly the
        // launcher link built from the same meeting, so every field survives the trip through
        // query and page.
        std::string href = html_unescape(reply.body.substr(at + marker.size(), end - at - marker.size()));
        EXPECT_EQ(href, launch_link(m));
        EXPECT_NE(reply.body.find(std::string(">") + c.join_text + "</a>"), std::string::npos);
        EXPECT_NE(reply.body.find("href=\"http://127.0.0.1/home/release/tamblo_install.deb\""), std::string::npos);
    }
    // Queries and their secrets stay out of the log.
    EXPECT_EQ(server_->log_text().find("se&cr"), std::string::npos);
    EXPECT_EQ(server_->log_text().find("%73"), std::string::npos);

    // A link that does not hold together gets the page that says so, in its language.
    struct Bad {
        std::string target;
        const char* text;
    } bad[] = {
        { std::string(web_email_page_path) + "?s=h&sp=99999", "This meeting link is not valid." },
        { std::string(web_email_page_path) + "?sp=1", "This meeting link is not valid." },
        { std::string(web_link_page_path) + "?%73%3d%6", "This meeting link is not valid." },
        { std::string(web_link_page_path_ch) + "?%73%3d%68%26%73%70%3d%31%26%73%3d%67", "此会议链接无效。" },
        { std::string(web_email_page_path) + "?s=h&sp=1&mr=%ff", "This meeting link is not valid." },
    };
    for (const Bad& b : bad) {
        HttpReply reply = parse_http_reply(http_exchange(port_, get(b.target)));
        EXPECT_EQ(reply.status, 400) << b.target;
        EXPECT_NE(reply.body.find(b.text), std::string::npos) << b.target;
    }
}

TEST_F(WebHostTest, FormsAreKeptOneFileEachAsPosted)
{
    // As long as the dialog takes, in characters, several bytes each in part.
    const char* pieces[] = { "a", "&", "=", "+", " ", "1", "中", "%" };
    // 10229 characters cycle through eight pieces. That gives 1278 full rounds of ten bytes each
    // (the Chinese character takes three in UTF-8), plus "a&=+ ", for 12785 bytes before encoding.
    // Every piece but the letter and the digit needs escaping in a form body.
    std::string long_text;
    for (int i = 0; i < 10229; ++i)
        long_text += pieces[i % 8];
    std::string typed_name = "Zoë & Co = 1+1";
    // kind is the prefix the new spool file's name must start with. answer is the thank-you text
    // expected in the language of the path. The cases cover long text, all-empty fields and both
    // tell-a-friend paths.
    struct Case {
        const char* path;
        std::vector<std::pair<std::string, std::string>> fields;
        const char* kind;
        const char* answer;
    } cases[] = {
        { web_feedback_post_path, { { "name", typed_name }, { "email", "z@example.test" }, { "content", long_text } }, "feedback",
          "Thank you. Your message has been received." },
        { web_feedback_post_path, { { "name", "" }, { "email", "" }, { "content", "" } }, "feedback",
          "Thank you. Your message has been received." },
        { web_tell_friend_post_path,
          { { "name", "Ann" }, { "email", "a@x" }, { "friend_name", "Bob" }, { "friend_email", "b@x" }, { "subject", "Hi" },
            { "content", "Line 1\r\nLine 2" } },
          "tell_friend", "Thank you. Your message has been received." },
        { web_tell_friend_post_path_ch,
          { { "name", "安" }, { "email", "a@x" }, { "friend_name", "博" }, { "friend_email", "b@x" }, { "subject", "你好" },
            { "content", "内容" } },
          "tell_friend_ch", "谢谢。您的留言已收到。" },
    };
    for (const Case& c : cases) {
        std::string body;
        // Values are percent-encoded and joined with '&' in the order listed. The names are plain,
        // so they go in unencoded.
        for (const auto& [name, value] : c.fields) {
            std::string encoded;
            url_encode(value, encoded);
            body += (body.empty() ? "" : "&") + name + "=" + encoded;
        }
        // The spool is listed before and after each post, so the one new file can be found
        // whatever name the server chose.
        std::vector<fs::path> before = spool_files(spool_);
        HttpReply reply = parse_http_reply(http_exchange(port_, post(c.path, body)));
        EXPECT_EQ(reply.status, 200) << c.path << reply.head;
        EXPECT_NE(reply.body.find(c.answer), std::string::npos);
        std::vector<fs::path> after = spool_files(spool_);
        ASSERT_EQ(after.size(), before.size() + 1);
        // after.back() is only a starting value, because a new name need not sort last. The file
        // absent from the earlier listing is the one taken.
        fs::path kept = after.back();
        for (const fs::path& p : after)
            if (std::find(before.begin(), before.end(), p) == before.end())
                kept = p;
        EXPECT_EQ(kept.filename().string().rfind(std::string(c.kind) + "-", 0), 0u) << kept;
        EXPECT_EQ(kept.extension(), ".form");
        std::string stored = read_file(kept);
        // The file holds the posted body byte for byte, not a decoded copy, so decoding it again
        // must return each typed value, empty ones included.
        EXPECT_EQ(stored, body);
        for (const auto& [name, value] : c.fields)
            EXPECT_EQ(field(stored, name), value) << name;
    }

    // Refused forms leave nothing in the spool.
    size_t kept_count = spool_files(spool_).size();
    // The refusals are a missing field, a repeated field, broken percent escapes, a non-form type,
    // a body over the size bound and an unknown script path. Each has its own status.
    struct Refused {
        std::string request;
        int status;
    } refused[] = {
        { post(web_feedback_post_path, "name=a&email=b"), 400 },
        { post(web_feedback_post_path, "name=a&email=b&content=c&content=d"), 400 },
        { post(web_feedback_post_path, "name=a&email=b&content=%e4%bd"), 400 },
        { post(web_feedback_post_path, "name=a&email=b&content=%zz"), 400 },
        { post(web_feedback_post_path, "name=a&email=b&content=c", "text/plain"), 415 },
        { post(web_feedback_post_path, "name=a&email=b&content=" + std::string(70000, 'x')), 413 },
        { post("/cgi-bin/brenmo/customer/other.pl", "name=a"), 404 },
    };
    for (const Refused& r : refused)
        EXPECT_EQ(parse_http_reply(http_exchange(port_, r.request)).status, r.status) << r.request.substr(0, 200);
    // A chunked body is held to the same bound as one with a length.
    std::string chunked = "POST " + std::string(web_feedback_post_path)
        + " HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        chunked += "1000\r\n" + std::string(4096, 'a') + "\r\n";
    chunked += "0\r\n\r\n";
    EXPECT_EQ(parse_http_reply(http_exchange(port_, chunked)).status, 413);
    // None of the refused or oversized posts may have added a spool file.
    EXPECT_EQ(spool_files(spool_).size(), kept_count);

    // The plain form page posts to the same place.
    HttpReply form = parse_http_reply(http_exchange(port_, get(web_feedback_form_path)));
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find(std::string("action=\"") + web_feedback_post_path + "\""), std::string::npos);
    for (const char* name : { "name=\"name\"", "name=\"email\"", "name=\"content\"" })
        EXPECT_NE(form.body.find(name), std::string::npos) << name;
}

TEST_F(WebHostTest, FilesOnlyFromUnderTheRoot)
{
    // 3 MiB plus 17 bytes, filled with i*7 mod 251, so the content includes zeros and repeats only
    // every 251 bytes. A truncated, shifted or altered copy compares unequal.
    std::string package(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>(i * 7 % 251);
    write_file(root_ / "home/release/tamblo_install.deb", package);
    write_file(root_ / "home/release/tamblo_install.deb.sig", "sig");
    write_file(fs::path(home_.root()) / "secret.txt", "secret");
    // out.txt links out of the root to the secret file and must not be served. in.sig links to a
    // file inside the root and must be.
    fs::create_symlink(fs::path(home_.root()) / "secret.txt", root_ / "home/out.txt");
    fs::create_symlink(root_ / "home/release/tamblo_install.deb.sig", root_ / "home/in.sig");
    fs::create_directories(root_ / "home/empty");

    HttpReply deb = parse_http_reply(http_exchange(port_, get(web_package_path)));
    EXPECT_EQ(deb.status, 200);
    EXPECT_EQ(deb.header("Content-Type"), "application/vnd.debian.binary-package");
    EXPECT_EQ(deb.header("Content-Length"), std::to_string(package.size()));
    // EXPECT_TRUE keeps a failure from printing the whole 3 MiB body. The Content-Length check
    // above already reports a size mismatch.
    EXPECT_TRUE(deb.body == package);
    HttpReply sig = parse_http_reply(http_exchange(port_, get("/home/in.sig")));
    EXPECT_EQ(sig.status, 200) << "a link that stays under the root is followed";
    EXPECT_EQ(sig.body, "sig");
    // A HEAD request without a Host header gets the status of a GET and an empty body.
    HttpReply head = parse_http_reply(http_exchange(port_, "HEAD /home/release/tamblo_install.deb.sig HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");

    // Traversal in any spelling (plain "..", escaped dots, escaped slashes, backslashes) and an
    // escaped NUL get 400. Things that are simply not files get 404: the outside link, folders,
    // the bare root and a missing name. The secret's text must never appear in any body.
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        { "/home/out.txt", 404 },
        { "/home/../../secret.txt", 400 },
        { "/home/%2e%2e/%2e%2e/secret.txt", 400 },
        { "/home/release/..%2f..%2f..%2fsecret.txt", 400 },
        { "/home/empty", 404 },
        { "/home/empty/", 404 },
        { "/", 404 },
        { "/home/none.gif", 404 },
        { "/home/a%00b", 400 },
        { "/home\\..\\secret.txt", 400 },
    };
    for (const Case& c : cases) {
        HttpReply reply = parse_http_reply(http_exchange(port_, get(c.target)));
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << c.target;
    }
}

TEST_F(WebHostTest, MalformedHugeAndCrowdedRequestsGetTheirErrorsAndALineEach)
{
    // The head bound is met three ways, each getting 431: one 9000-byte header line, 400 filler
    // lines of 22 bytes (8800 bytes, none of them long), and a 9000-byte target. A Content-Length
    // of 2^30 + 1 gets 413 without any body sent, and a negative one gets 400.
    struct Case {
        std::string request;
        int status;
    } cases[] = {
        { "GARBAGE\r\n\r\n", 400 },
        { "GET /x HTTP/1.1\r\nHost: h\r\n" + std::string(9000, 'a') + "\r\n\r\n", 431 },
        { "GET /x HTTP/1.1\r\nHost: h\r\n" + [] {
              std::string lines;
              for (int i = 0; i < 400; ++i)
                  lines += "X-Filler: 0123456789\r\n";
              return lines;
          }() + "\r\n",
          431 },
        { "GET /" + std::string(9000, 'a') + " HTTP/1.0\r\n\r\n", 431 },
        { "POST /cgi-bin/brenmo/customer/feed_back2.pl HTTP/1.1\r\nHost: h\r\nContent-Length: 1073741825\r\n\r\n", 413 },
        { "POST /cgi-bin/brenmo/customer/feed_back2.pl HTTP/1.1\r\nHost: h\r\nContent-Length: -5\r\n\r\n", 400 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_http_reply(http_exchange(port_, c.request)).status, c.status) << c.request.substr(0, 60);
    EXPECT_TRUE(server_->wait_for_log("web: 127.0.0.1 431 Request Header Fields Too Large"));
    // The bad request line may be logged either without a target or with the text as sent; either
    // form passes.
    EXPECT_TRUE(server_->wait_for_log("web: 127.0.0.1 - - 400") || server_->wait_for_log("web: 127.0.0.1 GARBAGE"));

    // Sixty-four connections at once are served; one more is told to come back.
    std::vector<int> held;
    // Sixty-four idle connections are held open first, so the 65th meets a full table and must get
    // 503, with a log line naming the bound.
    for (int i = 0; i < 64; ++i) {
        int fd = connect_loopback(port_);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    HttpReply crowded = parse_http_reply(http_exchange(port_, get(web_feedback_form_path)));
    EXPECT_EQ(crowded.status, 503);
    EXPECT_TRUE(server_->wait_for_log("503 over 64 connections"));
    ::close(held.back());
    held.pop_back();
    HttpReply served;
    // A freed place counts only once the server notices the close. The request is therefore
    // retried up to 200 times, 10 ms apart, about two seconds of sleeping in all.
    for (int i = 0; i < 200 && served.status != 200; ++i) {
        served = parse_http_reply(http_exchange(port_, get(web_feedback_form_path)));
        if (served.status != 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(served.status, 200) << "a freed place is taken again";
    for (int fd : held)
        ::close(fd);
}

TEST_F(WebHostTest, SlowAndSilentClientsAreCutAfterTenSeconds)
{
    // Both at once: a client that says nothing, and one that trickles its
    // head a byte a second; neither keeps its place past the idle time.
    std::string silent_reply, slow_reply;
    // Both clients run at once. Two ten-second idle cuts side by side end in about ten seconds,
    // while cuts one after the other would take at least twenty, which the under-19 check tells
    // apart.
    auto started = std::chrono::steady_clock::now();
    // The silent client connects and sends nothing, so its reply must be empty: the server closes
    // without writing.
    std::thread silent([&] { silent_reply = http_exchange(port_, "", 20000); });
    std::thread slow([&] {
        int fd = connect_loopback(port_);
        // The head is 67 bytes, sent one at a time 500 ms apart, so finishing it would take over
        // 33 seconds. The server must cut it well before the last byte.
        std::string head = "GET /home/none HTTP/1.1\r\nHost: h\r\nX-Slow: 012345678901234567890\r\n\r\n";
        for (char c : head) {
            // Once the server has closed, a send fails and the loop stops. MSG_NOSIGNAL turns the
            // broken pipe into an error return instead of a signal that would end the test
            // process.
            if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        char piece[4096];
        ssize_t n = 0;
        // Whatever the server wrote before closing, expected to be a 408 reply, is read until end
        // of stream.
        while ((n = ::recv(fd, piece, sizeof piece, 0)) > 0)
            slow_reply.append(piece, static_cast<size_t>(n));
        ::close(fd);
    });
    silent.join();
    slow.join();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(silent_reply, "") << "a connection that never asks is closed quietly";
    EXPECT_EQ(parse_http_reply(slow_reply).status, 408);
    EXPECT_LT(seconds, 19);
}

TEST_F(WebHostTest, RangesAreOneAtMostAndNeverPastTheFile)
{
    // 2 MiB is 2097152 bytes, so "0-2097151", "0-" and "-2097152" each name the whole file.
    const size_t big_size = 2 * 1024 * 1024;
    write_file(root_ / "big.bin", std::string(big_size, 'b'));
    write_file(root_ / "ten.txt", "0123456789");
    write_file(root_ / "empty.txt", "");

    // Many ranges, overlapping or not, cost no more than the file itself.
    auto many = [](int count, const std::string& range) {
        std::string ranges = "Range: bytes=" + range;
        for (int i = 1; i < count; ++i)
            ranges += "," + range;
        return ranges + "\r\n";
    };
    for (std::string ranges : { many(700, "0-2097151"), many(700, "0-"), many(800, "-2097152"), many(2, "5-9") }) {
        std::string kept;
        // Reading stops past 8 MiB, four times the file, and only the first 64 KiB is kept for
        // parsing. The total may exceed the file by at most 64 KiB of slack for the head, so any
        // reply that repeats the body fails.
        size_t total = counted_exchange(port_, get("/big.bin", ranges), 4 * big_size, kept);
        HttpReply reply = parse_http_reply(kept);
        // Either the whole file or a single range is an acceptable answer; only the cost is
        // bounded.
        EXPECT_TRUE(reply.status == 200 || reply.status == 206) << reply.head;
        EXPECT_LE(total, big_size + 64 * 1024) << ranges.substr(0, 40);
    }

    struct Case {
        const char* file;
        const char* range;
        int status;
        const char* content_range;  // "": none
        const char* body;           // nullptr: not looked at
    } cases[] = {
        { "/ten.txt", "bytes=0-", 206, "bytes 0-9/10", "0123456789" },
        { "/ten.txt", "bytes=5-", 206, "bytes 5-9/10", "56789" },
        { "/ten.txt", "bytes=3-100", 206, "bytes 3-9/10", "3456789" },
        { "/ten.txt", "bytes=2-2", 206, "bytes 2-2/10", "2" },
        { "/ten.txt", "bytes=-3", 206, "bytes 7-9/10", "789" },
        { "/ten.txt", "bytes=-30", 206, "bytes 0-9/10", "0123456789" },
        { "/ten.txt", "bytes=10-", 416, "bytes */10", nullptr },
        { "/ten.txt", "bytes=-0", 416, "bytes */10", nullptr },
        { "/ten.txt", "bytes=0-1,4-5", 200, "", "0123456789" },
        { "/empty.txt", "bytes=0-", 416, "bytes */0", nullptr },
        { "/empty.txt", "bytes=-5", 416, "bytes */0", nullptr },
        { "/empty.txt", "bytes=0-0", 416, "bytes */0", nullptr },
    };
    for (const Case& c : cases) {
        HttpReply reply = parse_http_reply(http_exchange(port_, get(c.file, std::string("Range: ") + c.range + "\r\n")));
        EXPECT_EQ(reply.status, c.status) << c.file << " " << c.range << "\n" << reply.head;
        EXPECT_EQ(reply.header("Content-Range"), c.content_range) << c.file << " " << c.range;
        // Content-Length must match the expected body's byte count too, so a range reply cannot
        // announce more than it sends.
        if (c.body) {
            EXPECT_EQ(reply.body, c.body) << c.file << " " << c.range;
            EXPECT_EQ(reply.header("Content-Length"), std::to_string(std::strlen(c.body)));
        }
    }
    // The pages are whole whatever range is asked.
    HttpReply form = parse_http_reply(http_exchange(port_, get(web_feedback_form_path, many(50, "0-"))));
    EXPECT_EQ(form.status, 200);
    EXPECT_EQ(form.body, feedback_form_page());
}

TEST_F(WebHostTest, AnEndlessChunkLineIsCutAtTheHeadLimit)
{
    // VmHWM is the process's peak resident size in KiB. It is taken before any endless line is
    // sent, so both later checks measure growth against it.
    const long peak_before = memory_kib(server_->pid(), "VmHWM");
    ASSERT_GT(peak_before, 0);
    const std::string head = "POST " + std::string(web_feedback_post_path)
        + " HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A chunk size with an endless extension, endless digits, and an endless trailer.
    for (std::string start : { "1;", "0000", "1\r\na\r\n0\r\nX-Trailer: " }) {
        const size_t line_bytes = 64 * 1024 * 1024;
        int fd = connect_loopback(port_);
        ASSERT_GE(fd, 0);
        // The 30-second send timeout makes a blocked send return an error rather than hang if the
        // server stops reading without closing.
        timeval wait { 30, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        std::string first = head + start;
        ASSERT_EQ(::send(fd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
        const std::string piece(64 * 1024, '7');
        size_t sent = 0;
        // Up to 64 MiB is offered in 64 KiB pieces. A server that cuts the line at its head limit
        // stops taking bytes, so well under half, 32 MiB, goes out.
        while (sent < line_bytes) {
            ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        // Resident size is read while the connection is still open, so memory held for this line
        // is counted. It must stay under 32 MiB (32768 KiB) above the earlier peak.
        long resident = memory_kib(server_->pid(), "VmRSS");
        ::close(fd);
        EXPECT_LT(sent, line_bytes / 2) << start << ": the server read on";
        EXPECT_LT(resident - peak_before, 32 * 1024) << start;
    }
    EXPECT_TRUE(server_->wait_for_log("web: 127.0.0.1 400 Bad Request"));
    // The peak counts what was held for a moment and given back as well.
    EXPECT_LT(memory_kib(server_->pid(), "VmHWM") - peak_before, 32 * 1024);
    // The server still serves.
    EXPECT_EQ(parse_http_reply(http_exchange(port_, get(web_feedback_form_path))).status, 200);
}

TEST_F(WebHostTest, DotfilesMixedLengthsAndBodiesNobodyTakesAreRefused)
{
    write_file(root_ / "home/.hidden", "hidden");
    write_file(root_ / ".git/config", "hidden");
    write_file(root_ / "home/.d/logo.gif", "hidden");
    write_file(root_ / "home/visible.txt", "shown");
    EXPECT_EQ(parse_http_reply(http_exchange(port_, get("/home/visible.txt"))).body, "shown");
    const std::string form = "POST " + std::string(web_feedback_post_path)
        + " HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "name=a&email=b&content=c";
    // "18" is hex for 24, the length of body, so this is one whole chunk followed by the last
    // chunk.
    const std::string chunked_body = "18\r\n" + body + "\r\n0\r\n\r\n";
    // Any path part starting with a dot, written plainly or as %2e, gets 400. So does any request
    // carrying both Content-Length and chunked, in either order, or a transfer coding other than
    // chunked. The body check keeps the hidden files' text from leaking.
    struct Case {
        std::string request;
        int status;
    } cases[] = {
        { get("/home/.hidden"), 400 },
        { get("/home/%2ehidden"), 400 },
        { get("/.git/config"), 400 },
        { get("/home/.d/logo.gif"), 400 },
        { form + "Content-Length: 24\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body, 400 },
        { form + "Transfer-Encoding: chunked\r\nContent-Length: 24\r\n\r\n" + body, 400 },
        { form + "Transfer-Encoding: gzip\r\n\r\n" + body, 400 },
        { get("/home/visible.txt", "Content-Length: 0\r\nTransfer-Encoding: chunked\r\n"), 400 },
        // Bodies no handler takes are not read at all.
        { "PUT /home/visible.txt HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body, 405 },
        { "POST /home/visible.txt HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked_body, 404 },
        { "POST " + std::string(web_feedback_post_path)
              + " HTTP/1.1\r\nHost: h\r\nContent-Type: multipart/form-data; boundary=x\r\nTransfer-Encoding: chunked\r\n\r\n"
              + chunked_body,
          415 },
    };
    for (const Case& c : cases) {
        HttpReply reply = parse_http_reply(http_exchange(port_, c.request));
        EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 120);
        EXPECT_EQ(reply.body.find("hidden"), std::string::npos) << c.request.substr(0, 120);
    }
    // None of the refused requests reached the spool, so the accepted chunked form below must make
    // exactly one file.
    EXPECT_TRUE(spool_files(spool_).empty());
    // A chunked form without a length is taken.
    EXPECT_EQ(parse_http_reply(http_exchange(port_, form + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked_body)).status,
              200);
    EXPECT_EQ(spool_files(spool_).size(), 1u);
}

TEST(WebHost, TheSpoolIsBoundInBytesAndFiles)
{
    TempHome home;
    fs::path spool = fs::path(home.root()) / "spool";
    fs::create_directories(spool);
    ServerProcess server({ "--web", "127.0.0.1:0", "--web-spool", spool.string(), "--web-spool-kib", "256",
                           "--web-spool-files", "5" });
    uint16_t port = server.web_port();
    ASSERT_NE(port, 0) << server.log_text();
    // Each body is the 23-byte "name=a&email=b&content=" plus the content, and a spool file holds
    // the body exactly as posted.
    auto post_form = [port](size_t content_bytes) {
        return parse_http_reply(http_exchange(port, post(web_feedback_post_path,
                                                         "name=a&email=b&content=" + std::string(content_bytes, 'x'))))
            .status;
    };
    // Four of 60 KB fit in 256 KiB; a fifth does not, a small one does.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(post_form(60000), 200) << i;
    // Four 60000-byte posts store 4 × 60023 = 240092 bytes. A fifth would reach 300115, over 256
    // KiB = 262144, so it gets 503. A 33-byte post brings the total to 240125 and fits as the
    // fifth file.
    EXPECT_EQ(post_form(60000), 503);
    EXPECT_EQ(post_form(10), 200);
    // Five files are the most.
    EXPECT_EQ(post_form(10), 503);
    // The sixth post is refused by the file count alone, since its 33 bytes would still fit.
    EXPECT_TRUE(server.wait_for_log("web: the spool is full"));
    std::vector<fs::path> kept = spool_files(spool);
    ASSERT_EQ(kept.size(), 5u);
    uintmax_t bytes = 0;
    for (const fs::path& p : kept)
        bytes += fs::file_size(p);
    EXPECT_LE(bytes, 256u * 1024);
    // Once the spool is read and emptied, forms are taken again.
    fs::remove(kept.front());
    // Removing the file that sorts first leaves four, so the count bound no longer applies and a
    // small form is taken again.
    EXPECT_EQ(post_form(10), 200);
}

TEST(WebHost, OffUnlessAskedAndStopsWithConnectionsOpen)
{
    TempHome home;
    {
        // A server started with no web options writes no "web:" line at all.
        ServerProcess plain;
        EXPECT_EQ(plain.log_text().find("web:"), std::string::npos);
    }
    // Without a spool the forms are refused, not claimed.
    ServerProcess server({ "--web", "127.0.0.1:0" });
    uint16_t port = server.web_port();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(server.wait_for_log("web: no --web-spool: the forms are refused"));
    // With --web but no spool, forms get 503. With no --web-root, the package path gets 404.
    EXPECT_EQ(parse_http_reply(http_exchange(port, post(web_feedback_post_path, "name=a&email=b&content=c"))).status, 503);
    EXPECT_EQ(parse_http_reply(http_exchange(port, get(web_package_path))).status, 404);
    // An idle client stays connected while the server stops. stop must still finish within three
    // seconds and return 0.
    int idle = connect_loopback(port);
    ASSERT_GE(idle, 0);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(server.stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    ::close(idle);
}

TEST(WebHost, OptionsAreChecked)
{
    TempHome home;
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        { { "--web", "nonsense" }, "--web wants HOST:PORT" },
        { { "--web-root", "/tmp" }, "--web-root and --web-spool need --web HOST:PORT" },
        { { "--web", "127.0.0.1:0", "--web-root", home.root() + "/missing" }, "is not a folder" },
    };
    for (const Case& c : cases) {
        // Each bad option set runs through the shell with every argument in single quotes and
        // stderr merged into the output, so the error text can be searched. The exit status must
        // be nonzero.
        std::vector<std::string> argv { ServerProcess::binary_path(), "--listen", "127.0.0.1:0", "--report-port", "0" };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string command;
        for (const std::string& a : argv)
            command += "'" + a + "' ";
        FILE* out = ::popen((command + "2>&1").c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string text;
        char piece[4096];
        size_t n = 0;
        while ((n = std::fread(piece, 1, sizeof piece, out)) > 0)
            text.append(piece, n);
        int status = ::pclose(out);
        EXPECT_NE(status, 0) << text;
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
}

} // namespace

/*
 * Serves a small HTTP site through cpp-httplib with its own accepting and worker threads. An
 * acceptor thread queues accepted sockets, a pool of connection_limit workers takes them one at a
 * time, and every byte of a connection passes through GateStream, which applies the request
 * deadline, the head limit and the chunk-line limit that the library cannot be given. Before
 * routing, early_refusal judges each request's framing, method, path and type, so no unwanted body
 * is read. Routes answer meeting-link pages, the feedback form, the form posts (written whole into
 * a bounded spool folder) and files under the resolved root. prepare runs once, from start or
 * serve_socket, and stop shuts the serving sockets, wakes the acceptor and joins every thread.
 */
#include "server/web_host.h"

#include "core/http_util.h"
#include "server/server_log.h"
#include "server/web_pages.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Requests on one connection before it is closed.
constexpr int keep_alive_request_limit = 100;
// How long an answer of our own may wait for the peer to take it.
constexpr int own_answer_wait_ms = 1000;
// Paths written to the log are cut to this many bytes and passed through printable.
constexpr size_t log_path_limit = 200;

// A family other than IPv4 or IPv6 leaves text zero-filled, so the result is empty.
std::string address_text(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    return text;
}

int address_port(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// A negative wait becomes 0 because poll treats a negative wait as forever, so a passed deadline
// polls once without blocking. After EINTR the full wait starts again. True means some event was
// reported, which may be an error or a hangup that the following recv or send then shows.
bool wait_fd(int fd, short events, int wait_ms)
{
    if (wait_ms < 0)
        wait_ms = 0;
    pollfd p { fd, events, 0 };
    int n = 0;
    do {
        n = ::poll(&p, 1, wait_ms);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

// extra_head: header lines of its own, each ending in CRLF.
std::string canned_answer(int status, const char* reason, const char* extra_head)
{
    // Every canned answer closes the connection and carries the same page that status_page makes
    // for the status.
    std::string body = status_page(status, reason);
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n" + extra_head + "Connection: close\r\n\r\n" + body;
}

// The sends do not block, and each wait for room lasts at most own_answer_wait_ms. A wait that
// runs out, or a hard send error, ends the answer unfinished.
void send_canned(int fd, int status, const char* reason, const char* extra_head = "")
{
    std::string answer = canned_answer(status, reason, extra_head);
    size_t sent = 0;
    while (sent < answer.size() && wait_fd(fd, POLLOUT, own_answer_wait_ms)) {
        ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (n > 0)
            sent += static_cast<size_t>(n);
    }
}

// Closing with unread bytes waiting makes a reset, which can destroy the
// answer before the peer has read it (a 413 while the body still comes):
// the sending side is closed first and what arrives meanwhile is read and
// dropped, for a short while.
void linger_close(int fd)
{
    ::shutdown(fd, SHUT_WR);
    // Drains until the peer closes, one second passes or 1 MiB has been dropped, whichever comes
    // first.
    char scratch[16 * 1024];
    size_t dropped = 0;
    auto until = Clock::now() + std::chrono::milliseconds(own_answer_wait_ms);
    while (dropped < 1024 * 1024) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || !wait_fd(fd, POLLIN, static_cast<int>(left)))
            break;
        ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
        if (n <= 0)
            break;
        dropped += static_cast<size_t>(n);
    }
}

// One connection as cpp-httplib reads and writes it, with the bounds of
// the web host applied underneath: the library cannot be given them.
class GateStream : public httplib::Stream {
public:
    // config is held by reference. The Impl owns it and outlives every stream made in
    // serve_connection.
    GateStream(int fd, const WebHostConfig& config, std::string peer) : fd_(fd), config_(config), peer_(std::move(peer)) {}

    // A new request starts with its first byte: its own time and head count.
    void begin_request()
    {
        // The deadline runs from the start of the request, not from each read. The whole request
        // must arrive within idle_ms, and wait_left_ms counts down what is left.
        deadline_ = Clock::now() + std::chrono::milliseconds(config_.idle_ms);
        head_bytes_ = 0;
        head_done_ = false;
        tail_ = 0;
        line_bytes_ = 0;
        wrote_ = false;
    }

    // Bytes received but not yet handed to the library. serve_connection skips its idle wait when
    // the next request is already here.
    bool has_buffered() const { return pos_ < have_; }
    const std::string& peer() const { return peer_; }
    // The library's answer to the request: after a refusal the connection
    // is not trusted to be in step any more.
    void note_status(int status) { refused_ = status >= 400 && status != 404; }
    bool refused() const { return refused_; }
    bool ended() const { return ended_; }
    // True once this connection was answered by the gate itself.
    bool answered() const { return answered_; }

    // Answers with a status of our own and ends the connection; the
    // library's own answer to the failed read that follows is dropped.
    void answer_and_end(int status, const char* reason, const char* extra_head = "")
    {
        // Nothing is sent once the library has written part of its own answer, since a second
        // status line would corrupt the stream. The refusal is logged only once.
        if (!answered_ && !wrote_)
            send_canned(fd_, status, reason, extra_head);
        if (!answered_)
            server_log("web: %s %d %s", peer_.c_str(), status, reason);
        answered_ = true;
        ended_ = true;
    }

    // Waits only for what is left of the request's deadline, so a slow head or body ends at it.
    bool is_readable() const override { return has_buffered() || wait_fd(fd_, POLLIN, wait_left_ms()); }
    bool is_writable() const override { return !ended_ && wait_fd(fd_, POLLOUT, config_.idle_ms); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (ended_)
            return -1;
        if (!has_buffered()) {
            // Nothing arrived before the request's deadline, so the gate answers 408 itself.
            if (!wait_fd(fd_, POLLIN, wait_left_ms())) {
                answer_and_end(408, "Request Timeout");
                return -1;
            }
            ssize_t n = 0;
            do {
                n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            } while (n < 0 && errno == EINTR);
            // recv returning 0 means the peer closed. ended_ makes every later read fail at once.
            if (n <= 0) {
                ended_ = true;
                return n < 0 ? -1 : 0;
            }
            have_ = static_cast<size_t>(n);
            pos_ = 0;
        }
        size_t n = std::min(size, have_ - pos_);
        if (!head_done_) {
            // The head ends at its empty line; only its bytes count against the head limit.
            for (size_t i = 0; i < n; ++i) {
                // tail_ keeps the last four bytes seen. When they are CR LF CR LF the head is
                // over, and n is cut to i + 1 so that body bytes stay buffered, uncounted, for the
                // next read. With a head limit of 8192, an 8193rd byte before the empty line is
                // refused with 431.
                tail_ = (tail_ << 8) | static_cast<unsigned char>(buffer_[pos_ + i]);
                if (++head_bytes_ > config_.head_limit) {
                    answer_and_end(431, "Request Header Fields Too Large");
                    return -1;
                }
                if ((tail_ & 0xffffffffu) == 0x0d0a0d0au) {
                    head_done_ = true;
                    n = i + 1;
                    break;
                }
            }
        } else if (size == 1) {
            // The library reads the lines of a chunked body (sizes, trailers)
            // a byte at a time and keeps each whole until its end: none may
            // grow longer than a head may be.
            if (buffer_[pos_] == '\n') {
                // A newline ends the line. Every other byte read singly counts against the head
                // limit.
                line_bytes_ = 0;
            } else if (++line_bytes_ > config_.head_limit) {
                answer_and_end(400, "Bad Request");
                return -1;
            }
        } else {
            // A read of more than one byte is body data, not a line, so the line count starts
            // again.
            line_bytes_ = 0;
        }
        std::memcpy(ptr, buffer_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // After the gate has answered, the library's writes are reported as done but sent nowhere.
        // The library then ends its own failing path without a second answer reaching the peer.
        if (answered_)
            return static_cast<ssize_t>(size);
        if (ended_ || !wait_fd(fd_, POLLOUT, config_.idle_ms))
            return -1;
        ssize_t n = 0;
        do {
            // MSG_NOSIGNAL makes a peer that has closed give an error here instead of a SIGPIPE
            // signal.
            n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            wrote_ = true;
        return n;
    }

    // ip and port are filled only when getpeername succeeds; otherwise they keep what they had.
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            ip = address_text(address);
            port = address_port(address);
        }
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            ip = address_text(address);
            port = address_port(address);
        }
    }

    int socket() const override { return fd_; }

private:
    // Clamped to between 0 and idle_ms. A passed deadline gives 0, so the next wait_fd polls once
    // without blocking.
    int wait_left_ms() const
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, config_.idle_ms));
    }

    int fd_;
    const WebHostConfig& config_;
    std::string peer_;
    // Bytes from pos_ up to have_ are received but not yet handed on.
    char buffer_[4096] {};
    size_t have_ = 0;
    size_t pos_ = 0;
    Clock::time_point deadline_ {};
    size_t head_bytes_ = 0;
    bool head_done_ = false;
    // The last four bytes of the head, newest in the low byte.
    uint32_t tail_ = 0;
    size_t line_bytes_ = 0;
    // Set by the first byte of the library's answer that is sent, after which the gate no longer
    // sends one of its own.
    bool wrote_ = false;
    // ended_ without answered_ means the peer closed or a read failed, and no answer of our own
    // was sent.
    bool answered_ = false;
    bool ended_ = false;
    bool refused_ = false;
};

// The stream the calling worker serves: handlers and the logger reach
// their connection's gate through it.
thread_local GateStream* t_current_stream = nullptr;

// cpp-httplib's server with its request processing opened to our own connections.
class HttpRouter : public httplib::Server {
public:
    // Forgets the descriptor that set_serving gave it before the base class is destroyed. The
    // listener is closed by stop.
    ~HttpRouter() override { svr_sock_ = -1; }

    bool serve_request(httplib::Stream& stream, bool close_connection, bool& connection_closed)
    {
        // close_connection asks the library to end this connection after its answer.
        // serve_connection sets it on the last request it allows.
        return process_request(stream, close_connection, connection_closed, nullptr);
    }
    // The library streams a file only while it believes its listener open;
    // the listener is ours, so it is told.
    void set_serving(int listen_fd) { svr_sock_ = listen_fd; }
};

const char* mime_type_for(const std::string& path)
{
    // Matched by suffix, case-sensitive, first match wins: "/a/b.jpeg" is image/jpeg, while
    // "/a/B.PNG" falls through to application/octet-stream.
    static const std::pair<const char*, const char*> types[] = {
        { ".deb", "application/vnd.debian.binary-package" },
        { ".sig", "application/pgp-signature" },
        { ".html", "text/html; charset=utf-8" },
        { ".htm", "text/html; charset=utf-8" },
        { ".txt", "text/plain; charset=utf-8" },
        { ".css", "text/css" },
        { ".gif", "image/gif" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".bmp", "image/bmp" },
        { ".ico", "image/x-icon" },
    };
    for (const auto& [extension, type] : types) {
        size_t n = std::strlen(extension);
        if (path.size() > n && path.compare(path.size() - n, n, extension) == 0)
            return type;
    }
    return "application/octet-stream";
}

// A request path that could leave the root, names a hidden file or nothing plain.
bool path_acceptable(const std::string& path)
{
    // Only absolute paths are accepted.
    if (path.empty() || path[0] != '/')
        return false;
    // Control bytes, DEL and backslashes are refused anywhere in the path.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return false;
    // Walks the segments between slashes. "/a/.git/x" is refused at ".git". Empty segments such as
    // those in "/a//b" or "/docs/" are allowed, and for "/" the one empty segment ends the loop.
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Names starting with a dot are kept to the host's own: ".", "..", ".git", ".htpasswd".
        if (!segment.empty() && segment[0] == '.')
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool is_form_post_path(const std::string& path)
{
    return path == web_feedback_post_path || path == web_tell_friend_post_path || path == web_tell_friend_post_path_ch;
}

// The lengths are compared first, so strncasecmp covers the whole text: "Chunked" matches and
// "chunked, gzip" does not.
bool same_text_ignoring_case(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

// The status a request is refused with before any of its body is read, or
// 0. The library would read a body no handler takes into memory to throw
// it away, as long as it comes; a request with two ways of saying where
// its body ends can be read one way here and another by a proxy in front.
int early_refusal(const httplib::Request& req, size_t body_limit)
{
    // Both framing headers at once are refused before anything else is looked at.
    const bool has_length = req.has_header("Content-Length");
    const bool has_coding = req.has_header("Transfer-Encoding");
    if (has_length && has_coding)
        return 400;
    // Only chunked, which the library reads; it would read any other to the connection's end.
    if (has_coding
        && (req.get_header_value_count("Transfer-Encoding") != 1
            || !same_text_ignoring_case(req.get_header_value("Transfer-Encoding"), "chunked")))
        return 400;
    if (has_length) {
        const std::string text = req.get_header_value("Content-Length");
        // At most 18 digits, so stoull cannot overflow. Signs, spaces and an empty value are
        // refused.
        bool digits = !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || req.get_header_value_count("Content-Length") != 1)
            return 400;
        // For example, a Content-Length of 10 with a body limit of 8 is refused with 413 before
        // any byte of the body is read.
        if (std::stoull(text) > body_limit)
            return 413;
    }
    // GET and HEAD pass once their framing is sound. The checks that follow apply only to posts.
    if (req.method == "GET" || req.method == "HEAD")
        return 0;
    if (req.method != "POST")
        return 405;
    if (!is_form_post_path(req.path))
        return 404;
    // rfind at position 0 is a starts-with test, so a type with a charset parameter after it
    // passes. A missing header reads as empty and gets 415.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
        return 415;
    return 0;
}

std::string utc_stamp()
{
    // The stamp is the UTC time written as year, month and day, then T, then hour, minute and
    // second, then Z. Names made with it sort by time.
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::gmtime_r(&now, &tm);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

} // namespace

struct WebHost::Impl {
    explicit Impl(WebHostConfig c) : config(std::move(c)) {}

    WebHostConfig config;
    std::string root_real;  // the root with its links resolved, ending in '/'
    HttpRouter router;
    // -1 while not listening. start sets it, and stop puts it back.
    int listen_fd = -1;
    int wake_fd = -1;
    uint16_t bound_port = 0;
    std::thread acceptor;
    std::vector<std::thread> workers;

    // Guards waiting, serving and stopping between the acceptor, the workers and stop.
    std::mutex lock;
    std::condition_variable work;
    std::deque<int> waiting;  // accepted, not yet served
    // Descriptors that workers have taken, so stop can shut them down and wake their readers.
    std::set<int> serving;
    bool stopping = false;
    // Keeps the names of forms taken within the same second of one process apart.
    std::atomic<unsigned> spool_sequence { 0 };
    std::mutex spool_lock;  // the spool's room is judged and taken at once
    std::once_flag prepared_once;
    // The result of prepare_once, which every later prepare returns. A failed preparation stays
    // failed.
    bool prepared = false;

    bool prepare();
    bool prepare_once();
    void set_up_routes();
    void serve_file(const httplib::Request& req, httplib::Response& res);
    void take_form(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                   const char* kind, const std::vector<const char*>& names, PageLanguage language);
    bool spool_has_room(size_t bytes);
    bool spool_submission(const char* kind, const std::string& body, std::string& name);
    void accept_loop();
    void worker_loop();
    void serve_connection(int fd);
};

// Nothing is opened here. That waits for start or serve_socket.
WebHost::WebHost(WebHostConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

WebHost::~WebHost() { stop(); }

// 0 until start succeeds. With listen_port 0 it is the port the system chose.
uint16_t WebHost::port() const { return impl_->bound_port; }

void WebHost::Impl::set_up_routes()
{
    // A second bound on the body behind early_refusal and take_form's own count.
    router.set_payload_max_length(config.body_limit);
    router.set_keep_alive_max_count(keep_alive_request_limit);

    auto link_page = [](PageLanguage language, bool encoded) {
        return [language, encoded](const httplib::Request& req, httplib::Response& res) {
            // The query is cut from the raw target, not taken from the parameters the library has
            // parsed.
            size_t question = req.target.find('?');
            std::string query = question == std::string::npos ? std::string() : req.target.substr(question + 1);
            MeetingLink link;
            std::string error;
            bool ok = encoded ? parse_encoded_meeting_query(query, link, error) : parse_meeting_query(query, link, error);
            if (!ok) {
                server_log("web: %s meeting link refused (%s)", req.remote_addr.c_str(), printable(error).c_str());
                res.status = 400;
                res.set_content(invalid_link_page(language), "text/html; charset=utf-8");
                return;
            }
            std::string host = req.get_header_value("Host");
            // The Host header is used only when it is valid UTF-8 without spaces or line breaks.
            // Otherwise the package link stays a path on the same host.
            std::string package = host.empty() || !is_valid_utf8(host) || host.find_first_of(" \t\r\n") != std::string::npos
                ? std::string(web_package_path)
                : "http://" + host + web_package_path;
            res.set_content(join_page(link, language, package), "text/html; charset=utf-8");
        };
    };
    router.Get(web_link_page_path, link_page(PageLanguage::english, true));
    router.Get(web_link_page_path_ch, link_page(PageLanguage::chinese, true));
    router.Get(web_email_page_path, link_page(PageLanguage::english, false));
    router.Get(web_feedback_form_path, [](const httplib::Request&, httplib::Response& res) {
        res.set_content(feedback_form_page(), "text/html; charset=utf-8");
    });

    // Each of these fields must appear exactly once in a post. Other fields are allowed.
    const std::vector<const char*> feedback_fields { "name", "email", "content" };
    const std::vector<const char*> tell_friend_fields { "name", "email", "friend_name", "friend_email", "subject", "content" };
    router.Post(web_feedback_post_path, [this, feedback_fields](const httplib::Request& req, httplib::Response& res,
                                                               const httplib::ContentReader& reader) {
        take_form(req, res, reader, "feedback", feedback_fields, PageLanguage::english);
    });
    router.Post(web_tell_friend_post_path, [this, tell_friend_fields](const httplib::Request& req, httplib::Response& res,
                                                                     const httplib::ContentReader& reader) {
        take_form(req, res, reader, "tell_friend", tell_friend_fields, PageLanguage::english);
    });
    router.Post(web_tell_friend_post_path_ch, [this, tell_friend_fields](const httplib::Request& req, httplib::Response& res,
                                                                        const httplib::ContentReader& reader) {
        take_form(req, res, reader, "tell_friend_ch", tell_friend_fields, PageLanguage::chinese);
    });
    // Any other GET path is looked up as a file under the root.
    router.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) { serve_file(req, res); });

    // A body is judged before any of it is read: the library would read
    // (and throw away) an over-long or unwanted body before saying so.
    router.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        // Byte ranges are the file handler's own, one at most: the library
        // answers any number of them, each as long as the file. Its request
        // is its own object, handed on as const.
        const_cast<httplib::Request&>(req).ranges.clear();
        // Without a current stream, as when the router is used outside serve_connection, nothing
        // is refused here, since only the gate can answer and end.
        int status = t_current_stream ? early_refusal(req, config.body_limit) : 0;
        if (status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // A 405 carries the Allow header that lists the methods accepted.
        t_current_stream->answer_and_end(status, status_reason(status), status == 405 ? "Allow: GET, HEAD, POST\r\n" : "");
        // Handled: the library's own answer that follows is swallowed by the gate's write.
        return httplib::Server::HandlerResponse::Handled;
    });
    router.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // An error page is never cut into ranges (the library's own 416 keeps what it parsed).
        const_cast<httplib::Request&>(req).ranges.clear();
        // A body that a handler already set is kept. Only empty error answers get the status page.
        if (res.body.empty())
            res.set_content(status_page(res.status, status_reason(res.status)), "text/html; charset=utf-8");
    });
    router.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        // Only the path is logged. The exception itself is not looked into.
        server_log("web: exception in a handler for %s", printable(req.path.substr(0, log_path_limit)).c_str());
        res.status = 500;
        res.set_content(status_page(500, "Internal Server Error"), "text/html; charset=utf-8");
    });
    router.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // The gate's own answers were logged by answer_and_end and are not logged twice.
        if (t_current_stream && t_current_stream->answered())
            return;
        // This status decides whether the connection may serve another request.
        if (t_current_stream)
            t_current_stream->note_status(res.status);
        // A streamed file has an empty body, so its Content-Length header gives the size logged.
        std::string length = res.get_header_value("Content-Length");
        std::string peer = t_current_stream ? t_current_stream->peer() : req.remote_addr;
        // The query is left out: meeting links carry access codes and passwords.
        server_log("web: %s %s %s %d %s", peer.empty() ? "-" : peer.c_str(),
                   req.method.empty() ? "-" : printable(req.method.substr(0, 16)).c_str(),
                   req.path.empty() ? "-" : printable(req.path.substr(0, log_path_limit)).c_str(), res.status,
                   length.empty() ? std::to_string(res.body.size()).c_str() : printable(length).c_str());
    });
}

void WebHost::Impl::serve_file(const httplib::Request& req, httplib::Response& res)
{
    auto not_found = [&res] {
        res.status = 404;
        res.set_content(status_page(404, "Not Found"), "text/html; charset=utf-8");
    };
    // A bad path is answered with 400 before the disk is touched.
    if (!path_acceptable(req.path)) {
        res.status = 400;
        res.set_content(status_page(400, "Bad Request"), "text/html; charset=utf-8");
        return;
    }
    // Without a root, every file request is 404.
    if (root_real.empty())
        return not_found();
    // root_real ends in '/', so the path without its first slash is appended: root "/srv/www/" and
    // path "/a.txt" give "/srv/www/a.txt".
    std::string wanted = root_real + req.path.substr(1);
    char resolved[PATH_MAX] = {};
    // A missing file makes realpath fail, which is answered as 404.
    if (!::realpath(wanted.c_str(), resolved))
        return not_found();
    // The prefix includes the root's last slash, so "/srv/www2/x" does not pass for root
    // "/srv/www/".
    std::string real = resolved;
    // A link may point anywhere: only what really lies under the root is served.
    if (real.compare(0, root_real.size(), root_real) != 0) {
        server_log("web: %s %s leads outside the root", req.remote_addr.c_str(),
                   printable(req.path.substr(0, log_path_limit)).c_str());
        return not_found();
    }
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // Only regular files are served. The descriptor is closed on every path that does not hand it
    // to the provider.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return not_found();
    }
    const auto size = static_cast<size_t>(info.st_size);
    size_t start = 0;
    size_t length = size;
    if (req.has_header("Range")) {
        // One range is answered, several with the whole file: many ranges
        // could ask for the file many times over.
        httplib::Ranges ranges;
        // If the header cannot be parsed, or names several ranges, the whole file is answered with
        // 200.
        if (httplib::detail::parse_range_header(req.get_header_value("Range"), ranges) && ranges.size() == 1) {
            // -1 stands for a missing number: "-N" is the last N bytes, "N-" runs to the end.
            auto [first, last] = ranges.front();
            // With a file of 100 bytes, "bytes=100-" and "bytes=-0" both get 416, while
            // "bytes=99-" is one byte.
            bool satisfiable = first < 0 ? last > 0 && size > 0 : static_cast<size_t>(first) < size;
            if (!satisfiable) {
                ::close(fd);
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                res.set_content(status_page(416, status_reason(416)), "text/html; charset=utf-8");
                return;
            }
            if (first < 0) {
                // On 100 bytes, "-30" gives start 70 and length 30, and "-500" gives start 0 and
                // length 100.
                start = size - std::min(static_cast<size_t>(last), size);
                length = size - start;
            } else {
                start = static_cast<size_t>(first);
                // On 100 bytes, "10-19" gives length 10, and "10-500" is cut to end at 99, giving
                // length 90.
                size_t end = last < 0 ? size - 1 : std::min(static_cast<size_t>(last), size - 1);
                length = end - start + 1;
            }
            res.status = 206;
            // For "-30" on 100 bytes this reads "bytes 70-99/100".
            res.set_header("Content-Range", format_text("bytes %zu-%zu/%zu", start, start + length - 1, size));
        }
    }
    res.set_header("Accept-Ranges", "bytes");
    // An empty file or range is answered with an empty body. The descriptor is closed here because
    // no provider will run.
    if (length == 0) {
        ::close(fd);
        res.set_content(std::string(), mime_type_for(real));
        return;
    }
    // Shared by every copy of the provider and closed once, by the releaser, when the library is
    // done.
    auto file = std::make_shared<int>(fd);
    res.set_content_provider(
        length, mime_type_for(real),
        [file, start](size_t offset, size_t length, httplib::DataSink& sink) {
            char piece[64 * 1024];
            size_t n = std::min(length, sizeof piece);
            // offset counts from the range's start. pread leaves no shared file position behind.
            // If the file has shrunk, reading nothing returns false and the answer ends.
            ssize_t got = ::pread(*file, piece, n, static_cast<off_t>(start + offset));
            if (got <= 0)
                return false;
            return sink.write(piece, static_cast<size_t>(got));
        },
        [file](bool) { ::close(*file); });
}

void WebHost::Impl::take_form(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                              const char* kind, const std::vector<const char*>& names, PageLanguage language)
{
    auto answer = [&res](int status, const char* reason) {
        res.status = status;
        res.set_content(status_page(status, reason), "text/html; charset=utf-8");
    };
    std::string body;
    bool too_large = false;
    // Collects the body up to body_limit. A piece that would pass it stops the reading.
    bool read = reader([&](const char* data, size_t length) {
        if (body.size() + length > config.body_limit) {
            too_large = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    // An over-long body is refused by the gate with 413, which also ends the connection. Without a
    // gate the failed read below answers 400.
    if (too_large && t_current_stream) {
        t_current_stream->answer_and_end(413, "Payload Too Large");
        return;
    }
    if (!read) {
        // An error status the library has already set is kept. Otherwise the answer is 400.
        if (res.status == -1 || res.status < 400)
            answer(400, "Bad Request");
        return;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    // Each required name must appear exactly once with a valid UTF-8 value. For example,
    // "name=a&name=b" has a count of 2, so the form gets 400.
    bool well_formed = parse_query_fields(body, fields);
    for (const char* name : names) {
        size_t count = 0;
        for (const auto& [field, value] : fields)
            if (field == name) {
                ++count;
                well_formed = well_formed && is_valid_utf8(value);
            }
        well_formed = well_formed && count == 1;
    }
    if (!well_formed) {
        server_log("web: %s %s form refused: fields missing, repeated or not UTF-8", req.remote_addr.c_str(), kind);
        return answer(400, "Bad Request");
    }
    // Without a spool folder, every form is refused with 503.
    if (config.spool.empty())
        return answer(503, "Service Unavailable");
    // Held until the file has its final name, so two forms cannot both take the last room.
    std::lock_guard guard(spool_lock);
    if (!spool_has_room(body.size()))
        return answer(503, "Service Unavailable");
    std::string name;
    if (!spool_submission(kind, body, name))
        return answer(500, "Internal Server Error");
    server_log("web: %s %s form kept as %s", req.remote_addr.c_str(), kind, name.c_str());
    res.set_content(form_received_page(language), "text/html; charset=utf-8");
}

// What the spool holds is counted afresh each time: whoever reads the
// forms takes them away, and the bounds hold for the folder, whatever put
// the files there.
bool WebHost::Impl::spool_has_room(size_t bytes)
{
    DIR* folder = ::opendir(config.spool.c_str());
    if (!folder) {
        server_log("web: cannot read the spool %s: %s", config.spool.c_str(), std::strerror(errno));
        return false;
    }
    size_t files = 0;
    size_t kept = 0;
    // Only regular files count, hidden ".part" files included. Links and folders are skipped.
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        kept += static_cast<size_t>(info.st_size);
        // Counting stops once the answer is known, however many files there are.
        if (++files >= config.spool_file_limit || kept + bytes > config.spool_limit_bytes)
            break;
    }
    ::closedir(folder);
    // With a limit of 1000 files, 999 present leave room for one more, while a thousandth stops
    // the count and refuses the form.
    if (files < config.spool_file_limit && kept + bytes <= config.spool_limit_bytes)
        return true;
    // "At least", because counting may have stopped early.
    server_log("web: the spool is full (at least %zu files, %zu bytes): the form is refused", files, kept);
    return false;
}

bool WebHost::Impl::spool_submission(const char* kind, const std::string& body, std::string& name)
{
    // Kind, UTC stamp, process id and sequence. The process id keeps names apart between processes
    // sharing the spool, and the sequence keeps them apart within one second.
    name = format_text("%s-%s-%d-%06u.form", kind, utc_stamp().c_str(), static_cast<int>(::getpid()),
                       spool_sequence.fetch_add(1) + 1);
    // Written under a hidden name and renamed when whole: a reader of the
    // spool never sees half a submission.
    std::string part = config.spool + "/." + name + ".part";
    std::string final_path = config.spool + "/" + name;
    // O_EXCL fails rather than write over a file of the same name.
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (fd < 0) {
        server_log("web: cannot create %s: %s", part.c_str(), std::strerror(errno));
        return false;
    }
    size_t written = 0;
    while (written < body.size()) {
        ssize_t n = ::write(fd, body.data() + written, body.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // fsync puts the contents on disk before the final name appears.
    bool ok = written == body.size() && ::fsync(fd) == 0;
    // close runs whether or not the writes succeeded.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(part.c_str(), final_path.c_str()) != 0) {
        server_log("web: cannot write %s: %s", final_path.c_str(), std::strerror(errno));
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

bool WebHost::Impl::prepare()
{
    // call_once prepares once even if start and serve_socket are called from different threads.
    std::call_once(prepared_once, [this] { prepared = prepare_once(); });
    return prepared;
}

bool WebHost::Impl::prepare_once()
{
    Impl& d = *this;
    if (!d.config.root.empty()) {
        char resolved[PATH_MAX] = {};
        struct stat info {};
        // The root must resolve to an existing folder. Links in its path are followed here, once.
        if (!::realpath(d.config.root.c_str(), resolved) || ::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
            server_log("web: the root %s is not a folder", d.config.root.c_str());
            return false;
        }
        d.root_real = resolved;
        // The trailing slash is what the prefix test in serve_file relies on.
        if (d.root_real.back() != '/')
            d.root_real += '/';
    }
    if (!d.config.spool.empty()) {
        struct stat info {};
        // The spool must be a folder this process may write to.
        if (::stat(d.config.spool.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(d.config.spool.c_str(), W_OK) != 0) {
            server_log("web: the spool %s is not a folder this server may write", d.config.spool.c_str());
            return false;
        }
    }
    d.set_up_routes();
    return true;
}

int WebHost::start()
{
    Impl& d = *impl_;
    if (!d.prepare())
        return -1;

    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_PASSIVE asks for an address to listen on, and AI_NUMERICSERV takes the port as a number
    // without a service lookup.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port_text = std::to_string(d.config.listen_port);
    // Only the first address found is used.
    if (::getaddrinfo(d.config.listen_host.c_str(), port_text.c_str(), &hints, &found) != 0 || !found) {
        server_log("web: cannot resolve %s", d.config.listen_host.c_str());
        return -1;
    }
    int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Up to 64 connections may wait to be accepted.
    if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 64) != 0) {
        server_log("web: cannot listen on %s:%u: %s", d.config.listen_host.c_str(), static_cast<unsigned>(d.config.listen_port),
                   std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    sockaddr_storage bound {};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // Read back from the socket, so a listen_port of 0 reports the port the system chose.
    d.bound_port = static_cast<uint16_t>(address_port(bound));
    d.listen_fd = fd;
    // The library is told that its listener is open, so it streams files.
    d.router.set_serving(fd);
    // stop writes to this descriptor to end the acceptor's poll.
    d.wake_fd = ::eventfd(0, EFD_CLOEXEC);
    server_log("web: serving http on %s:%u", address_text(bound).c_str(), static_cast<unsigned>(d.bound_port));
    if (d.config.root.empty())
        server_log("web: no --web-root: no files are served");
    if (d.config.spool.empty())
        server_log("web: no --web-spool: the forms are refused");
    // One worker per allowed connection, so every admitted connection gets a thread as soon as one
    // is free.
    for (int i = 0; i < d.config.connection_limit; ++i)
        d.workers.emplace_back([&d] { d.worker_loop(); });
    // The acceptor starts last, after the workers it hands sockets to exist.
    d.acceptor = std::thread([&d] { d.accept_loop(); });
    return 0;
}

void WebHost::Impl::accept_loop()
{
    while (true) {
        // Blocks with no timeout until a connection arrives or stop writes to wake_fd.
        pollfd p[2] = { { listen_fd, POLLIN, 0 }, { wake_fd, POLLIN, 0 } };
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            break;
        // Any event on the wake descriptor ends the loop.
        if (p[1].revents)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        sockaddr_storage peer {};
        socklen_t length = sizeof peer;
        // A failed accept is skipped and the loop waits again.
        int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::unique_lock guard(lock);
        if (stopping) {
            ::close(fd);
            break;
        }
        // For example, with a limit of 8, 3 waiting and 5 serving give 503. The refusal is sent
        // after unlocking, since it may wait up to a second.
        if (waiting.size() + serving.size() >= static_cast<size_t>(config.connection_limit)) {
            guard.unlock();
            send_canned(fd, 503, "Service Unavailable");
            ::close(fd);
            server_log("web: %s 503 over %d connections", address_text(peer).c_str(), config.connection_limit);
            continue;
        }
        waiting.push_back(fd);
        // One worker is woken for each queued socket.
        work.notify_one();
    }
}

void WebHost::Impl::worker_loop()
{
    while (true) {
        int fd = -1;
        {
            std::unique_lock guard(lock);
            // Woken by stop or a queued socket. Once stopping it returns, and stop has already
            // closed the sockets still queued.
            work.wait(guard, [this] { return stopping || !waiting.empty(); });
            if (stopping)
                return;
            fd = waiting.front();
            waiting.pop_front();
            // Recorded before the lock is released, so stop can always find and shut down this
            // socket.
            serving.insert(fd);
        }
        try {
            // Exceptions are caught so that a worker never dies and the pool keeps its size.
            serve_connection(fd);
        } catch (...) {
            server_log("exception in the web host's connection worker");
        }
        // Lingers outside the lock, so other workers and stop are not held up.
        linger_close(fd);
        std::lock_guard guard(lock);
        // Removed under the lock before it is closed, so stop never shuts down a descriptor number
        // that has already been reused.
        serving.erase(fd);
        ::close(fd);
    }
}

bool WebHost::serve_socket(int fd)
{
    // Serves one connected socket on the caller's thread. The socket is drained, but closing it is
    // left to the caller.
    if (!impl_->prepare())
        return false;
    // Without a listener of its own, the library is given this socket as the open descriptor it
    // looks for before streaming a file.
    if (impl_->listen_fd < 0)
        impl_->router.set_serving(fd);
    impl_->serve_connection(fd);
    linger_close(fd);
    return true;
}

void WebHost::Impl::serve_connection(int fd)
{
    sockaddr_storage peer {};
    socklen_t length = sizeof peer;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
    GateStream stream(fd, config, address_text(peer));
    // Lets the routing hooks and the logger reach this connection's gate.
    t_current_stream = &stream;
    for (int served = 0; served < keep_alive_request_limit; ++served) {
        // Between requests the connection may rest for the idle time, no longer.
        if (!stream.has_buffered() && !wait_fd(fd, POLLIN, config.idle_ms))
            break;
        stream.begin_request();
        bool closed = false;
        // On the hundredth request the library is told to close after answering.
        bool ok = router.serve_request(stream, served + 1 == keep_alive_request_limit, closed);
        // Stops on a failed request, a close, a connection the gate has ended, or a refusal.
        if (!ok || closed || stream.ended() || stream.refused())
            break;
    }
    // Cleared so that nothing later on this thread reaches the stream after it is destroyed.
    t_current_stream = nullptr;
}

void WebHost::stop()
{
    Impl& d = *impl_;
    {
        std::lock_guard guard(d.lock);
        // Returns at once when already stopping or never started, including when only serve_socket
        // was used.
        if (d.stopping || d.listen_fd < 0)
            return;
        d.stopping = true;
        // The library is told that the listener is closed, so it stops streaming files.
        d.router.set_serving(-1);
        // A worker blocked on its peer wakes: its reads fail at once.
        for (int fd : d.serving)
            ::shutdown(fd, SHUT_RDWR);
        // Sockets still queued never reach a worker and are closed here.
        for (int fd : d.waiting)
            ::close(fd);
        d.waiting.clear();
    }
    uint64_t one = 1;
    // Ends the acceptor's poll.
    if (::write(d.wake_fd, &one, sizeof one) < 0)
        server_log("web: cannot wake the acceptor");
    // Workers waiting for work wake, see stopping and return.
    d.work.notify_all();
    if (d.acceptor.joinable())
        d.acceptor.join();
    // Each worker finishes its current connection first. Its reads fail at once after the shutdown
    // above.
    for (std::thread& worker : d.workers)
        worker.join();
    d.workers.clear();
    ::close(d.listen_fd);
    ::close(d.wake_fd);
    d.listen_fd = -1;
    d.wake_fd = -1;
}

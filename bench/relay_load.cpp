/*
 * Drives a relay server on the loopback interface with simulated meeting clients and measures how
 * fast and how completely it delivers. run_relay_load splits the clients across LoadThreads. Each
 * thread first sets its clients up with blocking handshakes (hello, identity, login, room join,
 * then optional application and voice connections) and then switches their sockets to non-blocking
 * epoll. Once every thread reports through Shared, a common start time is set; each thread then
 * fires chat, board, talk and video events from a min-heap schedule, stamping the send time into
 * each message, and turns the stamp into a delay when the arrival falls inside the measuring
 * window. Meanwhile run_relay_load samples the server process's processor and run-queue time from
 * /proc at the window's edges, then joins the threads and merges their counts and delays into
 * percentiles.
 */
#include "bench/relay_load.h"

#include "core/messages.h"
#include "core/text_util.h"
#include "core/wire_head.h"
#include "media/video_frame_head.h"
#include "whiteboard/board_action.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <queue>
#include <sstream>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Steady-clock nanoseconds; senders and receivers share this process and clock, so a stamp taken
// at sending can be subtracted from one taken on arrival.
int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread only, used to find how busy each load thread itself is in
// the window.
int64_t thread_cpu_ns()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Turns a rate into nanoseconds between events: 50 per second gives 20,000,000. A rate of zero or
// below gives 0, which every caller takes as that event being off.
int64_t period_ns(double per_s) { return per_s > 0 ? static_cast<int64_t>(1e9 / per_s) : 0; }

// Used both for the configuration text and for the rooms clients join, so the two name the same
// rooms.
std::string room_name(int room) { return "load-" + std::to_string(room); }

// conn_kinds is the count, sizing each client's connection array.
enum ConnKind { main_conn, app_conn, voice_conn, conn_kinds };

// One socket's state. in is a fixed 64 KiB buffer, so no message larger than that can be taken;
// out holds bytes not yet sent from out_offset on, and watching_out records whether the socket is
// registered for writability.
struct Conn {
    int fd = -1;
    // The epoll data points at a Conn, and this index leads back from it to the SimClient owning
    // it.
    int client = -1;  // index in its thread
    std::vector<char> in = std::vector<char>(64 * 1024);
    size_t in_len = 0;
    std::string out;
    size_t out_offset = 0;
    bool watching_out = false;
    // The frame being received on an application connection.
    int64_t frame_sent_ns = 0;
    // Set by a frame's begin message and cleared after the next data chunk, so only the first
    // chunk's stamp is read.
    bool frame_first_chunk = false;
};

// A member whose video this client asks for; key_id and frame_id are the last ones the server
// reported and are echoed in the next request.
struct Watch {
    int member_id = 0;
    int key_id = 0;
    int frame_id = 0;
};

// index fixes the room and seat: with room_size 10, client 23 is seat 3 of room 2.
struct SimClient {
    int index = 0;  // over the whole load
    int room = 0;
    int seat = 0;
    Conn conns[conn_kinds];
    std::vector<Watch> watches;
    int frames_sent = 0;
};

enum EventKind { chat_event, board_event, talk_event, video_event };

// operator> with std::greater turns the priority queue into a min-heap, so top() is the soonest
// event.
struct Due {
    int64_t at_ns;
    int client;
    EventKind kind;
    bool operator>(const Due& other) const { return at_ns > other.at_ns; }
};

// State shared by all load threads. set_up counts threads finished with set-up, failed or not, so
// the waiting in run_relay_load ends; ids holds each client's server-given id, written during
// set-up and read when watches are built.
struct Shared {
    const RelayLoadPlan& plan;
    uint16_t port;
    std::vector<std::atomic<int>> ids;
    std::atomic<int> set_up { 0 };
    std::atomic<bool> failed { false };
    std::atomic<int64_t> start_ns { 0 };  // traffic starts; 0 until every client is set up
    Shared(const RelayLoadPlan& p, uint16_t port_number) : plan(p), port(port_number), ids(static_cast<size_t>(p.clients)) {}
    // With warm_up_s 2 and measure_s 10, the window runs from start + 2 s to start + 12 s and the
    // loops stop at start + 14 s, leaving two seconds for messages still in flight.
    int64_t window_start() const { return start_ns + static_cast<int64_t>(plan.warm_up_s * 1e9); }
    int64_t window_end() const { return window_start() + static_cast<int64_t>(plan.measure_s * 1e9); }
    int64_t loop_end() const { return window_end() + 2000000000; }  // what is on its way arrives
};

class LoadThread {
public:
    // Each thread owns a contiguous range of global client indices, first to first + count - 1;
    // clients_ is not resized afterwards, which keeps the Conn pointers given to epoll valid.
    LoadThread(Shared& shared, int first, int count) : shared_(shared), plan_(shared.plan)
    {
        clients_.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            SimClient& c = clients_[static_cast<size_t>(i)];
            c.index = first + i;
            c.room = c.index / plan_.room_size;
            c.seat = c.index % plan_.room_size;
            for (Conn& conn : c.conns)
                conn.client = i;
        }
    }
    // Closes whatever is still open; broken sets fd to -1 after closing, so no descriptor is
    // closed twice.
    ~LoadThread()
    {
        for (SimClient& c : clients_)
            for (Conn& conn : c.conns)
                if (conn.fd >= 0)
                    ::close(conn.fd);
        if (epoll_ >= 0)
            ::close(epoll_);
    }

    void run()
    {
        // A failing thread still counts itself as set up, so run_relay_load stops waiting, and the
        // failed flag releases the other threads from their wait for start_ns.
        if (!set_up()) {
            shared_.failed = true;
            ++shared_.set_up;
            return;
        }
        ++shared_.set_up;
        while (shared_.start_ns == 0 && !shared_.failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (shared_.failed)
            return;
        start_traffic();
        loop();
    }

    // Results read by run_relay_load after join; failure keeps only the first error.
    std::string failure;
    std::vector<float> delays_ms;
    int64_t deliveries = 0;      // in the window
    int64_t push_expected = 0;   // copies of chat, board and talk sent
    int64_t push_received = 0;   // of them, received at any time
    int64_t frames_received = 0; // in the window
    double busiest_share = 0;
    // Thread processor time at the window's edges, -1 until loop first sees the clock pass them.
    int64_t cpu_at_start = -1;
    int64_t cpu_at_end = -1;

private:
    // Blocking: connects, says who it is and waits for the answer it needs.
    int open_connection()
    {
        // TCP_NODELAY keeps small messages from waiting to be coalesced, which would add to the
        // measured delay; the 20 s receive timeout bounds each blocking recv during set-up.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(shared_.port);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval wait { 20, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        return fd;
    }

    // Appends one framed message to out: the head in clear, then the body, scrambled in place in
    // the buffer.
    static void append_message(Conn& conn, int number, int field2, std::string_view body)
    {
        size_t at = conn.out.size();
        conn.out.resize(at + wire_head_len + body.size());
        format_wire_head(conn.out.data() + at, WireHead { 0, field2, number, static_cast<int>(body.size()) });
        std::memcpy(conn.out.data() + at + wire_head_len, body.data(), body.size());
        scramble_message_body(conn.out.data() + at + wire_head_len, static_cast<int>(body.size()));
    }

    // Sends the whole of out from its start and clears it, so it suits only set-up, before
    // anything else is queued; any short-ending or failed send returns false.
    static bool send_blocking(Conn& conn, int number, int field2, std::string_view body)
    {
        append_message(conn, number, field2, body);
        size_t at = 0;
        while (at < conn.out.size()) {
            ssize_t n = ::send(conn.fd, conn.out.data() + at, conn.out.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += static_cast<size_t>(n);
        }
        conn.out.clear();
        return true;
    }

    // Hands each whole message in the buffer to fn(head, body); false when
    // the stream is broken.
    template <class Fn>
    static bool take_messages(Conn& conn, Fn&& fn)
    {
        // A head that fails to parse, or announces a length that could never fit the 64 KiB
        // buffer, breaks the stream rather than waiting forever. Whole messages are unscrambled in
        // place and handed on; a trailing partial one moves to the front: with 100 bytes held and
        // two 40-byte messages, 20 bytes move.
        size_t pos = 0;
        while (conn.in_len - pos >= wire_head_len) {
            WireHead head;
            if (!parse_wire_head(conn.in.data() + pos, head) || head.length < 0
                || wire_head_len + static_cast<size_t>(head.length) > conn.in.size())
                return false;
            size_t total = wire_head_len + static_cast<size_t>(head.length);
            if (conn.in_len - pos < total)
                break;
            char* body = conn.in.data() + pos + wire_head_len;
            scramble_message_body(body, head.length);
            fn(head, std::string_view(body, static_cast<size_t>(head.length)));
            pos += total;
        }
        std::memmove(conn.in.data(), conn.in.data() + pos, conn.in_len - pos);
        conn.in_len -= pos;
        return true;
    }

    // Reads until a message with that number (and a body pred accepts) came.
    template <class Pred>
    bool await(Conn& conn, int number, std::string& body_out, Pred&& pred)
    {
        // Gives up after 30 s, or sooner when recv fails or times out. Messages before the match
        // are dropped, and so are any after it in the same read, since take_messages consumes them
        // all.
        bool found = false;
        int64_t deadline = now_ns() + 30000000000LL;
        while (!found && now_ns() < deadline) {
            ssize_t n = ::recv(conn.fd, conn.in.data() + conn.in_len, conn.in.size() - conn.in_len, 0);
            if (n <= 0)
                return false;
            conn.in_len += static_cast<size_t>(n);
            bool ok = take_messages(conn, [&](const WireHead& head, std::string_view body) {
                if (!found && head.number == number && pred(body)) {
                    found = true;
                    body_out.assign(body);
                }
            });
            if (!ok)
                return false;
        }
        return found;
    }

    bool set_up()
    {
        // Clients are set up one after another, each in blocking steps, before any socket joins
        // the epoll set.
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        for (SimClient& c : clients_) {
            if (!set_up_client(c)) {
                failure = format_text("client %d could not be set up", c.index);
                return false;
            }
        }
        return true;
    }

    bool set_up_client(SimClient& c)
    {
        Conn& main = c.conns[main_conn];
        main.fd = open_connection();
        std::string body;
        if (main.fd < 0 || !send_blocking(main, MSG_HELLO_MAIN, 0, {}) || !send_blocking(main, MSG_CLIENT_IDENTITY, 0, "127.0.0.1")
            || !await(main, MSG_HELLO_MAIN, body, [](std::string_view) { return true; }))
            return false;
        // The server's answer to the hello carries this client's id as leading digits.
        int id = std::atoi(body.c_str());
        shared_.ids[static_cast<size_t>(c.index)] = id;
        std::string name = "load" + std::to_string(c.index);
        if (!send_blocking(main, MSG_LOGIN, 0, name + ":") || !await(main, MSG_LOGIN_OK, body, [](std::string_view) { return true; }))
            return false;
        std::string room = room_name(c.room);
        // The room counts as entered only when the answer's text from offset 5 names the same room
        // and its leading number is positive.
        if (!send_blocking(main, MSG_ROOM_JOIN, 0, room + ":")
            || !await(main, MSG_ROOM_ENTERED, body, [&room](std::string_view b) { return b.size() > 5 && b.substr(5) == room; })
            || std::atoi(body.c_str()) <= 0)
            return false;
        // The id right-aligned in six characters, sent as the body of the application and voice
        // hellos.
        std::string id_text = format_text("%6d", id);
        // Application and voice connections are opened only when the plan sends video or talk.
        if (plan_.video_frames_per_s > 0) {
            Conn& app = c.conns[app_conn];
            app.fd = open_connection();
            if (app.fd < 0 || !send_blocking(app, MSG_HELLO_APP, 0, id_text))
                return false;
        }
        if (plan_.talk_blocks_per_s > 0) {
            Conn& voice = c.conns[voice_conn];
            voice.fd = open_connection();
            if (voice.fd < 0 || !send_blocking(voice, MSG_HELLO_VOICE, 0, id_text))
                return false;
        }
        // Only after every handshake do the sockets turn non-blocking and join epoll, with the
        // Conn itself as the event's data.
        for (Conn& conn : c.conns) {
            if (conn.fd < 0)
                continue;
            ::fcntl(conn.fd, F_SETFL, ::fcntl(conn.fd, F_GETFL) | O_NONBLOCK);
            epoll_event ev {};
            ev.events = EPOLLIN;
            ev.data.ptr = &conn;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, conn.fd, &ev);
        }
        return true;
    }

    void start_traffic()
    {
        int64_t start = shared_.start_ns;
        // Spread over each period, the same way every run.
        uint32_t seed = 12345u + static_cast<uint32_t>(clients_.empty() ? 0 : clients_.front().index);
        // Seeded by the thread's first client index, so threads get different phases, yet each run
        // repeats the same ones.
        auto phase = [&seed](int64_t period) {
            // A linear congruential step; the phase falls in [0, min(period, 4 s)), spreading the
            // first sends so clients do not all fire at once.
            seed = seed * 1664525u + 1013904223u;
            return period > 0 ? static_cast<int64_t>(seed % static_cast<uint32_t>(std::min<int64_t>(period, 4000000000LL))) : 0;
        };
        for (size_t i = 0; i < clients_.size(); ++i) {
            SimClient& c = clients_[i];
            int ci = static_cast<int>(i);
            if (int64_t p = period_ns(plan_.chat_per_s))
                due_.push({ start + phase(p), ci, chat_event });
            if (int64_t p = period_ns(plan_.board_per_s))
                due_.push({ start + phase(p), ci, board_event });
            // Only seat 0 talks, one talker per room.
            if (int64_t p = period_ns(plan_.talk_blocks_per_s); p && c.seat == 0)
                due_.push({ start + phase(p), ci, talk_event });
            if (int64_t p = period_ns(plan_.video_frames_per_s)) {
                due_.push({ start + phase(p), ci, video_event });
                int room_first = c.room * plan_.room_size;
                // Each sender watches the next watching seats of its room, wrapping: with
                // room_size 5 and watching 2, seat 3 watches seats 4 and 0. The first request for
                // each carries zero ids.
                for (int k = 1; k <= plan_.watching; ++k) {
                    int member = room_first + (c.seat + k) % plan_.room_size;
                    c.watches.push_back({ shared_.ids[static_cast<size_t>(member)], 0, 0 });
                }
                for (const Watch& w : c.watches)
                    append_message(c.conns[app_conn], MSG_VIDEO_FRAME_REQUEST, w.member_id, "   0:   0");
                flush(c.conns[app_conn]);
            }
        }
    }

    // Used to reschedule an event one period after it fired.
    int64_t period_of(EventKind kind) const
    {
        switch (kind) {
        case chat_event: return period_ns(plan_.chat_per_s);
        case board_event: return period_ns(plan_.board_per_s);
        case talk_event: return period_ns(plan_.talk_blocks_per_s);
        case video_event: return period_ns(plan_.video_frames_per_s);
        }
        return 0;
    }

    // How many copies of a pushed message the sender's room receives.
    int fan_out(EventKind kind) const
    {
        // Chat and board reach every member including the sender, talk every member but the
        // sender; min covers a single room smaller than room_size: with room_size 10 and 4
        // clients, chat gives 4 copies, talk 3.
        int members = std::min(plan_.room_size, plan_.clients);
        return kind == talk_event ? members - 1 : members;
    }

    void fire(const Due& due)
    {
        SimClient& c = clients_[static_cast<size_t>(due.client)];
        // One send time t is written into every kind of message so the receiver can compute the
        // delay.
        int64_t t = now_ns();
        switch (due.kind) {
        case chat_event: {
            // "t=" and 19 zero-padded digits, the 21 characters that received parses back, then
            // padding with x up to chat_bytes.
            std::string line = format_text("t=%019lld ", static_cast<long long>(t));
            line.resize(std::max(plan_.chat_bytes, line.size()), 'x');
            append_message(c.conns[main_conn], MSG_CHAT_TEXT, 0, line);
            flush(c.conns[main_conn]);
            break;
        }
        case board_event: {
            board_action action;
            action.kind = MSG_BOARD_LINE;
            action.set_gesture_end(1);
            action.data = { 10, 10, 200, 120, 0, 1, 0, 0, 0 };
            // The 8-byte time overwrites data[6] and data[7] of the action.
            std::memcpy(&action.data[6], &t, sizeof t);
            append_message(c.conns[main_conn], MSG_BOARD_LINE, 0,
                           std::string_view(reinterpret_cast<const char*>(&action), sizeof action));
            flush(c.conns[main_conn]);
            break;
        }
        case talk_event: {
            std::string block(plan_.talk_bytes, 'v');
            std::memcpy(block.data(), &t, sizeof t);
            append_message(c.conns[voice_conn], MSG_TALK_DATA, wire_to_all, block);
            flush(c.conns[voice_conn]);
            break;
        }
        case video_event: {
            // Every key_frame_every-th frame, counting from the first, is a key frame; the frame
            // is at least large enough for its head and the stamp after it, and goes out as begin,
            // data chunks of at most video_chunk_limit bytes, and end.
            int kind = c.frames_sent++ % plan_.key_frame_every == 0 ? 1 : 0;
            std::string frame(std::max(plan_.frame_bytes, video_frame_head_len + sizeof t), 'f');
            VideoFrameHead head;
            head.frame_kind = kind;
            head.size_index = 1;
            head.lengths[0] = static_cast<int32_t>(frame.size() - video_frame_head_len);
            write_video_frame_head(head, reinterpret_cast<uint8_t*>(frame.data()));
            std::memcpy(frame.data() + video_frame_head_len, &t, sizeof t);
            Conn& app = c.conns[app_conn];
            append_message(app, MSG_VIDEO_FRAME_BEGIN, kind, {});
            for (size_t at = 0; at < frame.size(); at += video_chunk_limit)
                append_message(app, MSG_VIDEO_FRAME_DATA, 0, std::string_view(frame).substr(at, video_chunk_limit));
            append_message(app, MSG_VIDEO_FRAME_END, kind, {});
            flush(app);
            break;
        }
        }
        // Video is left out of the expected copies because frames reach only clients that request
        // them.
        if (due.kind != video_event)
            push_expected += fan_out(due.kind);
    }

    void flush(Conn& conn)
    {
        // Sends until the socket would block; what is left stays queued and EPOLLOUT is requested,
        // and the registration changes only when pending differs from what is already registered.
        while (conn.out_offset < conn.out.size()) {
            ssize_t n = ::send(conn.fd, conn.out.data() + conn.out_offset, conn.out.size() - conn.out_offset, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                broken(conn, "a send failed");
                return;
            }
            conn.out_offset += static_cast<size_t>(n);
        }
        bool pending = conn.out_offset < conn.out.size();
        if (!pending) {
            conn.out.clear();
            conn.out_offset = 0;
        }
        if (pending != conn.watching_out) {
            conn.watching_out = pending;
            epoll_event ev {};
            ev.events = pending ? EPOLLIN | EPOLLOUT : EPOLLIN;
            ev.data.ptr = &conn;
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, conn.fd, &ev);
        }
    }

    void broken(Conn& conn, const char* why)
    {
        // A connection is closed only once; the thread's first failure is the one reported, and fd
        // -1 makes loop skip later events for it.
        if (conn.fd < 0)
            return;
        if (failure.empty())
            failure = format_text("client %d: %s", clients_[static_cast<size_t>(conn.client)].index, why);
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, conn.fd, nullptr);
        ::close(conn.fd);
        conn.fd = -1;
    }

    void received(SimClient& c, Conn& conn, const WireHead& head, std::string_view body, int64_t arrived)
    {
        // Arrivals count toward deliveries and delays only within [window_start_, window_end_);
        // push_received counts every pushed copy at any time, for the loss figure.
        bool in_window = arrived >= window_start_ && arrived < window_end_;
        int64_t sent = 0;
        bool counted = true;
        bool push = false;
        switch (head.number) {
        case MSG_CHAT_TEXT: {
            size_t at = body.find("t=");
            if (at == std::string_view::npos || body.size() < at + 21)
                return;
            long long value = 0;
            std::from_chars(body.data() + at + 2, body.data() + at + 21, value);
            sent = value;
            push = true;
            break;
        }
        case MSG_BOARD_LINE:
            if (body.size() < sizeof(board_action))
                return;
            // Reads the stamp fire wrote over data[6] and data[7].
            std::memcpy(&sent, body.data() + offsetof(board_action, data) + 6 * sizeof(int32_t), sizeof sent);
            push = true;
            break;
        case MSG_TALK_DATA:
            if (body.size() < sizeof sent)
                return;
            std::memcpy(&sent, body.data(), sizeof sent);
            push = true;
            break;
        case MSG_VIDEO_DCT_BEGIN:
            conn.frame_first_chunk = true;
            break;
        case MSG_VIDEO_DCT_DATA:
            if (conn.frame_first_chunk && body.size() >= video_frame_head_len + sizeof sent)
                std::memcpy(&conn.frame_sent_ns, body.data() + video_frame_head_len, sizeof sent);
            conn.frame_first_chunk = false;
            break;
        // A frame's end yields the stamp saved from its first chunk, and its body's two ids go
        // back in the next request for that member; that request is only queued, and read_ready
        // flushes it after the read.
        case MSG_VIDEO_DCT_END: {
            sent = conn.frame_sent_ns;
            if (in_window)
                ++frames_received;
            for (Watch& w : c.watches) {
                if (w.member_id != head.address)
                    continue;
                std::sscanf(std::string(body).c_str(), "%d:%d", &w.key_id, &w.frame_id);
                append_message(conn, MSG_VIDEO_FRAME_REQUEST, w.member_id, format_text("%4d:%4d", w.key_id, w.frame_id));
                break;
            }
            break;
        }
        // Other messages are neither delays nor deliveries.
        default:
            counted = false;
            break;
        }
        if (push)
            ++push_received;
        if (!counted || !in_window)
            return;
        ++deliveries;
        // A zero stamp, as from a frame whose first chunk was too short, adds a delivery without a
        // delay.
        if (sent > 0)
            delays_ms.push_back(static_cast<float>(arrived - sent) / 1e6f);
    }

    // Drains the socket until it would block; each recv's messages share one arrival time, taken
    // right after that read.
    void read_ready(Conn& conn)
    {
        SimClient& c = clients_[static_cast<size_t>(conn.client)];
        for (;;) {
            ssize_t n = ::recv(conn.fd, conn.in.data() + conn.in_len, conn.in.size() - conn.in_len, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                broken(conn, n == 0 ? "the server closed a connection" : "a read failed");
                return;
            }
            conn.in_len += static_cast<size_t>(n);
            int64_t arrived = now_ns();
            if (!take_messages(conn, [&](const WireHead& head, std::string_view body) { received(c, conn, head, body, arrived); })) {
                broken(conn, "a malformed message");
                return;
            }
        }
        if (!conn.out.empty())
            flush(conn);
    }

    void loop()
    {
        window_start_ = shared_.window_start();
        window_end_ = shared_.window_end();
        int64_t end = shared_.loop_end();
        std::vector<epoll_event> events(512);
        for (;;) {
            int64_t t = now_ns();
            // Processor time is sampled the first time the clock passes each window edge, so it
            // lags by up to one wait.
            if (cpu_at_start < 0 && t >= window_start_)
                cpu_at_start = thread_cpu_ns();
            if (cpu_at_end < 0 && t >= window_end_)
                cpu_at_end = thread_cpu_ns();
            if (t >= end)
                break;
            while (!due_.empty() && due_.top().at_ns <= t) {
                Due due = due_.top();
                due_.pop();
                // Events due at or after the window's end are dropped instead of rescheduled, so
                // the heap empties and the last two seconds only collect arrivals.
                if (due.at_ns >= window_end_)
                    continue;  // the load stops with the window
                fire(due);
                due.at_ns += period_of(due.kind);
                due_.push(due);
            }
            // Waits at most 5 ms, rounding up to whole milliseconds: 1.2 ms until the next event
            // gives a 2 ms timeout.
            int64_t wait_ns = due_.empty() ? 5000000 : std::clamp<int64_t>(due_.top().at_ns - t, 0, 5000000);
            int timeout_ms = static_cast<int>((wait_ns + 999999) / 1000000);
            int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout_ms);
            for (int i = 0; i < n; ++i) {
                Conn& conn = *static_cast<Conn*>(events[static_cast<size_t>(i)].data.ptr);
                if (conn.fd < 0)
                    continue;
                if (events[static_cast<size_t>(i)].events & (EPOLLIN | EPOLLERR | EPOLLHUP))
                    read_ready(conn);
                // read_ready may have closed the socket, hence the second fd check.
                if (conn.fd >= 0 && (events[static_cast<size_t>(i)].events & EPOLLOUT))
                    flush(conn);
            }
        }
        // The thread's processor time over the window's length: 2.5 s busy in a 10 s window gives
        // 0.25.
        if (cpu_at_start >= 0 && cpu_at_end > cpu_at_start)
            busiest_share = static_cast<double>(cpu_at_end - cpu_at_start) / (plan_.measure_s * 1e9);
    }

    Shared& shared_;
    const RelayLoadPlan& plan_;
    std::vector<SimClient> clients_;
    int epoll_ = -1;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
    int64_t window_start_ = 0;
    int64_t window_end_ = 0;
};

} // namespace

// Sums user and system time from /proc/<pid>/stat, in clock ticks, and returns seconds; -1 when no
// ')' is found, as for an empty read.
double process_cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks; the fields after it do not.
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " makes the first word field 3, so utime and stime are fields 14 and 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The second number of schedstat is time spent waiting on a run queue, in nanoseconds; returns it
// in seconds, or -1 when it cannot be read.
double process_queued_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long running_ns = 0, waiting_ns = 0;
    if (!(in >> running_ns >> waiting_ns))
        return -1;
    return static_cast<double>(waiting_ns) / 1e9;
}

std::string relay_load_config_text(const RelayLoadPlan& plan)
{
    std::string text;
    // Rounds up, so a partly filled last room still exists: 23 clients in rooms of 10 need 3.
    int rooms = (plan.clients + plan.room_size - 1) / plan.room_size;
    for (int r = 0; r < rooms; ++r)
        text += "[room]\nname = " + room_name(r) + "\n";
    return text;
}

RelayLoadFigures run_relay_load(const RelayLoadPlan& plan, uint16_t port, pid_t server_pid)
{
    RelayLoadFigures figures;
    Shared shared(plan, port);
    // Between one thread and one per client.
    int threads = std::max(1, std::min(plan.threads, plan.clients));
    std::vector<std::unique_ptr<LoadThread>> loads;
    // Whole rooms to a thread where they divide evenly; any split works.
    for (int t = 0; t < threads; ++t) {
        // Splits by integer division: 10 clients over 3 threads give 3, 3 and 4.
        int first = plan.clients * t / threads;
        int next = plan.clients * (t + 1) / threads;
        loads.push_back(std::make_unique<LoadThread>(shared, first, next - first));
    }
    std::vector<std::thread> running;
    for (auto& load : loads)
        running.emplace_back([&load] { load->run(); });
    while (shared.set_up < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!shared.failed) {
        // Let the last connections be bound before the first message.
        shared.start_ns = now_ns() + 300000000;
        // Sleeps in steps of at most 20 ms and at least 1 µs, rechecking the clock so it wakes
        // close to the target.
        auto sleep_until = [](int64_t at) {
            while (now_ns() < at)
                std::this_thread::sleep_for(std::chrono::microseconds(std::max<int64_t>(1, std::min<int64_t>((at - now_ns()) / 1000, 20000))));
        };
        sleep_until(shared.window_start());
        // Server figures are taken at the window's edges; the core share is processor seconds over
        // measured seconds, so 3 s busy in 10 s gives 0.3.
        double cpu_start = process_cpu_seconds(server_pid);
        double queued_start = process_queued_seconds(server_pid);
        sleep_until(shared.window_end());
        double cpu_end = process_cpu_seconds(server_pid);
        double queued_end = process_queued_seconds(server_pid);
        figures.server_core_share = (cpu_end - cpu_start) / plan.measure_s;
        figures.server_queued_share = (queued_end - queued_start) / plan.measure_s;
    }
    // The threads run on until loop_end, two seconds after the window, before joining.
    for (std::thread& t : running)
        t.join();

    std::vector<float> all;
    int64_t push_expected = 0, push_received = 0, frames = 0;
    for (auto& load : loads) {
        if (figures.failure.empty() && !load->failure.empty())
            figures.failure = load->failure;
        figures.deliveries += load->deliveries;
        push_expected += load->push_expected;
        push_received += load->push_received;
        frames += load->frames_received;
        figures.generator_busiest_thread_share = std::max(figures.generator_busiest_thread_share, load->busiest_share);
        all.insert(all.end(), load->delays_ms.begin(), load->delays_ms.end());
    }
    // Copies sent but never received; complete needs no failure and no loss.
    figures.lost = std::max<int64_t>(0, push_expected - push_received);
    figures.complete = !shared.failed && figures.failure.empty() && figures.lost == 0;
    figures.deliveries_per_s = static_cast<double>(figures.deliveries) / plan.measure_s;
    // Server processor seconds in the window, from which the per-delivery cost follows: 3 s over
    // 1,000,000 deliveries is 3 µs each.
    double cpu_seconds = figures.server_core_share * plan.measure_s;
    if (figures.deliveries > 0) {
        figures.us_per_delivery = cpu_seconds * 1e6 / static_cast<double>(figures.deliveries);
        figures.deliveries_per_core_s = cpu_seconds > 0 ? static_cast<double>(figures.deliveries) / cpu_seconds : 0;
    }
    if (plan.watching > 0)
        figures.frames_per_viewer_s = static_cast<double>(frames) / plan.measure_s / (static_cast<double>(plan.clients) * plan.watching);
    if (!all.empty()) {
        auto at = [&all](double q) {
            // Index q·n clamped to the last element; nth_element only partitions around it: for
            // 200 samples p99 is the element at index 198 in sorted order.
            size_t k = std::min(all.size() - 1, static_cast<size_t>(q * static_cast<double>(all.size())));
            std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
            return static_cast<double>(all[k]);
        };
        figures.p50_ms = at(0.50);
        figures.p99_ms = at(0.99);
    }
    return figures;
}

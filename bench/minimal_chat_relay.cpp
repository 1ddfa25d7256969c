/*
 * Runs a stripped-down chat relay in a child process for the bench. The constructor spawns the
 * same executable with the relay argument and reads the port the child prints to a pipe on its
 * standard output; the destructor kills and reaps that child. In the child, run_minimal_chat_relay
 * serves loopback TCP connections from one epoll loop, decodes framed messages, answers hello,
 * login and room join, and copies each chat text to every connection in the sender's room. The
 * rooms map is the shared state: each connection keeps a pointer to its room's vector, which stays
 * valid because std::map never moves its elements.
 */
#include "bench/minimal_chat_relay.h"

#include "core/messages.h"
#include "core/text_util.h"
#include "core/wire_head.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <string>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

MinimalChatRelay::MinimalChatRelay()
{
    int out[2];
    // On failure pid_ stays -1 and port_ stays 0.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char self[] = "/proc/self/exe";
    char argument[64];
    // Copied into a writable buffer because argv takes non-const char pointers.
    std::snprintf(argument, sizeof argument, "%s", minimal_chat_relay_argument);
    char* argv[] = { self, argument, nullptr };
    if (::posix_spawn(&pid_, self, &actions, nullptr, argv, environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char text[16] = {};
    size_t got = 0;
    // Reads until a newline, end of file or 15 bytes; text starts zeroed, so it stays terminated.
    // Example: "41234\n" gives port 41234, and an empty read gives 0.
    while (pid_ > 0 && got < sizeof text - 1) {
        ssize_t n = ::read(out[0], text + got, sizeof text - 1 - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
        if (std::memchr(text, '\n', got))
            break;
    }
    ::close(out[0]);
    port_ = static_cast<uint16_t>(std::atoi(text));
}

MinimalChatRelay::~MinimalChatRelay()
{
    // Nothing was spawned, so there is nothing to kill.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

namespace {

// in holds received bytes that do not yet form a whole message.
struct RelayConn {
    int fd = -1;
    std::string in;
    std::string name;
    std::vector<RelayConn*>* room = nullptr;
};

void send_whole(int fd, const std::string& wire)
{
    size_t at = 0;
    while (at < wire.size()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; on other errors the rest of the
        // message is dropped.
        ssize_t n = ::send(fd, wire.data() + at, wire.size() - at, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            at += static_cast<size_t>(n);
    }
}

std::string wire_of(int number, std::string_view body)
{
    // Only the body is scrambled, in place after the header.
    std::string wire = format_wire_head(WireHead { 0, 0, number, static_cast<int>(body.size()) });
    size_t at = wire.size();
    wire.append(body);
    scramble_message_body(wire.data() + at, static_cast<int>(body.size()));
    return wire;
}

} // namespace

int run_minimal_chat_relay()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    // sin_port is left zero so the kernel picks a free port, which getsockname then reads back.
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 4096) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) != 0)
        return 1;
    // The one line the constructor reads.
    std::printf("%u\n", static_cast<unsigned>(ntohs(at.sin_port)));
    std::fflush(stdout);
    int ep = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev {};
    ev.events = EPOLLIN;
    // A null pointer marks the listener among the epoll events.
    ev.data.ptr = nullptr;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
    std::map<std::string, std::vector<RelayConn*>> rooms;
    int next_id = 1000;
    std::vector<epoll_event> events(256);
    std::vector<char> piece(64 * 1024);
    for (;;) {
        int n = ::epoll_wait(ep, events.data(), static_cast<int>(events.size()), -1);
        for (int i = 0; i < n; ++i) {
            auto* conn = static_cast<RelayConn*>(events[static_cast<size_t>(i)].data.ptr);
            if (!conn) {
                int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    continue;
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                auto* made = new RelayConn { fd, {}, {}, nullptr };  // lives as long as the process
                epoll_event add {};
                add.events = EPOLLIN;
                add.data.ptr = made;
                ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &add);
                continue;
            }
            ssize_t got = ::recv(conn->fd, piece.data(), piece.size(), 0);
            // On close or error the connection is no longer watched.
            if (got <= 0) {
                ::epoll_ctl(ep, EPOLL_CTL_DEL, conn->fd, nullptr);
                continue;
            }
            conn->in.append(piece.data(), static_cast<size_t>(got));
            size_t pos = 0;
            WireHead head;
            // Consumes every complete message in the buffer. Example: a header plus 10 of 20 body
            // bytes stops the loop with pos unchanged, and the bytes wait for the next recv.
            while (conn->in.size() - pos >= wire_head_len && parse_wire_head(conn->in.data() + pos, head)
                   && conn->in.size() - pos >= wire_head_len + static_cast<size_t>(head.length)) {
                char* body_at = conn->in.data() + pos + wire_head_len;
                scramble_message_body(body_at, head.length);
                std::string_view body(body_at, static_cast<size_t>(head.length));
                pos += wire_head_len + static_cast<size_t>(head.length);
                // Without a colon, find returns npos and the whole body is kept.
                std::string_view before_colon = body.substr(0, body.find(':'));
                switch (head.number) {
                case MSG_HELLO_MAIN: send_whole(conn->fd, wire_of(MSG_HELLO_MAIN, std::to_string(next_id++))); break;
                case MSG_LOGIN:
                    conn->name = std::string(before_colon);
                    send_whole(conn->fd, wire_of(MSG_LOGIN_OK, conn->name));
                    break;
                case MSG_ROOM_JOIN: {
                    // The first join creates the room.
                    std::vector<RelayConn*>& room = rooms[std::string(before_colon)];
                    room.push_back(conn);
                    conn->room = &room;
                    send_whole(conn->fd, wire_of(MSG_ROOM_ENTERED, format_text("%4d:%s", 1, std::string(before_colon).c_str())));
                    break;
                }
                case MSG_CHAT_TEXT:
                    if (conn->room) {
                        // The sender is in its own room, so it receives its own text too.
                        std::string wire = wire_of(MSG_CHAT_TEXT, conn->name + ": " + std::string(body));
                        for (RelayConn* member : *conn->room)
                            send_whole(member->fd, wire);
                    }
                    break;
                default: break;
                }
            }
            // Drops only the consumed bytes and keeps any partial message.
            conn->in.erase(0, pos);
        }
    }
}

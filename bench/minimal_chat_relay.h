#pragma once
// The floor of the chat load: a relay that does only what the load needs
// and nothing a server must (no checks, no queues, no history), one write
// per delivery, in a process of its own so its processor time is measured
// the same way as the server's.
//
// The bench program runs it as a child (itself with the argument below);
// the child ends when this object goes, or when the parent dies.

#include <cstdint>
#include <sys/types.h>

inline constexpr const char* minimal_chat_relay_argument = "--minimal-chat-relay";

class MinimalChatRelay {
public:
    // Starts /proc/self/exe with the argument; port() is 0 when it failed.
    MinimalChatRelay();
    ~MinimalChatRelay();
    MinimalChatRelay(const MinimalChatRelay&) = delete;
    MinimalChatRelay& operator=(const MinimalChatRelay&) = delete;

    uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

// The child's side: listens on a free loopback port, writes it as text to
// standard output, then relays until killed. Returns the exit status.
int run_minimal_chat_relay();

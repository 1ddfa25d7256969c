#pragma once
// Starting the threads of a server connection: the four receive threads, the
// keep-alive and the connection watchdog. Each receive thread is counted while
// it runs, so the watchdog never starts a second reader of one connection.
//
// The watchdog (one instance; a second start ends at once) looks every 50 ms,
// while the client is connected and logged in, whether the application,
// voice and file connections still have a socket. One found without a socket
// and without a running thread on three checks in a row gets its receive
// thread started again, which reconnects and identifies itself anew; a
// connection the server keeps dropping is restarted ever more slowly
// (RestartBackoff below).

#include "core/receive_dispatch.h"

#include <cstdint>

inline constexpr int watchdog_period_ms = 50;
inline constexpr int watchdog_miss_limit = 3;
inline constexpr int exit_close_wait_ms = 100;

// The restarts of one connection that a server keeps dropping: the first
// goes at once, each further one of the same episode waits twice as long as
// the last (250 ms up to 4 s). An episode ends once the connection has
// stayed up for settle_ms after its last restart; only its first restart is
// logged.
class RestartBackoff {
public:
    static constexpr uint32_t first_wait_ms = 250;
    static constexpr uint32_t longest_wait_ms = 4000;
    static constexpr uint32_t settle_ms = 8000;

    bool may_restart(uint32_t now_tick) const;
    // A restart went out; true when it begins an episode.
    bool restarted(uint32_t now_tick);
    // The connection was found up.
    void connection_up(uint32_t now_tick);
    uint32_t wait_ms() const { return wait_ms_; }
    bool in_episode() const { return in_episode_; }

private:
    bool in_episode_ = false;
    uint32_t wait_ms_ = 0;
    uint32_t last_restart_tick_ = 0;
};

// Starts the connection's receive thread, detached. False when no thread
// could be started.
bool start_receive_thread(ReceiveConnection connection);
// How many receive threads of the connection are running now.
int receive_threads_running(ReceiveConnection connection);

bool start_keep_alive_thread();
bool start_connection_watchdog();

// The watchdog's body: returns 0 at once when one already runs, else when
// stopped.
int connection_watchdog_thread();
bool connection_watchdog_running();
// Ends the watchdog and waits for it (at most a second): program exit, tests.
void stop_connection_watchdog();
// Program exit: the watchdog stops first, so that it cannot take the
// connections closed next for lost ones and open them again; then the four
// connections close.
void end_connections_at_exit();
// How often the watchdog restarted each connection (app, voice, file), for the log and tests.
int connection_watchdog_restarts(ReceiveConnection connection);

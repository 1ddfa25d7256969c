/*
 * Starts the receive, keep-alive and watchdog threads, and keeps per-connection counts of running
 * receive threads and watchdog restarts. The table below maps each ReceiveConnection, by its enum
 * value, to a thread name, a body and the socket the watchdog checks. Each receive thread is
 * counted from just before it starts until its body returns. The watchdog reads those counts with
 * the socket handles and a RestartBackoff per watched connection to decide on a restart. It shares
 * only the atomics here and the login globals.
 */
#include "core/connection_threads.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/receive_threads.h"
#include "platform/sys/clock.h"
#include "platform/sys/threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace {

struct ConnectionThread {
    const char* name;
    int (*body)();
    Cwf_socket* socket;
};

// Indexed by index_of, so the entries must keep the ReceiveConnection order: main, app, voice,
// file.
const std::array<ConnectionThread, receive_connection_count> connection_threads = { {
    { "g_recv_thread", g_recv_thread, &g_main_sock },
    { "g_share_app_thr", g_share_app_thread, &g_share_app_sock },
    { "g_voice_thread", g_voice_thread, &g_voice_sock },
    { "g_file_thread", g_file_thread, &g_file_sock },
} };

std::array<std::atomic<int>, receive_connection_count> running_count {};
std::array<std::atomic<int>, receive_connection_count> restart_count {};

std::atomic<bool> watchdog_busy { false };
std::atomic<bool> watchdog_stop { false };

size_t index_of(ReceiveConnection connection) { return static_cast<size_t>(connection); }

} // namespace

bool RestartBackoff::may_restart(uint32_t now_tick) const
{
    // Unsigned subtraction keeps the elapsed time right across a tick wrap. Outside an episode a
    // restart is always allowed.
    return !in_episode_ || now_tick - last_restart_tick_ >= wait_ms_;
}

bool RestartBackoff::restarted(uint32_t now_tick)
{
    const bool first = !in_episode_;
    // Waits are 250, 500, 1000, 2000, 4000, then 4000 ms for each further restart of the same
    // episode.
    wait_ms_ = first ? first_wait_ms : std::min(wait_ms_ * 2, longest_wait_ms);
    in_episode_ = true;
    last_restart_tick_ = now_tick;
    return first;
}

void RestartBackoff::connection_up(uint32_t now_tick)
{
    // Being up right after a restart does not end the episode. With a restart at tick 1000, being
    // up at 5000 keeps it; at 9000 it ends.
    if (in_episode_ && now_tick - last_restart_tick_ >= settle_ms) {
        in_episode_ = false;
        wait_ms_ = 0;
    }
}

bool start_receive_thread(ReceiveConnection connection)
{
    const size_t i = index_of(connection);
    // Counted before the thread exists, so a check right after the start
    // already sees it running.
    ++running_count[i];
    // The captured index, not the enum, picks the table entry inside the thread.
    const bool started = platform::start_thread(connection_threads[i].name, [i] {
        // The destructor lowers the count however the body leaves, returning or unwinding.
        struct Uncount {
            size_t i;
            ~Uncount() { --running_count[i]; }
        } uncount { i };
        connection_threads[i].body();
    });
    if (!started) {
        --running_count[i];
        dbg_log("failed to start %s.\n", connection_threads[i].name);
    }
    return started;
}

int receive_threads_running(ReceiveConnection connection) { return running_count[index_of(connection)].load(); }

bool start_keep_alive_thread()
{
    return platform::start_thread("keep_alive", [] { keep_alive_thread(); });
}

bool start_connection_watchdog()
{
    return platform::start_thread("conn_watchdog", [] { connection_watchdog_thread(); });
}

int connection_watchdog_thread()
{
    // Only the first caller passes; a second watchdog returns 0 at once and leaves the busy flag
    // to its owner.
    if (watchdog_busy.exchange(true))
        return 0;
    struct ClearBusy {
        ~ClearBusy() { watchdog_busy = false; }
    } clear_busy;
    try {
        constexpr std::array<ReceiveConnection, 3> watched = { ReceiveConnection::app, ReceiveConnection::voice,
                                                               ReceiveConnection::file };
        std::array<int, 3> misses {};
        std::array<RestartBackoff, 3> backoff {};
        while (!watchdog_stop) {
            platform::sleep_ms(watchdog_period_ms);
            if (g_connected_to_server == 0 || g_logged_in == 0) {
                // While logged out, misses and backoff start over, so a later login restarts a
                // lost connection without an inherited wait.
                misses = {};
                backoff = {};
                continue;
            }
            const uint32_t now = platform::tick_count();
            for (size_t k = 0; k < watched.size(); ++k) {
                const size_t i = index_of(watched[k]);
                // A thread that is still connecting has no socket yet but counts as up, so it is
                // never started twice.
                if (connection_threads[i].socket->m_sock != 0 || running_count[i] > 0) {
                    misses[k] = 0;
                    backoff[k].connection_up(now);
                    continue;
                }
                std::this_thread::yield();
                // Misses go on counting while the backoff holds a restart back. Once it allows
                // one, a restart follows on that same check.
                if (++misses[k] < watchdog_miss_limit || !backoff[k].may_restart(now))
                    continue;
                misses[k] = 0;
                // A disconnect may have come between the checks.
                if (g_connected_to_server == 0 || g_logged_in == 0)
                    continue;
                if (backoff[k].restarted(now))
                    dbg_log("connection watchdog: %s lost its connection, starting it again.\n", connection_threads[i].name);
                ++restart_count[i];
                start_receive_thread(watched[k]);
            }
        }
    } catch (...) {
        dbg_log("exception in connection_watchdog_thread\n");
    }
    return 0;
}

bool connection_watchdog_running() { return watchdog_busy; }

void stop_connection_watchdog()
{
    watchdog_stop = true;
    // Polls every 5 ms for at most a second. The watchdog sees the stop flag after its current 50
    // ms sleep.
    for (int waited_ms = 0; watchdog_busy && waited_ms < 1000; waited_ms += 5)
        platform::sleep_ms(5);
    // Cleared so a later start_connection_watchdog runs its loop again.
    watchdog_stop = false;
}

void end_connections_at_exit()
{
    stop_connection_watchdog();
    g_connected_to_server = 0;
    for (Cwf_socket* socket : { &g_main_sock, &g_share_app_sock, &g_voice_sock, &g_file_sock })
        socket->close_socket();
    platform::sleep_ms(exit_close_wait_ms);
}

int connection_watchdog_restarts(ReceiveConnection connection) { return restart_count[index_of(connection)].load(); }

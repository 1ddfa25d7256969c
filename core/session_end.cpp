/*
 * Keeps a named list of end steps under a mutex and runs them when the room stay or the whole
 * session ends. Each end first clears the shared room globals, and for the session scope also the
 * login and pending flags. It then runs the `caller` steps on the current thread. Next it either
 * posts the scope to the main frame, whose handler calls `run_session_end_window_steps`, or runs
 * the `window` steps at once. Steps always run from a copy of the list, so a step may register,
 * remove or end without the lock held.
 */
#include "core/session_end.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/window_messages.h"

#include <mutex>
#include <vector>

namespace {

// The name is the key: adding a name that is already present replaces that entry, and removing a
// name drops it.
struct NamedStep {
    std::string name;
    SessionEndStep step;
    SessionEndThread thread;
};

std::mutex steps_lock;
std::vector<NamedStep> steps;
std::atomic<int> ends { 0 };

// A copy, so that a step may register or end without the lock held.
std::vector<NamedStep> steps_of(SessionEndThread thread)
{
    std::lock_guard lock(steps_lock);
    std::vector<NamedStep> chosen;
    for (const NamedStep& s : steps)
        if (s.thread == thread)
            chosen.push_back(s);
    return chosen;
}

void run_steps(SessionEndThread thread, SessionEndScope scope)
{
    for (const NamedStep& s : steps_of(thread)) {
        try {
            // A throwing step is logged and skipped, and the steps after it still run.
            s.step(scope);
        } catch (...) {
            dbg_log("exception in the session end step %s\n", s.name.c_str());
        }
    }
}

void clear_room_flags()
{
    g_room_number = -1;
    g_current_room_name.clear();
    // Every role and state flag drops to 0, while the room number and the zoomed customer go to
    // -1, so a later join starts from no room.
    for (AtomicInt* flag : { &g_is_chairman, &g_is_presenter, &g_talk_allowed, &g_hand_raised, &g_remote_controlling,
                             &g_meeting_started })
        flag->store(0);
    g_zoomed_customer_id = -1;
}

void end(SessionEndScope scope)
{
    clear_room_flags();
    if (scope == SessionEndScope::session) {
        g_logged_in = 0;
        // Answers to a login or join of the ended session must not pass
        // for answers to the next one's.
        g_login_pending = 0;
        g_join_pending = 0;
    }
    run_steps(SessionEndThread::caller, scope);
    // With a main frame, the window steps run later on the interface thread, so they may still be
    // pending when `end` returns and the count rises.
    if (window_exists(WindowSlot::main_frame))
        post_window_message(WindowSlot::main_frame, WM_MY_MSG_SESSION_ENDED, static_cast<uintptr_t>(scope));
    else
        run_steps(SessionEndThread::window, scope);
    ++ends;
}

} // namespace

void add_session_end_step(const std::string& name, SessionEndStep step, SessionEndThread thread)
{
    std::lock_guard lock(steps_lock);
    // Replacing in place keeps the step's slot in the list, so steps run in the order their names
    // were first registered.
    for (NamedStep& s : steps)
        if (s.name == name) {
            s = { name, std::move(step), thread };
            return;
        }
    steps.push_back({ name, std::move(step), thread });
}

void remove_session_end_step(const std::string& name)
{
    std::lock_guard lock(steps_lock);
    // Removes every entry with that name; an unknown name changes nothing.
    std::erase_if(steps, [&](const NamedStep& s) { return s.name == name; });
}

void end_room_stay() { end(SessionEndScope::room); }

void end_session() { end(SessionEndScope::session); }

void run_session_end_window_steps(SessionEndScope scope) { run_steps(SessionEndThread::window, scope); }

int session_ends_count() { return ends.load(); }

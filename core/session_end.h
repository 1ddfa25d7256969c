#pragma once
// The one place where a session ends. Leaving the room (`end_room_stay`)
// ends what belongs to the room: talk, shares, the camera and video
// requests, roles and hands. Ending the session (`end_session`: Disconnect,
// the main connection lost, exit) ends the room stay and the login with it.
//
// Subsystems register their stops once, by name (a second registration of a
// name replaces the first). A `caller` step runs on whichever thread ends
// the session, so it may only clear atomics, post thread or window messages;
// a `window` step runs on the user-interface thread: with a main frame the
// end posts WM_MY_MSG_SESSION_ENDED and the frame runs them, without one
// (headless peers, tests) they run at once.

#include <functional>
#include <string>

enum class SessionEndScope { room, session };
enum class SessionEndThread { caller, window };

using SessionEndStep = std::function<void(SessionEndScope)>;

void add_session_end_step(const std::string& name, SessionEndStep step,
                          SessionEndThread thread = SessionEndThread::caller);
void remove_session_end_step(const std::string& name);

// Leaving the room (the server's answer, a kick, a refused stay).
void end_room_stay();
// Disconnect, the main connection lost, exit.
void end_session();

// The main frame's handler of WM_MY_MSG_SESSION_ENDED (wparam: the scope).
void run_session_end_window_steps(SessionEndScope scope);

// How many ends ran (tests wait for one).
int session_ends_count();

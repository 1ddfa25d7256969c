/*
 * Tests the session-end step registry and the restart backoff. Steps are registered by name and
 * run in registration order with a scope, room or session. end_room_stay and end_session also
 * clear the flags of their scope. Steps marked for the window thread run at once when no main
 * frame is bound; otherwise the frame is sent WM_MY_MSG_SESSION_ENDED with the scope in wparam,
 * and the steps run later through run_session_end_window_steps.
 */
#include "core/connection_threads.h"
#include "core/global_state.h"
#include "core/session_end.h"
#include "core/window_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The registry outlives a test, so every name used here is removed afterwards.
class SessionEnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* name : { "one", "two", "window" })
            remove_session_end_step(name);
    }
};

// Records each message with its wparam and ignores lparam.
class RecordingWindow : public WindowTarget {
public:
    intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t) override
    {
        messages.emplace_back(msg, wparam);
        return 0;
    }
    std::vector<std::pair<uint32_t, uintptr_t>> messages;
};

} // namespace

// "two again" runs before "window": replacing a step keeps the place of the first registration.
TEST_F(SessionEnd, EveryStepRunsOnceInOrderAndTheFlagsOfItsScopeAreCleared)
{
    std::vector<std::string> ran;
    add_session_end_step("one", [&](SessionEndScope s) { ran.push_back(s == SessionEndScope::room ? "one room" : "one session"); });
    add_session_end_step("two", [&](SessionEndScope) { ran.push_back("two"); });
    // A second registration of a name replaces the first.
    add_session_end_step("two", [&](SessionEndScope) { ran.push_back("two again"); });
    // No main frame: the window steps run at once.
    add_session_end_step("window", [&](SessionEndScope) { ran.push_back("window"); }, SessionEndThread::window);

    for (AtomicInt* flag : { &g_is_chairman, &g_is_presenter, &g_talk_allowed, &g_hand_raised, &g_remote_controlling,
                             &g_meeting_started, &g_logged_in, &g_login_pending, &g_join_pending })
        flag->store(1);
    g_room_number = 3;
    g_current_room_name.set("Lobby");
    // Leaving a room clears the six room flags, sets the room number to -1 and empties the room
    // name.
    end_room_stay();
    EXPECT_EQ(ran, (std::vector<std::string> { "one room", "two again", "window" }));
    for (AtomicInt* flag : { &g_is_chairman, &g_is_presenter, &g_talk_allowed, &g_hand_raised, &g_remote_controlling,
                             &g_meeting_started })
        EXPECT_EQ(flag->load(), 0);
    EXPECT_EQ(g_room_number, -1);
    EXPECT_TRUE(g_current_room_name.empty());
    // Leaving a room keeps the login.
    EXPECT_EQ(g_logged_in, 1);

    ran.clear();
    const int ends = session_ends_count();
    // Ending the session runs the same steps with the session scope. It clears the login and
    // pending flags and adds one to session_ends_count.
    end_session();
    EXPECT_EQ(ran, (std::vector<std::string> { "one session", "two again", "window" }));
    EXPECT_EQ(session_ends_count(), ends + 1);
    for (AtomicInt* flag : { &g_logged_in, &g_login_pending, &g_join_pending })
        EXPECT_EQ(flag->load(), 0);
}

// With a frame bound, only the caller's step runs inside end_session, and the frame gets one
// message whose wparam is the scope.
TEST_F(SessionEnd, WithAMainFrameTheWindowStepsWaitForItsMessage)
{
    std::vector<std::string> ran;
    add_session_end_step("one", [&](SessionEndScope) { ran.push_back("caller"); });
    add_session_end_step("window", [&](SessionEndScope) { ran.push_back("window"); }, SessionEndThread::window);
    RecordingWindow frame;
    {
        WindowSlotBinding binding(WindowSlot::main_frame, &frame);
        end_session();
        EXPECT_EQ(ran, std::vector<std::string> { "caller" });
    }
    // Without the bridge a post is handled on the calling thread.
    ASSERT_EQ(frame.messages.size(), 1u);
    EXPECT_EQ(frame.messages[0].first, WM_MY_MSG_SESSION_ENDED);
    EXPECT_EQ(frame.messages[0].second, static_cast<uintptr_t>(SessionEndScope::session));
    // The deferred window step runs only here, after the caller's step.
    run_session_end_window_steps(SessionEndScope::session);
    EXPECT_EQ(ran, (std::vector<std::string> { "caller", "window" }));
}

// t0 sits 256 ticks below the uint32 limit, so the waits below cross zero. The waits are 250, 500,
// 1000 and 2000 ms, then 4000 ms, where they stop growing. may_restart is false one tick before
// each wait ends and true at its end.
TEST(RestartBackoff, FirstAtOnceThenDoublingToFourSecondsOneEpisodeUntilSettled)
{
    RestartBackoff b;
    const uint32_t t0 = 0xffffff00u; // across the tick's wrap
    EXPECT_TRUE(b.may_restart(t0));
    EXPECT_TRUE(b.restarted(t0));
    uint32_t now = t0;
    const uint32_t waits[] = { 250, 500, 1000, 2000, 4000, 4000 };
    for (uint32_t wait : waits) {
        EXPECT_FALSE(b.may_restart(now + wait - 1)) << wait;
        EXPECT_TRUE(b.may_restart(now + wait)) << wait;
        now += wait;
        // Only the first restart of an episode is said.
        EXPECT_FALSE(b.restarted(now)) << wait;
        // Up briefly: still the same episode.
        b.connection_up(now + 100);
        EXPECT_TRUE(b.in_episode());
    }
    // Only a connection that stays up for settle_ms ends the episode. The next restart is then
    // allowed at once and reported again, and the wait falls back to first_wait_ms.
    b.connection_up(now + RestartBackoff::settle_ms);
    EXPECT_FALSE(b.in_episode());
    EXPECT_TRUE(b.may_restart(now + RestartBackoff::settle_ms));
    EXPECT_TRUE(b.restarted(now + RestartBackoff::settle_ms));
    EXPECT_EQ(b.wait_ms(), RestartBackoff::first_wait_ms);
}

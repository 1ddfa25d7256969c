/*
 * Turns the frame's play commands into calls on the playback module: choosing a record file,
 * asking in a live meeting, clearing the windows and starting the thread. Each new start first
 * waits for any earlier playback thread to end, processing Qt events meanwhile, and gives up if it
 * has not ended within 3000 ms. Exit stops the thread and makes the same wait.
 * play_command_handlers binds the three command numbers to these functions for the frame.
 */
#include "playback/ui/play_commands.h"

#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/translations.h"
#include "playback/meeting_playback.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

const char* const meeting_record_filter = "Meeting Record Files (*.mrd)|*.mrd|All Files (*.*)|*.*||";
constexpr int thread_end_wait_ms = 3000;

// A thread that was stopped may still be sending to a window; the UI thread
// answers it while waiting.
bool previous_playback_ended()
{
    // The callback handed to playback_wait_ended processes events for up to 10 ms at a time, so a
    // thread that is sending to a window can go on.
    if (playback_wait_ended(thread_end_wait_ms, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }))
        return true;
    dbg_log("the playback thread has not ended after %d ms: no new playback.\n", thread_end_wait_ms);
    return false;
}

void start(const std::string& path, const PlayCommandHooks& hooks, bool clear)
{
    if (!previous_playback_ended())
        return;
    std::FILE* file = nullptr;
    // A nonzero result means the file was not opened; nothing has been cleared yet, so the windows
    // keep what they show.
    if (playback_open_file(path, &file) != 0)
        return;
    // Each hook may be empty and is then skipped; the start-up path passes false and clears
    // nothing.
    if (clear) {
        clear_meeting_for_playback();
        if (hooks.refresh_chat_view)
            hooks.refresh_chat_view();
        if (hooks.forget_shared_screen)
            hooks.forget_shared_screen();
    }
    if (hooks.show_board_view)
        hooks.show_board_view();
    // The opened file is passed on; start itself never closes it.
    start_meeting_playback(file);
}

} // namespace

void OnPlayRecord(QWidget* parent, const PlayCommandHooks& hooks)
{
    // With a playback running and paused, Play only resumes it and shows no dialog.
    if (g_play_on == 1 && g_play_paused == 1) {
        playback_resume();
        return;
    }
    QString path = choose_open_file(parent, tr_ui(meeting_record_filter));
    if (path.isEmpty())
        return;
    // Playing empties the board and chat this meeting shows; the server still holds them.
    if (g_room_number.load() >= 0
        && message_box_printf_yes_no(
               "Playing a meeting record replaces the whiteboard and chat of this meeting on your screen.\n"
               "Reload Board Content From Server and Reload Text Chat Content From Server bring them back.\n"
               "Do you want to play the record?")
               != IDYES)
        return;
    start(path.toStdString(), hooks, true);
}

void OnPlayPause() { playback_toggle_pause(); }

void OnPlayStop() { playback_stop(); }

void play_record_at_start(const std::string& path, const PlayCommandHooks& hooks) { start(path, hooks, false); }

void stop_playback_at_exit()
{
    playback_stop();
    // Unlike a new start, a thread that does not end in time is only logged here, and exit goes
    // on.
    if (!playback_wait_ended(thread_end_wait_ms, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }))
        dbg_log("the playback thread has not ended at exit.\n");
}

PlayCommandHandlers play_command_handlers(QWidget* parent, PlayCommandHooks hooks)
{
    // The Play lambda captures parent and hooks by value, so the handlers stay valid after the
    // caller's hooks object is gone.
    return {
        { play_cmd::play_record, [parent, hooks] { OnPlayRecord(parent, hooks); } },
        { play_cmd::play_pause, [] { OnPlayPause(); } },
        { play_cmd::play_stop, [] { OnPlayStop(); } },
    };
}

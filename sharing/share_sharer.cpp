/*
 * Drives this instance's own shares through a single process-wide ShareSharer. Approving an
 * application or desktop share resets the capture state, starts the timer through timer_control_
 * and tries the matching paint hooks. Each capture tick then sends the cursor position and runs a
 * pass over the shared window or the whole screen, while hook notices feed dirty rectangles into
 * the same passes. Stopping one share keeps the timer running while the other still runs, and
 * end_shares clears both. note_capture counts ticks without a good grab and reports trouble once
 * per run of such ticks.
 */
#include "sharing/share_sharer.h"

#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/session_end.h"
#include "sharing/share_recording.h"
#include "sharing/sharing_messages.h"
#include "sharing/whole_picture.h"

// Function-local static: created on first use and shared by every caller, including the
// session-end steps registered below.
ShareSharer& share_sharer()
{
    static ShareSharer sharer;
    return sharer;
}

ShareSharer::ShareSharer() : source_(std::make_unique<X11FrameSource>()) {}

void ShareSharer::start_share_timer()
{
    // timer_running_ is set even without timer_control_, so stop_share_timer calls back only after
    // a start.
    timer_running_ = true;
    if (timer_control_)
        timer_control_(true);
}

void ShareSharer::stop_share_timer()
{
    if (timer_running_ && timer_control_)
        timer_control_(false);
    timer_running_ = false;
}

void ShareSharer::app_share_approved(platform::XWindowId window)
{
    // Old tiles and the stored whole picture are dropped before the new window is recorded, so
    // nothing from an earlier application share carries over.
    delete_app_tile_files();
    forget_whole_picture(ShareGrid::app);
    shared_window_ = window;
    sharer_ = true;
    uncaptured_ticks_ = 0;
    last_grab_ok_ = true;
    trouble_told_ = false;
    app_.restart();
    start_share_timer();
    // Without the library the share runs on full comparisons.
    hooks_.start_paint_hook(window);
    app_.set_dirty();
    platform::x11_restore_window(window);
    platform::x11_activate_window(window);
    g_sharing_app = 1;
    g_desktop_mode = 0;
    reset_tile_versions(ShareGrid::app);
    g_app_tick = 0;
}

void ShareSharer::desktop_share_approved()
{
    forget_whole_picture(ShareGrid::desk);
    reset_tile_versions(ShareGrid::desk);
    g_sharing_desktop = 1;
    g_desktop_mode = 1;
    sharer_ = true;
    uncaptured_ticks_ = 0;
    last_grab_ok_ = true;
    trouble_told_ = false;
    desk_.restart();
    g_desk_tick = 0;
    start_share_timer();
    hooks_.start_paint_hook_global();
    desk_.set_dirty();
}

void ShareSharer::stop_app_share()
{
    send_share_app_stop(g_my_customer_id);
    g_sharing_app = 0;
    // sharer_ stays true while a desktop share still runs, and the timer keeps going for it; only
    // this share's hooks are removed.
    sharer_ = g_sharing_desktop != 0;
    shared_window_ = 0;
    if (!g_sharing_desktop)
        stop_share_timer();
    hooks_.stop_paint_hook();
}

void ShareSharer::stop_desktop_share()
{
    send_share_desk_stop();
    g_sharing_desktop = 0;
    g_desktop_mode = 0;
    sharer_ = g_sharing_app != 0;
    if (!g_sharing_app)
        stop_share_timer();
    hooks_.stop_paint_hook_global();
}

void ShareSharer::end_shares()
{
    // The view's grid is a viewer's too: it goes back only after an own share.
    if (sharer_ || g_sharing_app || g_sharing_desktop)
        g_desktop_mode = 0;
    // Both flags are cleared only after the g_desktop_mode check above, which reads them.
    g_sharing_app = 0;
    g_sharing_desktop = 0;
    sharer_ = false;
    shared_window_ = 0;
    // With no timer started, this sends no stop to timer_control_.
    stop_share_timer();
    hooks_.stop_paint_hook();
    hooks_.stop_paint_hook_global();
}

void ShareSharer::on_capture_tick()
{
    if (!g_sharing_app && !g_sharing_desktop)
        return;
    int x = 0, y = 0;
    // The old position is saved before being overwritten, and a position is sent only when it
    // changed, so a resting pointer sends nothing.
    if (platform::x11_cursor_position(x, y)) {
        g_share_cursor_prev_x = g_share_cursor_x.load();
        g_share_cursor_prev_y = g_share_cursor_y.load();
        g_share_cursor_x = x;
        g_share_cursor_y = y;
        if (x != g_share_cursor_prev_x || y != g_share_cursor_prev_y)
            send_share_cursor_pos(x, y);
    }
    // With both flags set, only the application pass runs.
    if (g_sharing_app)
        app_tick();
    else if (g_sharing_desktop)
        desk_tick();
}

void ShareSharer::app_tick()
{
    // The alive message goes out on every 5th tick and the window is restored on every 10th; the
    // counter advances even when no window is shared.
    int tick = ++g_app_tick;
    if (tick % 5 == 0)
        send_app_viewer_alive();
    if (!sharer_ || !shared_window_)
        return;
    if (!platform::x11_window_exists(shared_window_)) {
        // Nothing left to show: the share ends rather than run on without a window.
        dbg_log("the shared window is gone: application sharing stopped.\n");
        stop_app_share();
        if (share_lost_)
            share_lost_();
        return;
    }
    if (tick % 10 == 0) {
        platform::x11_restore_window(shared_window_);
        platform::x11_activate_window(shared_window_);
    }
    // A window that takes no focus (a clock) is never active: it counts as in
    // front while nothing covers it.
    platform::ScreenRect rect;
    // A covered window or an unreadable frame counts as a tick without capture.
    if (!platform::x11_window_is_in_front(shared_window_) || !platform::x11_window_frame_rect(shared_window_, rect)) {
        note_capture(ShareGrid::app, false);
        return;
    }
    send_share_window_rect(rect.left, rect.top, rect.width, rect.height);
    record_share_window_rect(rect.left, rect.top, rect.width, rect.height);
    shared_rect_ = rect;
    note_capture(ShareGrid::app, true, app_.run_pass(rect, *source_, hooks_.paint_hooks_installed()));
}

void ShareSharer::desk_tick()
{
    int tick = ++g_desk_tick;
    if (tick % 5 == 0)
        send_desk_viewer_alive();
    if (!sharer_)
        return;
    int w = 0, h = 0;
    if (!platform::x11_screen_size(w, h)) {
        note_capture(ShareGrid::desk, false);
        return;
    }
    send_share_desk_size(w, h);
    record_share_desktop_size(w, h);
    desktop_width_ = w;
    desktop_height_ = h;
    note_capture(ShareGrid::desk, true, desk_.run_pass({ 0, 0, w, h }, *source_, hooks_.global_hooks_installed()));
}

void ShareSharer::note_capture(ShareGrid grid, bool shown, const TilePass& pass)
{
    // last_grab_ok_ changes only when the pass tried a grab, so a pass that grabbed nothing keeps
    // the earlier result. The capture_trouble_ticks-th failing tick in a row logs and calls
    // capture_trouble_ once; a shown tick with a good grab resets both.
    if (pass.grabbed || pass.grab_failed)
        last_grab_ok_ = pass.grabbed;
    if (shown && last_grab_ok_) {
        uncaptured_ticks_ = 0;
        trouble_told_ = false;
        return;
    }
    if (++uncaptured_ticks_ < capture_trouble_ticks || trouble_told_)
        return;
    trouble_told_ = true;
    dbg_log("nothing captured for %d ticks in %s.\n", uncaptured_ticks_,
            grid == ShareGrid::app ? "create_shared_app_files" : "create_share_desk_files");
    if (capture_trouble_)
        capture_trouble_(grid);
}

void ShareSharer::on_hook_paint_rect(bool global, uintptr_t wparam, intptr_t lparam)
{
    // wparam packs left in its high half and right in its low half, and lparam packs top and
    // bottom the same way; left 10 and right 50 give width 40.
    int left = high_half(wparam), right = low_half(wparam);
    int top = high_half(static_cast<uintptr_t>(lparam)), bottom = low_half(static_cast<uintptr_t>(lparam));
    (global ? desk_ : app_).add_dirty({ left, top, right - left, bottom - top });
}

// Menu notices from the global hooks go to the desktop pass, all others to the application pass.
void ShareSharer::on_hook_menu(bool global) { (global ? desk_ : app_).set_refresh(); }

void install_sharing_parts()
{
    // Registers the sharing cleanups; the hook-removal step stops both hook sets.
    GlobalStateSteps& steps = global_state_steps();
    steps.clear_app_sharing = clear_app_sharing;
    steps.remove_share_hooks = [] {
        share_sharer().hooks().stop_paint_hook();
        share_sharer().hooks().stop_paint_hook_global();
    };
    // The flags at once, so that no capture pass of the ended session sends
    // under the next one's id; the timer and hooks on the windows' thread.
    add_session_end_step("sharing flags", [](SessionEndScope) {
        g_sharing_app = 0;
        g_sharing_desktop = 0;
    });
    add_session_end_step("shares", [](SessionEndScope) { share_sharer().end_shares(); }, SessionEndThread::window);
}

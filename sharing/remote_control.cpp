/*
 * Carries remote control in both directions. On the viewer side, RemoteControlViewer forwards the
 * share view's mouse and key events only while this instance may steer and is not sharing itself;
 * it thins out moves and sends middle and right buttons as encoded input records. On the sharer
 * side, RemoteReplay turns incoming messages into pointer moves, button presses and keysyms on a
 * Target, which is XTest unless one is supplied. Points of an application share are offset by the
 * shared window's origin. Modifier keys are kept in a small array until a non-modifier key, a
 * button release or an idle timeout lets them go.
 */
#include "sharing/remote_control.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/wire_head.h"
#include "platform/sys/clock.h"
#include "platform/x11/x11_input.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "sharing/sharing_messages.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends four bytes, lowest first, whatever the host byte order. Going through uint32_t keeps the
// two's-complement bits, so -1 becomes four 0xff bytes.
void put_word(std::string& out, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Inverse of put_word. Each byte goes through unsigned char, so a byte such as 0x80 is not
// sign-extended before it is shifted into place.
int32_t get_word(const char* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return static_cast<int32_t>(v);
}

class XTestTarget : public RemoteReplay::Target {
public:
    bool move_pointer(int x, int y) override { return platform::x11_move_pointer(x, y); }
    bool button(int button, bool press) override { return platform::x11_button(button, press); }
    bool key(unsigned long keysym, bool press) override { return platform::x11_key(keysym, press); }
    void wait_clicks_through() override { platform::x11_wait_buttons_released(); }
};

} // namespace

// Writes the seven fields in struct order, giving 28 bytes, the same order decode_input_record
// reads them back in.
std::string encode_input_record(const InputRecord& r)
{
    std::string out;
    for (int32_t word : { r.kind, r.dx, r.dy, r.mouse_data, r.flags, r.time, r.extra })
        put_word(out, word);
    return out;
}

// Accepts exactly input_record_len bytes, so a shorter or longer body is rejected before any read;
// word i comes from byte offset 4 * i.
bool decode_input_record(const char* body, int len, InputRecord& r)
{
    if (!body || len != input_record_len)
        return false;
    int32_t* words[] = { &r.kind, &r.dx, &r.dy, &r.mouse_data, &r.flags, &r.time, &r.extra };
    for (int i = 0; i < 7; ++i)
        *words[i] = get_word(body + 4 * i);
    return true;
}

int send_key_input(const InputRecord& record)
{
    std::string body = encode_input_record(record);
    // The head carries the body size so the receiver can split the body off. The send counts as
    // done only when every byte of head and body went out.
    std::string message = format_wire_head(WireHead { 0, 0, MSG_REMOTE_KEY_INPUT, static_cast<int>(body.size()) }) + body;
    int length = static_cast<int>(message.size());
    return g_main_sock.my_send_fixed_len(message.data(), length) == length ? 0 : -1;
}

// When not steering, it checks that a share runs in either grid and then asks for control. When
// steering, the local flag is cleared before the release is sent, so this viewer stops sending
// input even if the send fails.
int toggle_remote_control()
{
    if (g_remote_controlling.load() == 0) {
        // The server would answer "someone else is controlling", which misleads.
        if (!share_runs_here(ShareGrid::app) && !share_runs_here(ShareGrid::desk)) {
            message_box_printf("Nothing is shared now: there is no screen to control.");
            return -1;
        }
        return send_request_app_control(0);
    }
    g_remote_controlling = 0;
    return send_release_app_control(0);
}

// ---- viewer

bool RemoteControlViewer::may_send() { return g_remote_controlling.load() != 0 && !this_instance_shares(); }

// While the desktop grid is shown every point counts. Otherwise both edges are inclusive: with
// left 10 and width 100, x from 10 to 110 is accepted.
bool RemoteControlViewer::inside_picture(int x, int y)
{
    if (g_desktop_mode.load())
        return true;
    int left = g_view_share_left.load(), top = g_view_share_top.load();
    return x >= left && x <= left + g_view_share_width.load() && y >= top && y <= top + g_view_share_height.load();
}

// Presses are sent only on the picture, but left_up has no such check, so a drag that ends outside
// the picture still releases the button.
void RemoteControlViewer::left_down(int x, int y)
{
    if (may_send() && inside_picture(x, y))
        send_desk_mouse_down(0, x, y);
}

void RemoteControlViewer::left_up(int x, int y)
{
    if (may_send())
        send_desk_mouse_up(0, x, y);
}

void RemoteControlViewer::move(int x, int y)
{
    // Every move is counted, even one that may not be sent; only every move_thinning-th move goes
    // out, e.g. the 5th and the 10th.
    ++moves_;
    if (may_send() && moves_ % move_thinning == 0)
        send_desk_mouse_move(0, x, y);
}

void RemoteControlViewer::double_click(int x, int y)
{
    if (may_send() && inside_picture(x, y))
        send_desk_mouse_dblclk(0, x, y);
}

// A mouse record carries the client point and a single button flag; every other field stays 0.
void RemoteControlViewer::button_record(int32_t flags, int client_x, int client_y)
{
    InputRecord record;
    record.kind = input_kind_mouse;
    record.dx = client_x;
    record.dy = client_y;
    record.flags = flags;
    send_key_input(record);
}

void RemoteControlViewer::middle(bool down, int client_x, int client_y, int x, int y)
{
    // As with left_up, a release is sent wherever the pointer is; only a press must be on the
    // picture.
    if (may_send() && (!down || inside_picture(x, y)))
        button_record(down ? mouse_middle_down : mouse_middle_up, client_x, client_y);
}

void RemoteControlViewer::right(bool down, int client_x, int client_y, int x, int y)
{
    if (may_send() && (!down || inside_picture(x, y)))
        button_record(down ? mouse_right_down : mouse_right_up, client_x, client_y);
}

void RemoteControlViewer::key_down(int virtual_key, int key_flags)
{
    if (may_send())
        send_desk_key_event(virtual_key, key_flags);
}

// ---- sharer

RemoteReplay::RemoteReplay(Target* target) : target_(target)
{
    // A null target falls back to one XTestTarget, shared by every RemoteReplay built without a
    // target.
    if (!target_) {
        static XTestTarget xtest;
        target_ = &xtest;
    }
}

bool RemoteReplay::sharing() { return this_instance_shares(); }

// True only while an application is shared and a locator is set that reports the window's origin;
// when it is false, the app_ methods replay nothing.
bool RemoteReplay::window_origin(int& left, int& top) const
{
    return g_sharing_app.load() && shared_window_ && shared_window_(left, top);
}

void RemoteReplay::note_input() { last_input_tick_ = platform::tick_count(); }

// Releases held modifiers once held_key_idle_ms has passed since the last note_input, e.g. a Shift
// still held 5000 ms after the last input.
void RemoteReplay::release_idle_keys()
{
    if (held_count_ > 0 && platform::tick_count() - last_input_tick_ >= held_key_idle_ms)
        release_held_keys();
}

void RemoteReplay::desk_move(int x, int y)
{
    // The remote point is recorded and the idle timer reset even when not sharing; only the
    // pointer move depends on sharing.
    note_input();
    remote_x_ = x;
    remote_y_ = y;
    if (sharing())
        target_->move_pointer(x, y);
}

void RemoteReplay::desk_button(int x, int y, bool down)
{
    if (!sharing())
        return;
    note_input();
    remote_x_ = x;
    remote_y_ = y;
    target_->move_pointer(x, y);
    target_->button(1, down);
    // A release also lets go of held modifiers, so a Shift-click does not leave Shift down.
    if (!down)
        release_held_keys();
}

void RemoteReplay::click_twice()
{
    // Under a window manager the second press must not reach the server
    // while the first is still held back for the manager.
    target_->button(1, true);
    target_->button(1, false);
    target_->wait_clicks_through();
    target_->button(1, true);
    target_->button(1, false);
}

void RemoteReplay::desk_double_click(int x, int y)
{
    // Unlike desk_button, this records no point and does not reset the idle timer.
    if (!sharing())
        return;
    target_->move_pointer(x, y);
    click_twice();
}

void RemoteReplay::key_down_only(int virtual_key, const char* from)
{
    // Only the low 16 bits of the virtual key pick the keysym. Modifiers are pressed and held,
    // each once, up to held_.size() at a time. Any other key is pressed, released, and then lets
    // go of the held modifiers: Shift then P arrive as Shift down, P down, P up, Shift up.
    unsigned long keysym = platform::keysym_of_virtual_key(virtual_key & 0xffff);
    if (keysym == 0) {
        dbg_log("unknown key %d in %s: dropped.\n", virtual_key, from);
        return;
    }
    note_input();
    if (platform::keysym_is_modifier(keysym)) {
        const auto held_end = held_.begin() + static_cast<std::ptrdiff_t>(held_count_);
        if (std::find(held_.begin(), held_end, keysym) != held_end)
            return;  // the viewer repeats what it holds before every key
        if (held_count_ == held_.size()) {
            dbg_log("too many keys held in %s: key %d dropped.\n", from, virtual_key);
            return;
        }
        // A modifier is recorded as held only when its press was accepted, so release_held_keys
        // releases only keys it pressed.
        if (target_->key(keysym, true))
            held_[held_count_++] = keysym;
        return;
    }
    target_->key(keysym, true);
    target_->key(keysym, false);
    release_held_keys();
}

void RemoteReplay::release_held_keys()
{
    // Let go in the reverse order of pressing, as fingers do.
    while (held_count_ > 0)
        target_->key(held_[--held_count_], false);
}

void RemoteReplay::desk_key(int virtual_key, int)
{
    if (sharing())
        key_down_only(virtual_key, "the desktop key");
}

void RemoteReplay::app_move(int x, int y)
{
    // The point is relative to the shared window. It is kept in remote_x_ and remote_y_ for
    // app_key even when no window is shared.
    note_input();
    remote_x_ = x;
    remote_y_ = y;
    int left = 0, top = 0;
    if (window_origin(left, top))
        target_->move_pointer(left + x, top + y);
}

void RemoteReplay::app_button(int x, int y, bool down)
{
    int left = 0, top = 0;
    if (!window_origin(left, top))
        return;
    note_input();
    target_->move_pointer(left + x, top + y);
    target_->button(1, down);
    if (!down)
        release_held_keys();
}

void RemoteReplay::app_double_click(int x, int y)
{
    int left = 0, top = 0;
    if (!window_origin(left, top))
        return;
    target_->move_pointer(left + x, top + y);
    click_twice();
}

// The key goes to the window under the remote pointer: the pointer is put
// there first, so a focus-follows-mouse desktop hands it to that window too.
void RemoteReplay::app_key(int wparam, int)
{
    int left = 0, top = 0;
    if (!window_origin(left, top))
        return;
    // Uses the last recorded remote point; with none recorded that is 0, 0, the window's top-left
    // corner.
    target_->move_pointer(left + remote_x_, top + remote_y_);
    key_down_only(wparam, "the application key");
}

bool RemoteReplay::key_input(const char* body, int len)
{
    InputRecord r;
    // A malformed record is logged and rejected before the sharing check. A mouse record replays
    // every button flag it has set, in table order, without moving the pointer. A key record
    // presses or releases according to key_flag_up, without the modifier holding of key_down_only.
    if (!decode_input_record(body, len, r)) {
        dbg_log("input record of %d bytes: dropped.\n", len);
        return false;
    }
    if (!sharing())
        return false;
    if (r.kind == input_kind_mouse) {
        struct Flag {
            int32_t flag;
            int button;
            bool press;
        };
        // Button numbers follow X: 1 is left, 2 middle, 3 right.
        static constexpr Flag flags[] = { { mouse_left_down, 1, true }, { mouse_left_up, 1, false },
            { mouse_right_down, 3, true }, { mouse_right_up, 3, false }, { mouse_middle_down, 2, true },
            { mouse_middle_up, 2, false } };
        bool any = false;
        for (const Flag& f : flags)
            if (r.flags & f.flag) {
                target_->button(f.button, f.press);
                any = true;
            }
        if (!any)
            dbg_log("input record with mouse flags 0x%x: nothing replayed.\n", static_cast<unsigned>(r.flags));
        return any;
    }
    if (r.kind == input_kind_key) {
        unsigned long keysym = platform::keysym_of_virtual_key(r.dx & 0xffff);
        if (keysym == 0) {
            dbg_log("input record with unknown key %d: dropped.\n", r.dx & 0xffff);
            return false;
        }
        target_->key(keysym, (r.flags & key_flag_up) == 0);
        return true;
    }
    dbg_log("input record of unknown kind %d: dropped.\n", r.kind);
    return false;
}

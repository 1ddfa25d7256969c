/*
 * Shares web browsing with the meeting room in two ways. In push mode, navigations in the in-app
 * browser are sent to the room as page or frame addresses; IePushRules keeps navigations
 * registered with expect() so they are consumed rather than sent. Cshare_ie shares the system
 * browser: it opens the address, sends it to the room, and re-sends it on a timer until the room
 * number changes. Receivers store incoming addresses in g_auto_ie_url and post a window message;
 * open_url then reads that value. install_co_browse_handlers registers the receivers and adds a
 * session-end step that turns off push mode and any share.
 */
#include "sharing/co_browse.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/session_end.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/text_util.h"
#include "core/ui_text.h"
#include "core/window_messages.h"
#include "core/wire_builders.h"
#include "core/wire_head.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// 1 means in-app navigations are pushed to the room; set by share_browser_choice(1) and reset to 0
// at session end.
AtomicInt g_ie_push_mode { 0 };
// Last address received from the room, cut to ie_url_limit; written by the receivers and read by
// Cshare_ie::open_url and open_frame_url.
SharedText<2047> g_auto_ie_url;

namespace {

// Cap on remembered expected navigations; past it the oldest entry is dropped.
constexpr size_t expected_limit = 64;

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

int record_text(int32_t kind, std::string_view text)
{
    // Recorded text is cut to record_id_text_limit bytes.
    std::string_view cut = text.substr(0, std::min(text.size(), static_cast<size_t>(record_id_text_limit)));
    return record_id_action(kind, cut.data(), static_cast<int>(cut.size()));
}

int send_to_room(int number, std::string_view body, int32_t record_kind)
{
    // The body is recorded even when the send fails; the send's result is returned.
    int result = send_wire_message(g_main_sock, wire_to_all, number, body);
    record_text(record_kind, body);
    return result;
}

SystemBrowserOpener& opener()
{
    // Stays empty until set_system_browser_opener fills it; while empty, xdg-open is spawned
    // instead.
    static SystemBrowserOpener instance;
    return instance;
}

int spawn_xdg_open(const std::string& url)
{
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = { program.data(), const_cast<char*>(url.c_str()), nullptr };
    // posix_spawnp searches PATH; -1 only when the spawn itself fails, since xdg-open's exit
    // status is never checked.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return -1;
    // xdg-open hands the page to the browser and ends; reap it off this thread.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return 0;
}

} // namespace

bool browser_url_allowed(std::string_view url, bool system_browser)
{
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;  // addresses travel encoded; a space or control byte is not one
    if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://"))
        return url.size() > (url[4] == ':' ? 7u : 8u);
    // about:blank is allowed for the in-app browser only; any other scheme is refused.
    return !system_browser && url == "about:blank";
}

bool ie_frame_name_allowed(std::string_view name)
{
    for (const char* reserved : { "top", "parent", "self", "window", "frames", "opener" })
        if (name == reserved)
            return false;
    // Empty names, the reserved window names and any name starting with '_' are refused.
    return !name.empty() && name[0] != '_';
}

std::string ie_page_name(const record_system_time& utc)
{
    // Fields are joined with no separators or padding: day 5, 14:03:09.042 gives "n5143942".
    return format_text("n%d%d%d%d%d", utc.day, utc.hour, utc.minute, utc.second, utc.millisecond);
}

std::string ie_page_name_now()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    std::tm parts {};
    gmtime_r(&now.tv_sec, &parts);
    record_system_time utc;
    utc.day = static_cast<uint16_t>(parts.tm_mday);
    utc.hour = static_cast<uint16_t>(parts.tm_hour);
    utc.minute = static_cast<uint16_t>(parts.tm_min);
    utc.second = static_cast<uint16_t>(parts.tm_sec);
    // Milliseconds come from tv_usec; all fields are UTC.
    utc.millisecond = static_cast<uint16_t>(now.tv_usec / 1000);
    return ie_page_name(utc);
}

std::string ie_open_url_body(std::string_view page, std::string_view url)
{
    std::string body(page);
    body += ':';
    body += url;
    return body;
}

std::string ie_open_frame_url_body(std::string_view page, std::string_view frame, std::string_view url)
{
    std::string body(page);
    body += format_text(":%4d:", static_cast<int>(frame.size()));
    body += frame;
    body += ':';
    body += url;
    return body;
}

int send_ie_open_url(std::string_view page, std::string_view url)
{
    return send_to_room(MSG_IE_OPEN_URL, ie_open_url_body(page, url), record_id_own_browser_url);
}

int send_ie_open_frame_url(std::string_view page, std::string_view frame, std::string_view url)
{
    // Frames over ie_frame_name_limit are not sent, and the function returns -1.
    if (frame.size() > ie_frame_name_limit) {
        dbg_log("frame len:%d > 100 in CFormIE:broadcast_frame_url\n", static_cast<int>(frame.size()));
        return -1;
    }
    return send_to_room(MSG_IE_OPEN_FRAME_URL, ie_open_frame_url_body(page, frame, url), record_id_own_browser_frame_url);
}

// ---- push rules -------------------------------------------------------------

IePushRules& ie_push_rules()
{
    static IePushRules rules;
    return rules;
}

void IePushRules::expect(std::string_view page, std::string_view frame, std::string_view url)
{
    if (expected_.size() >= expected_limit)
        expected_.pop_front();
    expected_.push_back({ std::string(page), std::string(frame), std::string(url) });
}

bool IePushRules::take_expected(std::string_view page, std::string_view frame, std::string_view url)
{
    // Only the first match is removed, so duplicate expectations are consumed one at a time.
    for (auto it = expected_.begin(); it != expected_.end(); ++it) {
        if (it->page == page && it->frame == frame && it->url == url) {
            expected_.erase(it);
            return true;
        }
    }
    return false;
}

// Returns 0 when nothing is sent (an expected navigation, or push mode off). Returns 1 when a page
// address is sent (the main frame, or when the frame send fails). Returns 2 when both the page's
// location and the frame address are sent.
int IePushRules::before_navigate(std::string_view page, std::string_view frame, std::string_view url,
                                 std::string_view location)
{
    // Both texts are cut to ie_event_text_limit before matching, so expectations match only within
    // that length.
    url = url.substr(0, std::min(url.size(), ie_event_text_limit));
    frame = frame.substr(0, std::min(frame.size(), ie_event_text_limit));
    // An empty frame, or one containing "_No__Name", counts as the main frame and is matched with
    // an empty frame name.
    bool main_frame = frame.empty() || frame.find("_No__Name") != std::string_view::npos;
    if (take_expected(page, main_frame ? std::string_view() : frame, url))
        return 0;
    if (g_ie_push_mode != 1)
        return 0;
    if (main_frame) {
        send_ie_open_url(page, url);
        return 1;
    }
    // For a frame, the containing page's location is sent first, then the frame's address.
    send_ie_open_url(page, location);
    return send_ie_open_frame_url(page, frame, url) == 0 ? 2 : 1;
}

// ---- slots ------------------------------------------------------------------

IeSlots::IeSlots()
{
    // Slot 0 starts used and created; every other slot starts free.
    slots_[0].used = true;
    slots_[0].created = true;
}

int IeSlots::first_free() const
{
    for (int i = 0; i < ie_slot_count; ++i)
        if (!slots_[static_cast<size_t>(i)].used)
            return i;
    return -1;
}

int IeSlots::find(std::string_view window_name) const
{
    for (int i = 0; i < ie_slot_count; ++i) {
        const IeSlot& slot = slots_[static_cast<size_t>(i)];
        if (slot.used && slot.window_name == window_name)
            return i;
    }
    return -1;
}

// Takes the lowest free slot. *was_created reports whether that slot had been created before; a
// never-created slot gets tab name "blank". The window name is cut to ie_page_name_limit.
int IeSlots::open(std::string_view window_name, bool* was_created)
{
    int index = first_free();
    if (index < 0)
        return -1;
    IeSlot& slot = slots_[static_cast<size_t>(index)];
    if (was_created)
        *was_created = slot.created;
    if (!slot.created)
        slot.tab_name = "blank";
    slot.created = true;
    slot.used = true;
    slot.window_name = cut_copy(window_name, ie_page_name_limit);
    return index;
}

int IeSlots::close(int index, bool* last)
{
    *last = false;
    if (index < 0 || index >= ie_slot_count)
        return -1;
    // With at most one slot used, index is ignored: slot 0 is freed, its tab name reset, and *last
    // is set.
    if (used_count() <= 1) {
        *last = true;
        slots_[0].used = false;
        slots_[0].tab_name = "blank";
        return 0;
    }
    // Later slots shift down one. For example, with slots 0 to 2 used, close(1) moves slot 2 into
    // 1 and returns 0.
    for (int i = index; i + 1 < ie_slot_count; ++i)
        slots_[static_cast<size_t>(i)] = slots_[static_cast<size_t>(i + 1)];
    slots_.back() = IeSlot {};
    return index > 0 ? index - 1 : 0;
}

int IeSlots::used_count() const
{
    int count = 0;
    for (const IeSlot& slot : slots_)
        count += slot.used ? 1 : 0;
    return count;
}

// ---- frame script -----------------------------------------------------------

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (byte < 0x20 || c == '<' || c == '>')
            out += format_text("\\u%04x", byte);
        else
            out += c;
    }
    // U+2028 and U+2029 end a line in older script engines.
    for (std::string_view sep : { std::string_view("\xe2\x80\xa8"), std::string_view("\xe2\x80\xa9") }) {
        // The search resumes at the replacement, which is plain ASCII and cannot match again.
        for (size_t at = out.find(sep); at != std::string::npos; at = out.find(sep, at))
            out.replace(at, sep.size(), sep[2] == '\xa8' ? "\\u2028" : "\\u2029");
    }
    out += '"';
    return out;
}

std::string ie_frame_navigation_script(std::string_view name, std::string_view url)
{
    // Walks the frames recursively for a property called name that is a window other than w
    // itself. It sets that window's location and returns false if none is found; the try covers
    // property reads that throw.
    return "(function(name, url) {"
           " function find(w) {"
           "  var f = null;"
           "  try { f = w[name]; } catch (e) { f = null; }"
           "  if (f && f !== w && f.frames === f) return f;"
           "  for (var i = 0; i < w.frames.length; ++i) { var r = find(w.frames[i]); if (r) return r; }"
           "  return null;"
           " }"
           " var frame = find(window);"
           " if (!frame) return false;"
           " frame.location.href = url;"
           " return true;"
           "})("
        + json_string(name) + ", " + json_string(url) + ")";
}

// ---- system browser ---------------------------------------------------------

void set_system_browser_opener(SystemBrowserOpener instance) { opener() = std::move(instance); }

int open_in_system_browser(const std::string& url)
{
    // Refused addresses are only logged, first 200 characters; the message box appears only when
    // opening fails.
    if (!browser_url_allowed(url, true)) {
        dbg_log("system browser: address refused: %s\n", cut_copy(url, 200).c_str());
        return -1;
    }
    int result = opener() ? opener()(url) : spawn_xdg_open(url);
    if (result != 0)
        message_box_printf("%s", tr_text("Couldn't start the system browser.").c_str());
    return result;
}

CoBrowserWindow& co_browser_window()
{
    static CoBrowserWindow window;
    return window;
}

Cshare_ie& share_ie()
{
    static Cshare_ie instance;
    return instance;
}

int Cshare_ie::do_share(std::string_view current_url)
{
    if (g_logged_in != 1) {
        message_box_printf("%s", tr_text("You have to login to share the system browser.").c_str());
        return -1;
    }
    if (g_room_number < 0) {
        message_box_printf("%s", tr_text("You have to enter a meeting room to share the system browser.").c_str());
        return -1;
    }
    // Any earlier share is cleared first, so a refusal below leaves nothing shared.
    share_ie_close();
    std::string url = cut_copy(current_url, ie_url_limit);
    if (!browser_url_allowed(url, true)) {
        message_box_printf("%s", tr_text("There is no page to open: open it in \"Tamblo Browser\" first.").c_str());
        return -1;
    }
    if (open_in_system_browser(url) != 0)
        return -1;
    // Sharing state is set only after the browser has opened; the timer re-sends from here.
    m_sharing = 1;
    m_tick = 0;
    m_room = g_room_number;
    m_last_url = url;
    send_to_room(MSG_AUTO_IE_OPEN_URL, url, record_id_shared_browser_url);
    return 0;
}

void Cshare_ie::do_timer_ie()
{
    // Leaving the room has many roads (leave, kicked out, logout, a lost
    // connection); each ends with the room number changed. A recording played
    // outside any room keeps its -1, so its re-sends do not reopen the page.
    if (!m_last_url.empty() && g_room_number != m_room)
        share_ie_close();
    if (m_sharing != 1 || m_last_url.empty())
        return;
    // m_tick starts at 0, so the first re-send comes after ie_resend_ticks ticks.
    if (++m_tick % ie_resend_ticks == 0)
        send_to_room(MSG_AUTO_IE_OPEN_URL, m_last_url, record_id_shared_browser_url);
}

int Cshare_ie::open_received(const std::string& url)
{
    // A received address ends this client's own share.
    m_sharing = 0;
    m_received = 1;
    // Re-sends of the same address do not reopen the page.
    if (url == m_last_url)
        return 0;
    if (!browser_url_allowed(url, true)) {
        dbg_log("Cshare_ie: received address refused: %s\n", cut_copy(url, 200).c_str());
        return -1;
    }
    m_last_url = url;
    // The room is recorded so that do_timer_ie clears m_last_url once the room changes.
    m_room = g_room_number;
    return open_in_system_browser(url);
}

int Cshare_ie::open_url() { return open_received(g_auto_ie_url.get()); }

// The system browser cannot be told which frame: the address opens as a page.
int Cshare_ie::open_frame_url() { return open_received(g_auto_ie_url.get()); }

// m_received is left as it is.
void Cshare_ie::share_ie_close()
{
    m_sharing = 0;
    m_tick = 0;
    m_room = -1;
    m_last_url.clear();
}

int share_browser_choice(int choice)
{
    // Only 1 (push from the in-app browser) and 2 (share the system browser) act; both first end
    // any system-browser share. Choice 2 leaves g_ie_push_mode unchanged.
    if (choice != 1 && choice != 2)
        return 0;
    share_ie().share_ie_close();
    CoBrowserWindow& window = co_browser_window();
    if (choice == 1) {
        g_ie_push_mode = 1;
        if (window.show_pushing)
            window.show_pushing();
        return 0;
    }
    return share_ie().do_share(window.current_url ? window.current_url() : std::string());
}

// ---- receivers --------------------------------------------------------------

void do_auto_ie_open_url_from_server(const char* body, int len, int)
{
    // The stored copy is cut to ie_url_limit; the recorded copy is cut only by record_text.
    std::string text = body_text(body, len);
    g_auto_ie_url.set(cut_copy(text, ie_url_limit));
    // The page is opened only when the files page handles this message.
    post_window_message(WindowSlot::files_page, WM_MY_MSG_AUTO_IE_OPEN_URL);
    record_text(record_id_shared_browser_url, text);
}

void do_auto_ie_open_frame_url_from_server(const char* body, int len, int)
{
    std::string text = body_text(body, len);
    g_auto_ie_url.set(cut_copy(text, ie_url_limit));
    post_window_message(WindowSlot::files_page, WM_MY_MSG_AUTO_IE_OPEN_FRAME_URL);
    record_text(record_id_shared_browser_frame_url, text);
}

void install_co_browse_handlers()
{
    set_main_handler(MSG_AUTO_IE_OPEN_URL, do_auto_ie_open_url_from_server);
    set_main_handler(MSG_AUTO_IE_OPEN_FRAME_URL, do_auto_ie_open_frame_url_from_server);
    // No page of an ended stay is pushed on, nor sent again.
    add_session_end_step("browser share", [](SessionEndScope) {
        g_ie_push_mode = 0;
        share_ie().share_ie_close();
    }, SessionEndThread::window);
}

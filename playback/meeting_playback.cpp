/*
 * Plays a meeting record file back on one background thread, handing each record to the same
 * receivers that handle it in a live meeting. RecordReader finds each record behind its separator
 * and returns its head and body. PlaybackPace turns the gaps between record times into sleeps, and
 * play_record sends the body by type to talk, picture, whiteboard, chat, video, document, browser
 * and shared-screen handlers. Sleeps and talk intervals use a play clock that leaves paused time
 * out. Pause, resume and stop only change atomics under the clock lock and wake the semaphore
 * waiters, and the playback thread notices these changes in its waits. Each playback resets the
 * disk budget and the player choice before it reads, and the thread clears the shared flags, stops
 * the players and closes the file when it ends.
 */
#include "playback/meeting_playback.h"

#include "core/bitmap_file.h"
#include "core/chat_receive.h"
#include "core/dbg_log.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/message_box.h"
#include "core/text_util.h"
#include "core/window_messages.h"
#include "media/play_sound.h"
#include "media/video_receive.h"
#include "media/video_windows.h"
#include "media/voice_receive.h"
#include "media/voice_state.h"
#include "media/voice_thread.h"
#include "platform/sys/clock.h"
#include "playback/playback_pictures.h"
#include "sharing/co_browse.h"
#include "sharing/share_recording.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "sharing/sharing_messages.h"
#include "whiteboard/board_bmp_transfer.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace {

// The board that play_share_geometry makes current when a record gives the shared desktop's size.
constexpr int board_annotation = 9;
// Talker value of a meeting player that has not played a block yet; PlayerChoice starts every slot
// at it.
constexpr int talker_nobody = -1;

// ---- the clock without the paused time ----

std::mutex g_clock_lock;
// Sum of all finished pauses since the playback started, which playback_play_tick subtracts.
// start_meeting_playback resets it. Unsigned arithmetic keeps the difference correct when the tick
// count wraps.
uint32_t g_paused_total_ms = 0;
// Tick at which the current pause began; while paused, the play tick stays frozen at this value
// minus the paused total.
uint32_t g_pause_began = 0;

// Guards g_observer, because set_playback_observer may replace it from another thread while the
// playback thread calls it.
std::mutex g_observer_lock;
std::function<void(const PlaybackStep&)> g_observer;

// Calls the observer with the lock held. An observer that calls set_playback_observer would
// therefore lock the same non-recursive mutex a second time.
void observe(const PlaybackStep& step)
{
    std::lock_guard<std::mutex> hold(g_observer_lock);
    if (g_observer)
        g_observer(step);
}

// Asked under the semaphores' lock: atomics only.
bool stopped() { return g_play_on.load() == 0; }

// Holds while paused. False once playback is stopped.
bool hold_while_paused()
{
    // A loop rather than one wait: the wait returns on timeout as well as on a wake, so the pause
    // flag is checked again each time.
    while (g_play_paused.load() == 1) {
        if (stopped())
            return false;
        // No semaphore is passed. The call only waits up to playback_pause_look_ms or until the
        // predicate sees stop or resume.
        wait_for_any_semaphore(nullptr, 0, playback_pause_look_ms,
                               [] { return stopped() || g_play_paused.load() == 0; });
    }
    // A stop can arrive together with the resume, so stop is checked again after the pause ends.
    return !stopped();
}

// Sleeps until ms of the play clock have passed since start: a pause on the
// way stops the sleep's clock too.
bool sleep_play_ms(uint32_t start, uint32_t ms)
{
    // Example: start 1000 and ms 300. A pause at play tick 1100 freezes the tick, so done stays
    // 100 until resume, and then the loop waits the remaining 200.
    for (;;) {
        if (!hold_while_paused())
            return false;
        // Unsigned subtraction, so a wrapped tick still gives the right elapsed time.
        uint32_t done = playback_play_tick() - start;
        if (done >= ms)
            return true;
        // The predicate also ends the wait when a pause begins, so the pause is handled by
        // hold_while_paused at the top of the loop.
        wait_for_any_semaphore(nullptr, 0, static_cast<int>(ms - done),
                               [] { return stopped() || g_play_paused.load() == 1; });
    }
}

// ---- the thread ----

struct PlaybackThread {
    // Joined by start_meeting_playback or playback_wait_ended, never by the thread itself.
    std::thread thread;
    // Set true by start_meeting_playback before the thread exists, and set false by the thread as
    // one of its last steps. Other threads therefore see "running" from the start through the end
    // of cleanup.
    std::atomic<bool> running { false };
};

// Allocated once and never freed.
PlaybackThread& playback_thread()
{
    // Never destroyed: a thread still running at exit must not meet a destroyed std::thread.
    static auto* t = new PlaybackThread;
    return *t;
}

// ---- reading the fields of a body ----

int32_t field_at(std::span<const uint8_t> body, size_t index)
{
    // Reads the 4-byte field at position index in host byte order. The caller must already have
    // checked that body.size() is at least (index + 1) * 4.
    int32_t v = 0;
    // memcpy instead of a cast, because the body's bytes may not be aligned for int32_t.
    std::memcpy(&v, body.data() + index * 4, 4);
    return v;
}

// A NUL-padded name field, up to its first NUL.
std::string name_field(const uint8_t* bytes, size_t size)
{
    // strnlen stops at size, so a field with no NUL gives all size bytes.
    const char* text = reinterpret_cast<const char*>(bytes);
    return std::string(text, strnlen(text, size));
}

// go_on moves to the next record; end makes play_file stop the playback loop.
enum class Outcome { go_on, end };

// For a malformed or unplayable record: logs the reason and keeps playing.
Outcome skipped(const record_head& head, const char* why)
{
    dbg_log("g_meeting_record_play_thread: record type %u of %u bytes skipped: %s.\n", head.type, head.length, why);
    return Outcome::go_on;
}

// For a length that rules out the rest of the file: logs it and ends playback.
Outcome refused(const record_head& head, int length)
{
    dbg_log("g_meeting_record_play_thread: record type %u holds a length of %d: playback ends.\n", head.type, length);
    return Outcome::end;
}

// The sub-head of size fixed_len is there and the data length it gives fits behind it.
bool data_fits(std::span<const uint8_t> body, size_t fixed_len, int64_t data_len)
{
    // Example: body 100 bytes and fixed 24. A data_len of 76 fits and 77 does not. The size check
    // comes first, so body.size() - fixed cannot underflow, and a negative length is rejected
    // before the unsigned cast.
    return body.size() >= fixed_len && data_len >= 0 && static_cast<uint64_t>(data_len) <= body.size() - fixed_len;
}

// ---- what one playback writes to disk ----

std::atomic<long long> g_disk_limit { playback_disk_limit };

// Used by the playback thread alone; a new playback starts it afresh.
struct DiskBudget {
    // Bytes this playback may still write; playback_start_disk_budget sets it from g_disk_limit.
    long long left = playback_disk_limit;
    // Once true, stays true until the next playback, so every later write is refused even if it
    // would fit.
    bool spent = false;
};
// Reset by playback_start_disk_budget at the top of play_file.
DiskBudget& disk_budget()
{
    static DiskBudget budget;
    return budget;
}

// From then on nothing more is written; said once.
void spend_disk_budget()
{
    // The log runs only on the first call, so it appears once per playback.
    DiskBudget& b = disk_budget();
    if (!b.spent)
        dbg_log("g_meeting_record_play_thread: the playback has written the %lld bytes of disk it may; "
                "later pictures and documents are not written.\n",
                g_disk_limit.load());
    b.spent = true;
}

// Takes bytes from what the playback may still write; false when they do not fit.
bool take_disk(long long bytes)
{
    // Example: 1000 left. Taking 400 leaves 600. A following request for 700 fails and marks the
    // budget spent, so a later request for 100 fails too.
    DiskBudget& b = disk_budget();
    if (!b.spent && bytes <= b.left) {
        b.left -= bytes;
        return true;
    }
    spend_disk_budget();
    return false;
}

// Unpacks a packed file the playback wrote, within both the file's own limit
// and what the playback may still write; its size is taken from the budget.
bool unpack_within_budget(const std::string& z_path, const std::string& out_path, long long file_limit)
{
    // The unpack is bounded by whichever is smaller, so one file cannot use more than the rest of
    // the budget.
    const long long limit = std::min(file_limit, disk_budget().left);
    // Any nonzero result counts as failure.
    if (z_uncompress_file(z_path, out_path, limit) != 0) {
        // Cut short by what is left rather than by its own limit: the budget is spent.
        if (limit < file_limit)
            spend_disk_budget();
        return false;
    }
    // The unpacked size is read back from disk and charged. If it cannot be read, the whole limit
    // is charged instead.
    std::error_code error;
    const auto size = std::filesystem::file_size(out_path, error);
    return take_disk(error ? limit : static_cast<long long>(size));
}

// Writes len bytes to path, replacing any earlier file with that name.
bool write_whole_file(const std::string& path, const uint8_t* data, size_t len)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // fclose is checked as well as fwrite, because buffered bytes can fail to reach the disk when
    // the file is closed.
    bool ok = std::fwrite(data, 1, len, f) == len;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// Does nothing when the board is already current, so repeated actions on one board do not reselect
// it.
void make_board_current(int board)
{
    if (board == g_current_board.load())
        return;
    // The hook is optional. It saves the view position of the board being left before the switch.
    if (board_window_hooks().keep_view_position)
        board_window_hooks().keep_view_position(g_current_board.load());
    select_board(board);
    board_invalidate_windows(board);
}

// ---- talk ----

struct PlayerChoice {
    // Per meeting player, the talker it last played, or talker_nobody.
    std::array<int, meeting_player_count> talker {};
    // Play tick at which the player last had a block posted; post_talk compares it with the
    // interval.
    std::array<uint32_t, meeting_player_count> last_tick {};
    // False until the first block, so a fresh player counts as old enough whatever its tick.
    std::array<bool, meeting_player_count> posted {};
    // std::array value-initialises to 0, so talker is filled explicitly.
    PlayerChoice() { talker.fill(talker_nobody); }
};

// Which talker each meeting player plays, for the one playback thread.
PlayerChoice& player_choice()
{
    // Reset to a new PlayerChoice at the start of each play_file.
    static PlayerChoice choice;
    return choice;
}

// The player for a block of talker: the one playing that talker once the
// interval since its last block has passed; else the first whose last block
// is older than the interval, which then plays this talker. Its semaphore is
// taken before the block is written, so no player holds more than three.
Outcome post_talk(PlayerChoice& choice, const record_head& head, int talker, std::vector<uint8_t> samples,
                  uint32_t interval_ms)
{
    // An empty decode is skipped rather than sent to a player.
    if (samples.empty())
        return skipped(head, "no sound in the block");
    // With no player at all, the search loop below would never find one and would wait until stop
    // or pause.
    bool any_player = false;
    for (auto& p : g_meeting_play_sounds)
        any_player = any_player || p.load() != nullptr;
    if (!any_player)
        return skipped(head, "no meeting player");
    // The "no free player" log is written at most once per block, however often the loop retries.
    bool told = false;
    for (;;) {
        if (!hold_while_paused())
            return Outcome::end;
        uint32_t now = playback_play_tick();
        // Never-posted players always qualify. strictly uses > when a player is taken from another
        // talker and >= for the player's own talker. Example: interval 40 and age 40 qualify for
        // the same talker, but not for a player taken over from another talker.
        auto old_enough = [&](size_t i, bool strictly) {
            uint32_t age = now - choice.last_tick[i];
            return !choice.posted[i] || (strictly ? age > interval_ms : age >= interval_ms);
        };
        int chosen = -1;
        bool plays_talker = false;
        // Only the first player already playing this talker counts. If it is not old enough,
        // chosen stays -1 and the loop waits rather than spreading one talker over two players.
        for (size_t i = 0; i < meeting_player_count; ++i) {
            if (g_meeting_play_sounds[i].load() && choice.talker[i] == talker) {
                plays_talker = true;
                if (old_enough(i, false))
                    chosen = static_cast<int>(i);
                break;
            }
        }
        // A talker no player is playing takes the first player whose last block is strictly older
        // than the interval.
        if (!plays_talker) {
            for (size_t i = 0; i < meeting_player_count && chosen < 0; ++i)
                if (g_meeting_play_sounds[i].load() && old_enough(i, true))
                    chosen = static_cast<int>(i);
            if (chosen < 0 && !told) {
                dbg_log("found_2==0 in g_meeting_record_play_thread!\n");
                told = true;
            }
        }
        // Neither search found a player; the wait ends early on stop or pause so the loop head can
        // handle them.
        if (chosen < 0) {
            wait_for_any_semaphore(nullptr, 0, playback_player_wait_ms, [] { return stopped() || g_play_paused.load() == 1; });
            continue;
        }
        CMeetingPlaySound* player = g_meeting_play_sounds[static_cast<size_t>(chosen)].load();
        VoiceSemaphore* ready = &player->m_semaphore;
        // Waits for the chosen player's semaphore, so the block is written only when the player
        // has room.
        int got = wait_for_any_semaphore(&ready, 1, playback_player_wait_ms,
                                         [] { return stopped() || g_play_paused.load() == 1; });
        // Nonzero means timeout, stop or pause. The whole choice is made again, since another
        // player may be free by then.
        if (got != 0)
            continue;
        // The choice is recorded only after the semaphore is taken, and last_tick uses the play
        // tick after the wait.
        size_t i = static_cast<size_t>(chosen);
        choice.talker[i] = talker;
        choice.last_tick[i] = playback_play_tick();
        choice.posted[i] = true;
        auto block = std::make_unique<platform::WaveHeader>();
        block->data = std::move(samples);
        // Posting fails when the player's thread has ended. The semaphore is then released, since
        // no one will consume the block.
        if (!player->post_thread_message(WM_MY_PLAY_WRITE, 0, 0, std::move(block))) {
            ready->release();
            dbg_log("meeting player %d has ended in g_meeting_record_play_thread.\n", chosen);
        }
        // go_on even when posting failed: playback goes on without that block.
        return Outcome::go_on;
    }
}

Outcome play_talk(PlayerChoice& choice, const record_head& head, std::span<const uint8_t> body)
{
    // Sub-head sizes: 16 bytes for LPC-10, 12 for compressed talk, 24 for the rest. In each, field
    // 0 is the data length and the data follows the sub-head.
    size_t fixed = head.type == record_type_lpc10_talk ? 16 : head.type == record_type_compressed_talk ? 12 : 24;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    int32_t data_len = field_at(body, 0);
    // A length outside 0..playback_talk_limit ends playback rather than skipping the record.
    if (data_len < 0 || data_len > playback_talk_limit)
        return refused(head, data_len);
    if (!data_fits(body, fixed, data_len))
        return skipped(head, "data longer than the body");
    const uint8_t* data = body.data() + fixed;
    std::vector<uint8_t> samples;
    int talker = 0;
    uint32_t interval_ms = 0;
    int n = -1;
    switch (head.type) {
    case record_type_lpc10_talk:
        // LPC-10 layout: field 1 goes to the decoder, field 2 is the talker.
        talker = field_at(body, 2);
        n = talk_lpc10_to_samples(data, data_len, field_at(body, 1), samples);
        // A separate player per LPC-10 block would need a fifth device: the
        // block keeps its player busy for its own length instead.
        interval_ms = static_cast<uint32_t>(std::max(n, 0) / 8);
        break;
    case record_type_compressed_talk:
        // Compressed and transform talk keep the talker in field 1 and use a fixed interval.
        // Transform talk also passes field 3 to its decoder.
        talker = field_at(body, 1);
        n = talk_z_to_samples(data, static_cast<size_t>(data_len), samples);
        interval_ms = playback_compressed_talk_interval_ms;
        break;
    default:
        talker = field_at(body, 1);
        n = talk_dct_z_to_samples(data, static_cast<size_t>(data_len), field_at(body, 3), samples);
        interval_ms = playback_transform_talk_interval_ms;
        break;
    }
    if (n < 0)
        return skipped(head, "the sound does not decode");
    return post_talk(choice, head, talker, std::move(samples), interval_ms);
}

// ---- pictures, whiteboard, chat ----

Outcome play_picture(const record_head& head, std::span<const uint8_t> body)
{
    // Four bytes of data length, then an 80-byte NUL-padded name, then the packed picture.
    constexpr size_t fixed = 84;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    int32_t data_len = field_at(body, 0);
    if (data_len < 0 || data_len > playback_picture_limit)
        return refused(head, data_len);
    if (!data_fits(body, fixed, data_len))
        return skipped(head, "data longer than the body");
    // The name is cut to the name limit and then joined to the picture folder, so it must pass
    // is_plain_file_name first.
    std::string name = cut_copy(name_field(body.data() + 4, 80), playback_picture_name_limit);
    if (!is_plain_file_name(name))
        return skipped(head, "the picture's name is no plain file name");
    std::string folder = playback_picture_folder();
    if (folder.empty())
        return skipped(head, "no play_back folder");
    std::string z_path = folder + name;
    // The packed file is charged before it is written. When the budget refuses it, the record is
    // dropped with only the single budget log.
    if (!take_disk(data_len))
        return Outcome::go_on;
    if (!write_whole_file(z_path, body.data() + fixed, static_cast<size_t>(data_len)))
        return skipped(head, "the picture file cannot be written");
    PlaybackPictures& pictures = playback_pictures();
    int slot = pictures.find(name);
    int unpacked = -1;
    if (slot >= 0) {
        // When the picture is already listed, its slot lock is held while the .jpg is rewritten. A
        // failed wait is logged and the unpack still goes ahead.
        platform::TimedLockWait lock(pictures.picture_lock(slot), playback_picture_wait_ms);
        if (!lock)
            dbg_log("wait failed in g_meeting_record_play_thread for picture slot %d.\n", slot);
        unpacked = unpack_within_budget(z_path, z_path + ".jpg", board_bmp_picture_limit) ? 0 : -1;
    } else {
        unpacked = unpack_within_budget(z_path, z_path + ".jpg", board_bmp_picture_limit) ? 0 : -1;
    }
    // Out of budget: the packed file is removed and the record passes without a "skipped" log.
    if (unpacked != 0 && disk_budget().spent) {
        std::remove(z_path.c_str());
        return Outcome::go_on;
    }
    if (unpacked != 0)
        return skipped(head, "the picture does not unpack");
    // An unpacked picture beyond picture_file_beyond_bound is deleted, so it is never listed.
    if (picture_file_beyond_bound(z_path + ".jpg")) {
        std::remove((z_path + ".jpg").c_str());
        return skipped(head, "the picture is larger than a picture may be");
    }
    // A negative result means the picture was not added. The file stays on disk but is not shown.
    if (pictures.add(name) < 0)
        dbg_log("g_meeting_record_play_thread: %d pictures shown, %s is not.\n", playback_picture_count, name.c_str());
    post_window_message(WindowSlot::playback_view, WM_MY_MSG_REPAINT);
    return Outcome::go_on;
}

Outcome play_chat(const record_head& head, std::span<const uint8_t> body)
{
    // Field 0 is the chat length in bytes; the text follows it and need not end in a NUL.
    if (body.size() < 4)
        return skipped(head, "shorter than its sub-head");
    int32_t len = field_at(body, 0);
    if (len < 0 || len > playback_chat_limit)
        return skipped(head, "chat longer than a chat message");
    if (!data_fits(body, 4, len))
        return skipped(head, "data longer than the body");
    receive_chat_text(reinterpret_cast<const char*>(body.data() + 4), static_cast<size_t>(len), 0);
    return Outcome::go_on;
}

Outcome play_action(const record_head& head, std::span<const uint8_t> body)
{
    // Two 4-byte fields, a text length then a board, followed by one board_action.
    constexpr size_t fixed = 8 + sizeof(board_action);
    if (body.size() < fixed)
        return skipped(head, "shorter than an action");
    int board = field_at(body, 1);
    if (!board_index_valid(board))
        return skipped(head, "board out of range");
    if (head.type == record_type_general_action) {
        // A general action passes the board_action bytes alone; anything after them is not used.
        board_add_general_from_server(reinterpret_cast<const char*>(body.data() + 8), board, sizeof(board_action));
    } else {
        // Text actions need 1..playback_text_limit bytes of text right after the board_action, and
        // the receiver gets both as one block.
        int32_t text_len = field_at(body, 0);
        if (text_len < 1 || text_len > playback_text_limit)
            return skipped(head, "text length out of range 1-3999");
        if (!data_fits(body, fixed, text_len))
            return skipped(head, "text longer than the body");
        board_add_text_from_server(reinterpret_cast<const char*>(body.data() + 8), board,
                                   static_cast<int>(sizeof(board_action)) + text_len);
    }
    // Runs after the action is stored, so the board that changed becomes the one on screen.
    make_board_current(board);
    return Outcome::go_on;
}

// Board must be valid and slot must lie in 0..board_bmp_count-1.
bool slot_in_range(int board, int slot) { return board_index_valid(board) && slot >= 0 && slot < board_bmp_count; }

Outcome play_board_bitmap(const record_head& head, std::span<const uint8_t> body)
{
    // Sub-head: board, slot, and packed size, followed by that many bytes.
    if (body.size() < 12)
        return skipped(head, "shorter than its sub-head");
    int board = field_at(body, 0);
    int slot = field_at(body, 1);
    int32_t size = field_at(body, 2);
    // Checked before anything is made: a slot outside the page is no folder of it.
    if (!slot_in_range(board, slot)) {
        // An out-of-range slot is logged with the valid maxima and passed over without a "skipped"
        // log.
        dbg_log("record board_num:%d index:%d out of range:%d, %d\n", board, slot, board_count - 1, board_bmp_count - 1);
        return Outcome::go_on;
    }
    if (!data_fits(body, 12, size))
        return skipped(head, "data longer than the body");
    std::string z_path;
    std::string bmp_path;
    if (!board_bmp_paths(board, slot, z_path, bmp_path))
        return skipped(head, "no folder for the slot");
    // Written under a .part name and handed whole to board_bmp_take_file. A failed write removes
    // the partial file.
    std::string part = z_path + ".part";
    if (!write_whole_file(part, body.data() + 12, static_cast<size_t>(size))) {
        std::remove(part.c_str());
        return skipped(head, "the slot's file cannot be written");
    }
    // Nonzero from board_bmp_take_file is reported as a picture that does not unpack.
    if (board_bmp_take_file(board, slot, part) != 0)
        return skipped(head, "the picture does not unpack");
    board_invalidate_windows(board);
    return Outcome::go_on;
}

// 8-10 go through the receivers of 308-310 with the bodies those carry.
Outcome play_bitmap_change(const record_head& head, std::span<const uint8_t> body)
{
    // Field sizes: position needs 16 bytes (board, slot, x, y), z-order 12 (board, slot, order),
    // delete 8 (board, slot).
    size_t need = head.type == record_type_board_bmp_pos ? 16 : head.type == record_type_board_bmp_z_order ? 12 : 8;
    if (body.size() < need)
        return skipped(head, "shorter than its fields");
    int board = field_at(body, 0);
    int slot = field_at(body, 1);
    if (!slot_in_range(board, slot))
        return skipped(head, "board or slot out of range");
    if (head.type == record_type_board_bmp_pos) {
        // Rebuilds the live message text. Example: slot 3, x 120, y 45 gives "   3: 120:  45", 14
        // characters.
        std::string text = format_text("%4d:%4d:%4d", slot, field_at(body, 2), field_at(body, 3));
        bmp_set_pos_from_server(text.c_str(), board, static_cast<int>(text.size()));
    } else if (head.type == record_type_board_bmp_z_order) {
        // Example: slot 3 and order 7 give "   3:       7", 13 characters.
        std::string text = format_text("%4d:%8d", slot, field_at(body, 2));
        bmp_set_z_order_from_server(text.c_str(), board, static_cast<int>(text.size()));
    } else {
        std::string text = format_text("%4d", slot);
        bmp_delete_from_server(text.c_str(), board, static_cast<int>(text.size()));
    }
    return Outcome::go_on;
}

Outcome play_board_font(const record_head& head, std::span<const uint8_t> body)
{
    // The whole body starts with one font of board_logfont_size bytes; any bytes after it are
    // ignored.
    if (body.size() < board_logfont_size)
        return skipped(head, "shorter than a font");
    board_font_upload_from_server(reinterpret_cast<const char*>(body.data()), 0, static_cast<int>(board_logfont_size));
    return Outcome::go_on;
}

Outcome play_board_op(const record_head& head, std::span<const uint8_t> body)
{
    if (body.size() < 8)
        return skipped(head, "shorter than its fields");
    int board = field_at(body, 1);
    if (!board_index_valid(board))
        return skipped(head, "board out of range");
    // Field 0 picks the operation: 1 clears, 2 undoes, 3 redoes; field 1 is the board.
    switch (field_at(body, 0)) {
    case 1: board_clear_from_server(board); break;
    case 2: board_undo_from_server(board); break;
    case 3: board_redo_from_server(board); break;
    default: return skipped(head, "unknown operation");
    }
    return Outcome::go_on;
}

// ---- video, documents, interface, browser ----

Outcome play_video(const record_head& head, std::span<const uint8_t> body)
{
    // Sub-head of ten fields. Field 0 is the frame length, field 1 the sender, and fields 2 and 3
    // go to video_frame_receive unchanged.
    constexpr size_t fixed = 40;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    int32_t frame_len = field_at(body, 0);
    // A frame length outside 0..playback_video_limit ends playback.
    if (frame_len < 0 || frame_len > playback_video_limit)
        return refused(head, frame_len);
    if (!data_fits(body, fixed, frame_len))
        return skipped(head, "frame longer than the body");
    int sender = field_at(body, 1);
    // Frames from a sender that make_sure_customer_id_exist rejects are dropped without a log.
    if (make_sure_customer_id_exist(sender) != 0)
        return Outcome::go_on;
    video_frame_receive(sender, field_at(body, 2), field_at(body, 3),
                        std::span<const uint8_t>(body.data() + fixed, static_cast<size_t>(frame_len)));
    return Outcome::go_on;
}

Outcome play_document(const record_head& head, std::span<const uint8_t> body)
{
    // A 128-byte NUL-padded name, then a 4-byte unsigned packed size, then the packed document.
    constexpr size_t fixed = 132;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    std::string name = cut_copy(name_field(body.data(), 128), 127);
    uint32_t size = 0;
    // Read as unsigned, so no negative check is needed before data_fits.
    std::memcpy(&size, body.data() + 128, 4);
    if (!data_fits(body, fixed, size))
        return skipped(head, "document longer than the body");
    // The packed bytes are charged before the file is created.
    if (!take_disk(size))
        return Outcome::go_on;
    std::string z_path;
    // Opens the file and reports its path through z_path. A null file is reported as a bad name.
    std::FILE* f = create_share_file_path(name, z_path);
    if (!f)
        return skipped(head, "the document's name is no plain file name");
    bool ok = std::fwrite(body.data() + fixed, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    // The unpacked file's path is the packed path without its last two characters.
    std::string path = z_path.substr(0, z_path.size() - 2);
    // A failed write and a failed unpack take the same path. When the budget ran out, the packed
    // file is deleted quietly.
    if (!ok || !unpack_within_budget(z_path, path, playback_document_limit)) {
        if (disk_budget().spent) {
            std::remove(z_path.c_str());
            return Outcome::go_on;
        }
        return skipped(head, "the document does not unpack");
    }
    if (playback_office_hooks().document_arrived)
        playback_office_hooks().document_arrived(head.type, name);
    // Any type other than Word or Excel gets the PowerPoint message; play_record sends only the
    // three document types here.
    uint32_t msg = head.type == record_type_word_doc    ? WM_MY_MSG_WORD_OPEN
                 : head.type == record_type_excel_doc ? WM_MY_MSG_EXCEL_OPEN
                                                        : WM_MY_MSG_PPT_OPEN;
    post_window_message(WindowSlot::files_page, msg);
    return Outcome::go_on;
}

Outcome play_office_event(const record_head& head, std::span<const uint8_t> body)
{
    // Requires six fields, though at most fields 0 to 3 are read.
    if (body.size() < 24)
        return skipped(head, "shorter than its fields");
    int event = field_at(body, 0);
    // Sign-extends a field to pointer width, so -1 becomes all bits set in wparam.
    auto v = [&](size_t i) { return static_cast<uintptr_t>(static_cast<intptr_t>(field_at(body, i))); };
    uint32_t msg = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    // Event 1 of Word moves to a position (field 1) and event 2 closes. Excel 1 selects a sheet
    // and reports the cell in fields 2 and 3, Excel 2 shows a chart, and Excel 3 closes.
    // PowerPoint 1 shows slide fields 1 and 2, and PowerPoint 2 closes.
    if (head.type == record_type_word_event && event == 1) {
        msg = WM_MY_MSG_WORD_POSITION;
        wparam = v(1);
    } else if (head.type == record_type_word_event && event == 2) {
        msg = WM_MY_MSG_WORD_CLOSE;
    } else if (head.type == record_type_excel_event && event == 1) {
        if (playback_office_hooks().excel_cell)
            playback_office_hooks().excel_cell(field_at(body, 2), field_at(body, 3));
        msg = WM_MY_MSG_EXCEL_SHEET;
        wparam = v(1);
    } else if (head.type == record_type_excel_event && event == 2) {
        msg = WM_MY_MSG_EXCEL_CHART;
        wparam = v(1);
    } else if (head.type == record_type_excel_event && event == 3) {
        msg = WM_MY_MSG_EXCEL_CLOSE;
    } else if (head.type == record_type_ppt_event && event == 1) {
        msg = WM_MY_MSG_PPT_SHOW;
        wparam = v(1);
        lparam = field_at(body, 2);
    } else if (head.type == record_type_ppt_event && event == 2) {
        msg = WM_MY_MSG_PPT_CLOSE;
    } else {
        return skipped(head, "unknown event");
    }
    post_window_message(WindowSlot::files_page, msg, wparam, lparam);
    return Outcome::go_on;
}

Outcome play_ui_event(const record_head& head, std::span<const uint8_t> body)
{
    if (body.size() < 8)
        return skipped(head, "shorter than its fields");
    int value = field_at(body, 1);
    switch (field_at(body, 0)) {
    // Only repaints all boards; the recorded value is not used.
    case record_ui_board_select: board_invalidate_windows(-1); break;
    case record_ui_zoom_on:
    case record_ui_zoom_off:
        // The zoom value from field 1 goes as wparam, and every board is invalidated afterwards.
        send_window_message(WindowSlot::main_frame,
                            field_at(body, 0) == record_ui_zoom_on ? WM_MY_MSG_BOARD_ZOOM_ON : WM_MY_MSG_BOARD_ZOOM_OFF,
                            static_cast<uintptr_t>(static_cast<intptr_t>(value)), 0);
        board_invalidate_windows(-1);
        break;
    case record_ui_full_screen_on: post_window_message(WindowSlot::main_frame, WM_MY_MSG_FULL_SCREEN); break;
    case record_ui_full_screen_off: post_window_message(WindowSlot::main_frame, WM_MY_MSG_EXIT_FULL_SCREEN); break;
    case record_ui_left_tab:
        post_window_message(WindowSlot::left_tab, WM_MY_MSG_BOARD_NOTICE, static_cast<uintptr_t>(static_cast<intptr_t>(value)));
        break;
    default: break;  // the page announced and the upper view shown change nothing here
    }
    return Outcome::go_on;
}

Outcome play_browser(const record_head& head, std::span<const uint8_t> body)
{
    // Six fields: field 0 picks the browser kind, field 5 gives the text length, and the text
    // follows.
    constexpr size_t fixed = 24;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    int32_t len = field_at(body, 5);
    // A length outside 0..record_id_text_limit ends playback rather than skipping.
    if (len < 0 || len > record_id_text_limit) {
        dbg_log("IE_SET_URL len:%d out of range 0-4095\n", len);
        return Outcome::end;
    }
    if (!data_fits(body, fixed, len))
        return skipped(head, "text longer than the body");
    // Kept terminated for the receivers that read it as text.
    std::string text(reinterpret_cast<const char*>(body.data() + fixed), static_cast<size_t>(len));
    switch (field_at(body, 0)) {
    case record_id_shared_browser_url: do_auto_ie_open_url_from_server(text.c_str(), len, 0); break;
    case record_id_shared_browser_frame_url: do_auto_ie_open_frame_url_from_server(text.c_str(), len, 0); break;
    case record_id_own_browser_url: share_my_ie_open_url_from_server(text.c_str(), len, 0); break;
    case record_id_own_browser_frame_url: share_my_ie_open_frame_url_from_server(text.c_str(), len, 0); break;
    default: return skipped(head, "browser kind out of range 1-4");
    }
    return Outcome::go_on;
}

// ---- the shared screen ----

Outcome play_tile(const record_head& head, std::span<const uint8_t> body)
{
    constexpr size_t fixed = 24;
    if (body.size() < fixed)
        return skipped(head, "shorter than its sub-head");
    // The app tile type fills the application grid; the other tile type fills the desktop grid.
    ShareGrid grid = head.type == record_type_share_app_tile ? ShareGrid::app : ShareGrid::desk;
    // Fields 1 and 2 hold row and column, and field 5 the packed size.
    int row = field_at(body, 1);
    int column = field_at(body, 2);
    int32_t size = field_at(body, 5);
    // Checked before a lock is looked up by them.
    if (row < 0 || row >= grid_size(grid) || column < 0 || column >= grid_size(grid))
        return skipped(head, "tile outside the grid");
    // The tile files of a share of this client's own are what it sends.
    if (this_instance_shares())
        return skipped(head, "this client shares its own screen");
    if (!data_fits(body, fixed, size))
        return skipped(head, "data longer than the body");
    // The packed tile is written outside the lock; only the unpack into the picture path is done
    // under it.
    std::string z_path = tile_z_path(grid, row, column);
    if (!write_whole_file(z_path, body.data() + fixed, static_cast<size_t>(size)))
        return skipped(head, "the tile's file cannot be written");
    int unpacked = -1;
    {
        // A failed wait is reported (a message box for app tiles, a log for desktop tiles), and
        // the unpack still runs.
        platform::TimedLockWait lock(tile_lock_of(grid, row, column), tile_lock_wait_ms);
        if (!lock) {
            if (grid == ShareGrid::app)
                message_box_printf("wait failed in do_share_app_one_file_end_from_server.");
            else
                dbg_log("!!!wait g_mutex_desks[%d][%d] failed in g_meeting_record_play_thread.\n", row, column);
        }
        // No bigger than the live tile could be, for the geometry the recording announced.
        unpacked = z_uncompress_file(z_path, tile_picture_path(grid, row, column), tile_unpack_limit(grid));
    }
    if (unpacked != 0)
        return skipped(head, "the tile does not unpack");
    // As the live receivers do: a desktop tile shows the desktop grid.
    if (grid == ShareGrid::desk)
        g_desktop_mode = 1;
    // Marks the tile as new for the share view, which is told to repaint just after.
    tile_of(grid, row, column).fresh = 1;
    post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
    if (grid == ShareGrid::desk)
        post_window_message(WindowSlot::full_screen, WM_MY_MSG_REPAINT);
    // Passes the tile to the share recording, as a live tile would be.
    if (grid == ShareGrid::app)
        record_share_app_action(z_path.c_str(), row, column);
    else
        record_share_desk_action(z_path.c_str(), row, column);
    return Outcome::go_on;
}

Outcome play_share_geometry(const record_head& head, std::span<const uint8_t> body)
{
    // Both geometry records are ignored while this client shares its own screen.
    if (this_instance_shares())
        return skipped(head, "this client shares its own screen");
    if (head.type == record_type_share_window_rect) {
        if (body.size() < 16)
            return skipped(head, "shorter than its fields");
        // Window rect: left, top, width, height. It also switches the viewer out of desktop mode.
        int left = field_at(body, 0), top = field_at(body, 1), width = field_at(body, 2), height = field_at(body, 3);
        g_desktop_mode = 0;
        // The view repaints only when store_view_share_rect returns true.
        if (store_view_share_rect(left, top, width, height))
            post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
        record_share_window_rect(left, top, width, height);
        return Outcome::go_on;
    }
    if (body.size() < 8)
        return skipped(head, "shorter than its fields");
    // Desktop size: width and height. The annotation board is selected whatever
    // store_view_desk_size returns.
    int width = field_at(body, 0), height = field_at(body, 1);
    if (store_view_desk_size(width, height))
        post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
    select_board(board_annotation);
    record_share_desktop_size(width, height);
    return Outcome::go_on;
}

// One entry point per record for both play_file and playback_handle_record. Unknown types pass
// without a log.
Outcome play_record(PlayerChoice& choice, const record_head& head, std::span<const uint8_t> body)
{
    switch (head.type) {
    case record_type_lpc10_talk:
    case record_type_compressed_talk:
    case record_type_transform_talk: return play_talk(choice, head, body);
    case record_type_picture: return play_picture(head, body);
    case record_type_chat: return play_chat(head, body);
    case record_type_general_action:
    case record_type_text: return play_action(head, body);
    case record_type_board_bmp: return play_board_bitmap(head, body);
    case record_type_board_bmp_pos:
    case record_type_board_bmp_z_order:
    case record_type_board_bmp_delete: return play_bitmap_change(head, body);
    case record_type_video: return play_video(head, body);
    case record_type_word_doc:
    case record_type_excel_doc:
    case record_type_ppt_doc: return play_document(head, body);
    case record_type_word_event:
    case record_type_excel_event:
    case record_type_ppt_event: return play_office_event(head, body);
    case record_type_board_op: return play_board_op(head, body);
    case record_type_board_font: return play_board_font(head, body);
    case record_type_ui_event: return play_ui_event(head, body);
    case record_type_id_action: return play_browser(head, body);
    case record_type_share_app_tile:
    case record_type_share_desk_tile: return play_tile(head, body);
    case record_type_share_window_rect:
    case record_type_share_desktop_size: return play_share_geometry(head, body);
    default: return Outcome::go_on;  // a record of a kind this program does not play
    }
}

// Talk records are not paced by PlaybackPace; the players' semaphores and intervals pace them
// instead.
bool is_talk(uint32_t type)
{
    return type == record_type_lpc10_talk || type == record_type_compressed_talk || type == record_type_transform_talk;
}

// Order matters: the budget and picture list are reset before the head is read, so even a file
// with a bad head starts from a clean state. The players are created and the choice is reset only
// when the head is good.
void play_file(std::FILE* file)
{
    playback_start_disk_budget();
    playback_pictures().clear();
    post_window_message(WindowSlot::playback_view, WM_MY_MSG_REPAINT);
    RecordReader reader(file);
    if (!reader.read_file_head())
        return;
    create_sound_play_threads();
    PlayerChoice& choice = player_choice();
    choice = PlayerChoice {};
    PlaybackPace pace;
    record_head head {};
    std::span<const uint8_t> body;
    // Stops on stop, end of file, or a refused record.
    while (!stopped() && reader.next(head, body) == RecordRead::record) {
        if (!is_talk(head.type)) {
            // Pace is measured on the play clock, so paused time does not count as elapsed.
            uint32_t wait = pace.sleep_ms(head.time, playback_play_tick());
            if (wait > 0) {
                uint32_t start = playback_play_tick();
                // The observer hears of a wait before it starts, with its length, start tick and
                // the record's time.
                observe({ PlaybackStep::wait, head.type, wait, start, head.time });
                if (!sleep_play_ms(start, wait))
                    break;
            }
        }
        observe({ PlaybackStep::record, head.type, 0, playback_play_tick(), head.time });
        if (play_record(choice, head, body) == Outcome::end)
            break;
        // Honours a pause after every record too, talk included, since talk records are never
        // slept for.
        if (!hold_while_paused())
            break;
        // Runs after the record is played, so the next record's wait is measured from this
        // record's time.
        pace.handled(head, playback_play_tick());
    }
}

} // namespace

// Plays one record outside the thread with the same player choice, returning -1 where playback
// would end and 0 otherwise.
int playback_handle_record(const record_head& head, std::span<const uint8_t> body)
{
    return play_record(player_choice(), head, body) == Outcome::end ? -1 : 0;
}

// ---- reading ----

bool record_file_head_valid(const void* head, size_t len)
{
    // Needs at least a whole file head whose start matches record_magic.
    return len >= record_file_head_len && std::memcmp(head, record_magic, sizeof record_magic) == 0;
}

bool RecordReader::read_file_head()
{
    // A file shorter than the head leaves fill false, and the log gives the bytes actually read.
    bool whole = fill(record_file_head_len);
    if (!whole || !record_file_head_valid(buffer_.data() + pos_, end_ - pos_)) {
        dbg_log("the file has no meeting record head (%d bytes read): nothing played.\n",
                static_cast<int>(std::min(end_ - pos_, record_file_head_len)));
        return false;
    }
    // Consumed only when valid; next() starts right after it.
    pos_ += record_file_head_len;
    return true;
}

// Makes sure n unread bytes sit at pos_. Returns false when the file ends first, keeping whatever
// was read.
bool RecordReader::fill(size_t n)
{
    if (end_ - pos_ >= n)
        return true;
    // What is left moves to the front; the buffer grows only for a record longer than it.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        offset_ += static_cast<long long>(pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    // The buffer is at least record_read_piece bytes, so short records share one read.
    if (buffer_.size() < std::max(n, record_read_piece))
        buffer_.resize(std::max(n, record_read_piece));
    // fread may return fewer bytes than asked, so reading repeats until n bytes are there or the
    // file ends.
    while (end_ < n) {
        size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        if (got == 0)
            return false;
        end_ += got;
    }
    return true;
}

bool RecordReader::find_separator()
{
    if (!fill(record_separator_len))
        return false;
    // The usual case: a separator right at pos_ is consumed.
    if (std::memcmp(buffer_.data() + pos_, record_separator, record_separator_len) == 0) {
        pos_ += record_separator_len;
        return true;
    }
    // Counts each resync, whatever the number of bytes skipped.
    ++misplaced_;
    dbg_log("no record separator at %lld of the meeting record: looking for the next one.\n",
            offset_ + static_cast<long long>(pos_));
    // One byte on, so the search cannot match the spot that already failed.
    ++pos_;
    for (;;) {
        if (!fill(record_separator_len))
            return false;
        const uint8_t* from = buffer_.data() + pos_;
        // memmem searches only the unread bytes between pos_ and end_.
        const void* hit = memmem(from, end_ - pos_, record_separator, record_separator_len);
        if (hit) {
            pos_ = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buffer_.data()) + record_separator_len;
            return true;
        }
        // A separator may begin in the last bytes and end in the next read.
        pos_ = end_ - (record_separator_len - 1);
    }
}

RecordRead RecordReader::next(record_head& head, std::span<const uint8_t>& body)
{
    // Cleared first, so every non-record result leaves an empty body.
    body = {};
    if (!find_separator() || !fill(sizeof head))
        return RecordRead::end;
    std::memcpy(&head, buffer_.data() + pos_, sizeof head);
    pos_ += sizeof head;
    // Checked before fill, so a huge length never causes a resize.
    if (head.length > playback_body_limit) {
        dbg_log("record type %u of %u bytes is longer than %u: playback ends.\n", head.type, head.length,
                playback_body_limit);
        return RecordRead::refused;
    }
    // fill may resize the buffer to head.length, which can throw.
    try {
        if (!fill(head.length))
            return RecordRead::end;
    } catch (const std::bad_alloc&) {
        dbg_log("no memory for a record of %u bytes: playback ends.\n", head.length);
        return RecordRead::refused;
    }
    // Points into the reader's buffer and stays valid only until the next call, which may move or
    // grow it.
    body = std::span<const uint8_t>(buffer_.data() + pos_, head.length);
    pos_ += head.length;
    return RecordRead::record;
}

// Counts days, hours, minutes, seconds and milliseconds only. Example: day 1 23:59:59.900 to day 2
// 00:00:00.100 gives 200.
int64_t record_time_gap_ms(const record_system_time& from, const record_system_time& to)
{
    auto ms = [](const record_system_time& t) {
        return (((static_cast<int64_t>(t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    };
    return ms(to) - ms(from);
}

// Returns the play-clock milliseconds to sleep before this record. It is 0 for the first record,
// for one earlier than the last, and after an LPC-10 record.
uint32_t PlaybackPace::sleep_ms(const record_system_time& time, uint32_t now_ms)
{
    if (!started_)
        return 0;
    // Back in time: the record plays now and the clock starts again at it.
    if (record_time_gap_ms(last_time_, time) < 0)
        return 0;
    // Where the record falls relative to the origin record, in recorded time.
    const int64_t due_ms = record_time_gap_ms(origin_time_, time);
    // Cast to uint32_t before widening, so a wrapped tick still gives the right elapsed time.
    const int64_t elapsed_ms = static_cast<uint32_t>(now_ms - origin_ms_);
    if (after_lpc10_ || due_ms <= elapsed_ms)
        return 0;
    int64_t wait_ms = due_ms - elapsed_ms;
    // Example: if the cap were 1000 and the wait 3000, origin_ms_ moves back 2000. Every later due
    // time then comes 2000 ms sooner.
    if (wait_ms > playback_wait_cap_ms) {
        // The silence beyond the cap is left out of the rest of the meeting.
        origin_ms_ -= static_cast<uint32_t>(wait_ms - playback_wait_cap_ms);
        wait_ms = playback_wait_cap_ms;
    }
    // Waits of playback_no_sleep_ms or less are not slept at all.
    return wait_ms > playback_no_sleep_ms ? static_cast<uint32_t>(wait_ms) : 0;
}

void PlaybackPace::handled(const record_head& head, uint32_t now_ms)
{
    // The first record, or one earlier than the last, becomes the new origin at the current play
    // tick.
    if (!started_ || record_time_gap_ms(last_time_, head.time) < 0) {
        started_ = true;
        origin_time_ = head.time;
        origin_ms_ = now_ms;
    }
    last_time_ = head.time;
    // Only the record just handled counts: the next record skips its wait only if this one was
    // LPC-10.
    after_lpc10_ = head.type == record_type_lpc10_talk;
}

// ---- opening, starting, stopping ----

int playback_open_file(const std::string& path, std::FILE** out)
{
    *out = nullptr;
    // The path is cut to record_path_limit; an empty result is treated as a failed open.
    std::string cut = cut_copy(path, record_path_limit);
    std::FILE* f = cut.empty() ? nullptr : std::fopen(cut.c_str(), "rb");
    if (!f) {
        message_box_printf("Failed to open file to read");
        return -1;
    }
    std::array<uint8_t, record_file_head_len> head {};
    size_t got = std::fread(head.data(), 1, head.size(), f);
    // A short read is passed with its real length, so a file shorter than the head is refused.
    if (!record_file_head_valid(head.data(), got)) {
        std::fclose(f);
        message_box_printf("Not a meeting record file.");
        return -2;
    }
    // Rewound so RecordReader reads and checks the head again itself.
    std::rewind(f);
    *out = f;
    return 0;
}

// Takes ownership of file: on every failure it is closed here, and on success the thread closes
// it.
int start_meeting_playback(std::FILE* file)
{
    PlaybackThread& t = playback_thread();
    // Refuses a second playback while the thread still runs.
    if (t.running) {
        std::fclose(file);
        dbg_log("start_meeting_playback: the playback thread still runs.\n");
        return -1;
    }
    // Joins a thread that has already finished, so a new std::thread can be assigned.
    if (t.thread.joinable())
        t.thread.join();
    {
        std::lock_guard<std::mutex> hold(g_clock_lock);
        g_paused_total_ms = 0;
    }
    // The flags are set before the thread starts, so its first stopped() check sees playback on.
    g_play_paused = 0;
    g_play_file = file;
    g_play_on = 1;
    t.running = true;
    try {
        t.thread = std::thread([] { g_meeting_record_play_thread(); });
    } catch (const std::system_error&) {
        // Undoes the flags when the thread cannot be created.
        t.running = false;
        g_play_on = 0;
        g_play_file = nullptr;
        std::fclose(file);
        dbg_log("start_meeting_playback: the thread could not be started.\n");
        return -1;
    }
    return 0;
}

int g_meeting_record_play_thread()
{
    // Read once; cleanup closes this copy even though g_play_file is cleared.
    std::FILE* file = g_play_file.load();
    try {
        if (file)
            play_file(file);
    } catch (...) {
        dbg_log("exception in g_meeting_record_play_thread.\n");
    }
    // Each meeting player is told to stop, whether playback ended normally or by an exception.
    for (auto& p : g_meeting_play_sounds)
        if (CMeetingPlaySound* player = p.load())
            player->post_thread_message(WM_MY_PLAY_STOP);
    g_play_on = 0;
    g_play_paused = 0;
    g_play_file = nullptr;
    if (file)
        std::fclose(file);
    // Cleared after the flags and the file are done, so a caller seeing false can start a new
    // playback at once.
    playback_thread().running = false;
    // Wakes anyone still waiting on the semaphores, so they see playback off.
    wake_semaphore_waiters();
    return 0;
}

uint32_t playback_play_tick()
{
    std::lock_guard<std::mutex> hold(g_clock_lock);
    // While paused, the clock stays at g_pause_began. Example: paused total 500 and tick 10000
    // give 9500.
    uint32_t now = g_play_paused.load() == 1 ? g_pause_began : platform::tick_count();
    return now - g_paused_total_ms;
}

// Toggles: resumes when paused, otherwise records the pause start under the clock lock.
void playback_toggle_pause()
{
    if (g_play_paused.load() == 1) {
        playback_resume();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(g_clock_lock);
        g_pause_began = platform::tick_count();
        g_play_paused = 1;
    }
    wake_semaphore_waiters();
}

void playback_resume()
{
    {
        std::lock_guard<std::mutex> hold(g_clock_lock);
        if (g_play_paused.load() != 1)
            return;
        // The whole pause is added to the total, so the play clock goes on from where it froze.
        g_paused_total_ms += platform::tick_count() - g_pause_began;
        g_play_paused = 0;
    }
    wake_semaphore_waiters();
}

void playback_stop()
{
    {
        std::lock_guard<std::mutex> hold(g_clock_lock);
        // The pause is cleared too, so a waiter in hold_while_paused leaves its loop.
        g_play_on = 0;
        g_play_paused = 0;
    }
    wake_semaphore_waiters();
}

bool playback_thread_running() { return playback_thread().running.load(); }

// Polls until the thread ends, calling step on each round or sleeping 5 ms. On timeout it returns
// false without joining, and it joins after a normal end.
bool playback_wait_ended(int wait_ms, const std::function<void()>& step)
{
    PlaybackThread& t = playback_thread();
    uint32_t start = platform::tick_count();
    while (t.running) {
        if (static_cast<int>(platform::tick_count() - start) >= wait_ms)
            return false;
        if (step)
            step();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (t.thread.joinable())
        t.thread.join();
    return true;
}

void clear_meeting_for_playback()
{
    {
        std::lock_guard<std::mutex> hold(chat_history_lock());
        // The chat history is cleared under its own lock.
        chat_history().clear();
    }
    // A page left zoomed or scrolled would show the new meeting so.
    board_reset_view_positions();
    board_clear_all();
    video_windows_reset();
    post_window_message(WindowSlot::video_view, WM_MY_MSG_REPAINT);
    post_window_message(WindowSlot::pictures_page, WM_MY_MSG_REPAINT);
    // A client sharing its own screen keeps its tile files and viewer.
    if (this_instance_shares())
        return;
    delete_app_tile_files();
    delete_desk_tile_files();
    for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk }) {
        // Removes the packed tile files that play_tile writes, besides the tile files deleted
        // above.
        for (int r = 0; r < grid_size(grid); ++r)
            for (int c = 0; c < grid_size(grid); ++c)
                std::remove(tile_z_path(grid, r, c).c_str());
        reset_tile_versions(grid);
    }
    // The view places no tile until the recording gives the geometry again.
    clear_share_viewer();
    post_window_message(WindowSlot::share_view, WM_MY_MSG_REPAINT);
}

void set_playback_observer(std::function<void(const PlaybackStep&)> observer)
{
    std::lock_guard<std::mutex> hold(g_observer_lock);
    g_observer = std::move(observer);
}

// Negative limits become 0. A new limit takes effect at the next playback_start_disk_budget, not
// in a running playback.
void set_playback_disk_limit(long long bytes) { g_disk_limit = std::max(bytes, 0LL); }

// Gives a full budget from the current limit and clears spent.
void playback_start_disk_budget() { disk_budget() = DiskBudget { g_disk_limit.load(), false }; }

// Hooks are optional; each caller checks them before use.
PlaybackOfficeHooks& playback_office_hooks()
{
    static PlaybackOfficeHooks hooks;
    return hooks;
}

/*
 * Tests meeting playback end to end and in its parts. Each fixture test has the recorder write
 * records into a temporary file, with a record time source it moves by hand, then stops the
 * recorder, opens and plays the file, and checks what reached the registered windows, the
 * whiteboard model, the chat history, the disk and the log. A sound backend that logs each buffer
 * and finishes it at once, windows that keep every message, and a pace clock moved only by the
 * observer's wait steps let long gaps play without real sleeping. Plain tests check the pacing
 * arithmetic, the time gap, the record reader and the held-message rule on their own.
 */
#include "playback/meeting_playback.h"

#include "core/bitmap_file.h"
#include "core/chat_receive.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/window_messages.h"
#include "media/play_sound.h"
#include "media/video_frame_codec.h"
#include "media/video_send.h"
#include "media/video_transport.h"
#include "media/video_windows.h"
#include "media/voice_audio.h"
#include "media/voice_codec.h"
#include "platform/camera/capture_source.h"
#include "platform/sys/clock.h"
#include "playback/playback_pictures.h"
#include "sharing/co_browse.h"
#include "sharing/share_recording.h"
#include "sharing/share_state.h"
#include "sharing/share_viewer.h"
#include "tests/support/record_file.h"
#include "tests/support/temp_home.h"
#include "whiteboard/board_model.h"
#include "whiteboard/board_recording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// ---- a sound backend whose players finish every buffer at once ----

struct PlayedBlock {
    // The player's name is the one make_playback was given, so the talk test can group blocks by
    // player; tick is the platform clock when the block was written.
    std::string player;
    std::vector<uint8_t> samples;
    uint32_t tick = 0;
};

struct PlayedLog {
    std::mutex lock;
    std::vector<PlayedBlock> blocks;
    // Returns a copy under the lock, so a test can look while player threads still append.
    std::vector<PlayedBlock> taken()
    {
        std::lock_guard<std::mutex> hold(lock);
        return blocks;
    }
    void clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        blocks.clear();
    }
};

PlayedLog& played()
{
    // Allocated once and never destroyed, so a player thread that writes late still finds it.
    static auto* log = new PlayedLog;
    return *log;
}

class InstantPlayback : public platform::PlaybackDevice {
public:
    explicit InstantPlayback(std::string name) : name_(std::move(name)) {}
    // Keeps the callback that write calls; handing each buffer straight back is what makes every
    // buffer finish at once.
    int open(Done done) override
    {
        done_ = std::move(done);
        return 0;
    }
    int write(platform::WaveHeaderPtr header) override
    {
        {
            std::lock_guard<std::mutex> hold(played().lock);
            // Logged before done_ is called, so the block is in the log by the time its player
            // sees it finished.
            played().blocks.push_back({ name_, header->data, platform::tick_count() });
        }
        done_(std::move(header));
        return 0;
    }
    int reset() override { return 0; }
    int close() override { return 0; }
    int set_volume(uint32_t) override { return 0; }

private:
    std::string name_;
    Done done_;
};

class InstantBackend : public platform::AudioBackend {
public:
    // Capture comes from the null backend; only playback is replaced.
    std::unique_ptr<platform::CaptureDevice> make_capture() override { return platform::make_audio_backend("null")->make_capture(); }
    std::unique_ptr<platform::PlaybackDevice> make_playback(const std::string& name) override
    {
        return std::make_unique<InstantPlayback>(name);
    }
    std::string error_text(int) override { return "instant"; }
};

// The players keep the backend they first opened: installed once per process.
void use_instant_backend()
{
    // A function-local static is initialized once even with several threads, so every later
    // fixture reuses the first backend installed.
    static bool installed = [] {
        use_voice_audio_backend(std::make_unique<InstantBackend>());
        return true;
    }();
    (void)installed;
}

// A clock that moves only when the test moves it. Other threads' sleeps
// (a player closing its device) take real time and leave it alone.
class PaceClock : public platform::ManualClock {
public:
    PaceClock() : ManualClock(1000) {}
    // Sleeps take real time but leave the tick alone; only advance moves tick_count.
    void sleep_ms(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// ---- the windows the playback talks to ----

struct Got {
    // Which registered window got the message, and with what.
    WindowSlot slot;
    uint32_t msg;
    uintptr_t wparam;
    intptr_t lparam;
    std::string text;  // a chat line's text
};

class Windows {
public:
    class Window : public WindowTarget {
    public:
        // Registering in the constructor sends the playback's messages for this slot here until
        // the destructor takes it off again.
        Window(Windows& all, WindowSlot slot) : all_(all), slot_(slot) { register_window(slot, this); }
        ~Window() override { unregister_window(slot_, this); }
        intptr_t handle_window_message(uint32_t msg, uintptr_t wparam, intptr_t lparam) override
        {
            Got g { slot_, msg, wparam, lparam, {} };
            // For a chat append wparam points at a ChatLine; its text is copied now, because the
            // test reads it after the call has returned.
            if (msg == WM_MY_MSG_CHAT_APPEND)
                g.text = reinterpret_cast<const ChatLine*>(wparam)->text;
            std::lock_guard<std::mutex> hold(all_.lock);
            all_.got.push_back(g);
            return 0;
        }

    private:
        Windows& all_;
        WindowSlot slot_;
    };

    // A msg of 0 matches every message to the slot.
    std::vector<Got> of(WindowSlot slot, uint32_t msg = 0)
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Got> out;
        for (const Got& g : got)
            if (g.slot == slot && (msg == 0 || g.msg == msg))
                out.push_back(g);
        return out;
    }
    // Repaints are left out, so the order of the other messages can be compared however many
    // repaints came between them.
    std::vector<uint32_t> messages_to(WindowSlot slot)
    {
        std::vector<uint32_t> out;
        for (const Got& g : of(slot))
            if (g.msg != WM_MY_MSG_REPAINT)
                out.push_back(g.msg);
        return out;
    }

    // Declared before the windows, so the lock and the list exist before any window registers and
    // can be sent a message.
    std::mutex lock;
    std::vector<Got> got;
    Window main_frame { *this, WindowSlot::main_frame };
    Window files_page { *this, WindowSlot::files_page };
    Window left_tab { *this, WindowSlot::left_tab };
    Window share_view { *this, WindowSlot::share_view };
    Window board_view { *this, WindowSlot::board_view };
    Window chat_view { *this, WindowSlot::chat_view };
    Window playback_view { *this, WindowSlot::playback_view };
    Window full_screen { *this, WindowSlot::full_screen };
};

// ---- building recordings ----

std::string bytes_of(std::initializer_list<int32_t> words)
{
    // Four bytes per word in the machine's byte order: { 1, 2 } gives 8 bytes.
    std::string out(words.size() * 4, '\0');
    size_t at = 0;
    for (int32_t w : words) {
        std::memcpy(out.data() + at, &w, 4);
        at += 4;
    }
    return out;
}

int append(uint32_t type, const std::string& body)
{
    // Appends one record whose whole body is a single piece, and returns the recorder's result.
    return recorder().append(type, { { body.data(), body.size() } }, "test");
}

// The recorder's clock: a day in a month, moved by the test.
struct RecordClock {
    int64_t offset_ms = 0;
    record_system_time at(int64_t ms) const
    {
        // The milliseconds into the month are ((10 × 24 + 9) × 60 + 30) × 60000 + 15250, with ms
        // added on top: at(30000) is 09:30:45.250 of the same day.
        return record_time(2026, 3, ((10LL * 24 + 9) * 60 + 30) * 60000 + 15250 + ms);  // the 10th, 09:30:15.250
    }
};

std::string write_file(const std::string& path, const std::string& bytes)
{
    // Returns the path, so a call can stand where the path is wanted.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A gzip file of the bytes, as the senders compress what they record.
std::string gz_file(const std::string& dir, const std::string& name, const std::string& bytes)
{
    // The uncompressed copy stays beside the result as name.plain. EXPECT rather than ASSERT,
    // since gtest's ASSERT needs a function returning void.
    std::string plain = write_file(dir + "/" + name + ".plain", bytes);
    std::string z = dir + "/" + name;
    EXPECT_EQ(z_compress_file(plain, z), 0);
    return z;
}

// A picture record's body: the data's length, the name in 80 bytes, the data.
std::string picture_body(const std::string& name, const std::string& data)
{
    // 84 bytes: the 4-byte length, then the name cut at 80 and padded with NUL.
    std::string sub(84, '\0');
    int32_t len = static_cast<int32_t>(data.size());
    std::memcpy(sub.data(), &len, 4);
    std::memcpy(sub.data() + 4, name.data(), std::min<size_t>(name.size(), 80));
    return sub + data;
}

board_action sample_action(int32_t kind, int seed)
{
    board_action a;
    a.kind = kind;
    a.set_gesture_end(1);
    // Each element is seed × 100 + index, so actions of different seeds differ and an action read
    // back can be compared by value.
    for (size_t i = 0; i < a.data.size(); ++i)
        a.data[i] = static_cast<int32_t>(seed * 100 + i);
    return a;
}

class MeetingPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend goes in before anything plays, and the record time source before the
        // recorder starts, so every record takes the test's time.
        use_instant_backend();
        board_model_setup();
        set_message_box_presenter(&boxes);
        create_work_folders();
        path = home.root() + "/meeting.mrd";
        set_record_time_source([this] { return clock.at(clock.offset_ms); });
        ASSERT_EQ(recorder().start(path), 0);
        // The log of played blocks and the chat history are process-wide and would still hold what
        // an earlier test left.
        played().clear();
        std::lock_guard<std::mutex> hold(chat_history_lock());
        chat_history().clear();
    }
    void TearDown() override
    {
        // Playback is stopped and awaited before the observer and the clock are removed, since the
        // thread may still call the observer, which points into this fixture.
        playback_stop();
        EXPECT_TRUE(playback_wait_ended(10000));
        set_playback_observer(nullptr);
        platform::set_clock(nullptr);
        recorder().stop();
        set_record_time_source(nullptr);
        playback_office_hooks() = {};
        set_message_box_presenter(nullptr);
        video_windows_reset();
        clear_share_viewer();
        playback_pictures().clear();
        g_current_board = 0;
        board_model_free();
    }
    // Record at ms after the first record.
    void at(int64_t ms) { clock.offset_ms = ms; }
    void chat_at(int64_t ms, const std::string& text)
    {
        at(ms);
        // The text is followed by six more bytes, as a received chat line carries them; the length
        // prefix counts them too.
        std::string line = text + std::string("\0\x10\x20\x30\x0c\x01", 6);
        append(record_type_chat, bytes_of({ static_cast<int32_t>(line.size()) }) + line);
    }
    // Plays the recording to its end; the records' waits move the pace clock when one is installed.
    void play(int wait_ms = 30000)
    {
        // The recorder is stopped first, so the file is complete before it is read.
        recorder().stop();
        std::FILE* f = nullptr;
        ASSERT_EQ(playback_open_file(path, &f), 0);
        ASSERT_EQ(start_meeting_playback(f), 0);
        ASSERT_TRUE(playback_wait_ended(wait_ms));
    }
    void use_pace_clock()
    {
        platform::set_clock(&pace);
        // Each step is kept; a wait step moves the pace clock by exactly the wait asked for, so
        // long gaps pass at once while the playback still sees its wait elapse.
        set_playback_observer([this](const PlaybackStep& step) {
            std::lock_guard<std::mutex> hold(steps_lock);
            steps.push_back(step);
            if (step.kind == PlaybackStep::wait)
                pace.advance(step.wait_ms);
        });
    }
    std::vector<PlaybackStep> taken_steps()
    {
        std::lock_guard<std::mutex> hold(steps_lock);
        return steps;
    }
    std::vector<uint32_t> waits()
    {
        std::vector<uint32_t> out;
        for (const PlaybackStep& s : taken_steps())
            if (s.kind == PlaybackStep::wait)
                out.push_back(s.wait_ms);
        return out;
    }
    size_t records_played()
    {
        size_t n = 0;
        // Counts the records handed over, leaving out the wait steps.
        for (const PlaybackStep& s : taken_steps())
            n += s.kind == PlaybackStep::record ? 1 : 0;
        return n;
    }

    TempHome home;
    LogCapture log;
    ScriptedMessageBoxes boxes;
    Windows windows;
    RecordClock clock;
    PaceClock pace;
    std::string path;
    std::mutex steps_lock;
    std::vector<PlaybackStep> steps;
};

// ---- pace ----

TEST(PlaybackPace, EachRecordIsDueByItsTimeSinceTheFirstSoShortGapsAreNeverLost)
{
    RecordClock clock;
    // Records as the thread meets them: recorded at, type, the play clock
    // when it looks, and the sleep it takes. A sleep moves the clock by itself.
    struct Step {
        int64_t recorded_ms;
        uint32_t type;
        uint32_t now_ms;
        uint32_t want_ms;
    };
    const uint32_t chat = record_type_chat;
    const uint32_t lpc10 = record_type_lpc10_talk;
    // A record is due at its anchor's play time plus its recorded distance from the anchor. The
    // first anchors at 1000: the one at 300 is due at 1300, 300 from now; the one at 5000 is due
    // at 6000, 3700 from 2300. The 30 s gap is cut to 10 s and anchors again at 16100, from which
    // 38000 is due at 16100 + 2900 = 19000, 2600 from 16400.
    const Step steps[] = {
        { 0, chat, 1000, 0 },          // the first: the clock starts
        { 150, chat, 1000, 0 },        // 150 ms due: too short to sleep ...
        { 300, chat, 1000, 300 },      // ... but not lost: 300 ms due now
        { 5000, chat, 2300, 3700 },    // handled late: the rest of the gap
        { 5100, chat, 6100, 0 },       // due now
        { 35100, chat, 6100, 10000 },  // a 30 s silence plays as 10 s ...
        { 35400, chat, 16100, 300 },   // ... and the meeting goes on from there
        { 36000, lpc10, 16400, 0 },    // talk waits for nothing
        { 37000, chat, 16400, 0 },     // nor anything after LPC-10 talk ...
        { 38000, chat, 16400, 2600 },  // ... which the next record makes up
    };
    PlaybackPace pace;
    for (const Step& s : steps) {
        record_head head { s.type, 0, clock.at(s.recorded_ms) };
        // LPC-10 talk is never asked for a sleep; pace only hears that it was handled.
        if (s.type != lpc10)
            EXPECT_EQ(pace.sleep_ms(head.time, s.now_ms), s.want_ms) << s.recorded_ms;
        // handled is told when the record actually played: the time it looked plus the sleep it
        // took.
        pace.handled(head, s.now_ms + s.want_ms);
    }

    // Back in time (a month's end): played at once, and the clock starts again there.
    record_system_time end_of_month = clock.at(0);
    // Day 31 of one month to day 1 of the next comes out as a negative gap, because months are not
    // counted.
    end_of_month.day = 31;
    record_system_time next_month = clock.at(0);
    next_month.month = 4;
    next_month.day = 1;
    record_system_time a_second_on = next_month;
    a_second_on.second += 1;
    PlaybackPace across;
    across.handled({ chat, 0, end_of_month }, 0);
    EXPECT_EQ(across.sleep_ms(next_month, 0), 0u);
    across.handled({ chat, 0, next_month }, 0);
    EXPECT_EQ(across.sleep_ms(a_second_on, 0), 1000u);
    // The play clock wraps like the tick.
    PlaybackPace wrapping;
    wrapping.handled({ chat, 0, clock.at(0) }, 0xffffff00u);
    // From 0xffffff00 to 0x100 the play clock has moved 0x200, 512 ms, so a record due 2000 ms
    // after the anchor still has 1488 to wait.
    EXPECT_EQ(wrapping.sleep_ms(clock.at(2000), 0x00000100u), 1488u);
}

TEST(PlaybackPace, GapCountsDayToMillisecondButNotMonthOrYear)
{
    RecordClock clock;
    // Days are counted, so one day and 1 ms is 86400001; month and year are not, so day 31 to day
    // 1 is negative and a year's difference adds nothing.
    EXPECT_EQ(record_time_gap_ms(clock.at(0), clock.at(30000)), 30000);
    EXPECT_EQ(record_time_gap_ms(clock.at(0), clock.at(86400000 + 1)), 86400001);
    record_system_time end_of_month = clock.at(0);
    end_of_month.day = 31;
    end_of_month.hour = 23;
    record_system_time next_month = end_of_month;
    next_month.month = 4;
    next_month.day = 1;
    next_month.hour = 0;
    EXPECT_LT(record_time_gap_ms(end_of_month, next_month), 0);
    record_system_time next_year = clock.at(5);
    next_year.year = 2027;
    EXPECT_EQ(record_time_gap_ms(clock.at(0), next_year), 5);
}

TEST_F(MeetingPlayback, RecordsPlayAtTheirRecordedTimesCappedAndWithoutShortSleeps)
{
    use_pace_clock();
    chat_at(0, "one");
    chat_at(30000, "thirty seconds later");
    chat_at(30150, "150 ms later");
    chat_at(31000, "850 ms later");
    chat_at(31200, "200 ms later");
    // The play clock starts at 1000. The record at 30000 waits the 10 s cap and anchors at 11000;
    // 30150 is 150 due and not slept; 31000 is due 1000 after the anchor and waits 1000; 31200 is
    // due at 12200 with the clock at 12000, 200, and is not slept either.
    play();
    // The 150 ms not slept is made up before the record at 31000.
    EXPECT_EQ(waits(), (std::vector<uint32_t> { 10000, 1000 }));
    ASSERT_EQ(records_played(), 5u);
    // Steps alternate here: s[0] the first record, s[1] its wait, s[2] the second record.
    std::vector<PlaybackStep> s = taken_steps();
    // The second record comes 10 s after the first on the play clock.
    EXPECT_EQ(s[2].play_tick - s[0].play_tick, 10000u);
    EXPECT_EQ(std::string(chat_history().text()), "onethirty seconds later150 ms later850 ms later200 ms later");
    EXPECT_EQ(windows.of(WindowSlot::chat_view, WM_MY_MSG_CHAT_APPEND).size(), 5u);
}

// On the real clock: a three-second meeting of records 100 ms apart (each
// too close to the one before to sleep for) takes its three seconds.
TEST_F(MeetingPlayback, AMeetingOfShortGapsPlaysInItsOwnLength)
{
    const int64_t span_ms = 3000;
    // 31 records from 0 to 3000 ms, 100 ms apart.
    for (int64_t ms = 0; ms <= span_ms; ms += 100)
        chat_at(ms, "line");
    std::mutex lock;
    std::vector<std::chrono::steady_clock::time_point> handed;
    // On the real clock the observer notes when each record is handed over.
    set_playback_observer([&](const PlaybackStep& step) {
        if (step.kind != PlaybackStep::record)
            return;
        std::lock_guard<std::mutex> hold(lock);
        handed.push_back(std::chrono::steady_clock::now());
    });
    play(60000);
    ASSERT_EQ(handed.size(), 31u);
    // Measured from the first record to the last, so the thread's start-up does not count.
    const auto played_ms = std::chrono::duration_cast<std::chrono::milliseconds>(handed.back() - handed.front()).count();
    // Never early by more than one gap not slept; a busy machine may be late.
    EXPECT_GE(played_ms, span_ms - static_cast<int64_t>(playback_no_sleep_ms));
    EXPECT_LE(played_ms, span_ms + 20000);
}

TEST_F(MeetingPlayback, RecordAfterAMonthsEndPlaysAtOnce)
{
    use_pace_clock();
    // March 31 23:59 then April 1 00:00: the gap comes out negative, so the second record plays at
    // once.
    std::vector<record_system_time> times { clock.at(0), clock.at(0) };
    times[0].day = 31;
    times[0].hour = 23;
    times[0].minute = 59;
    times[1].month = 4;
    times[1].day = 1;
    times[1].hour = 0;
    times[1].minute = 0;
    size_t next = 0;
    // Each record takes the next time; min keeps the last one for any record after the second.
    set_record_time_source([&] { return times[std::min(next++, times.size() - 1)]; });
    for (int i = 0; i < 2; ++i)
        append(record_type_chat, bytes_of({ 1 }) + "x");
    play();
    EXPECT_TRUE(waits().empty());
    EXPECT_EQ(records_played(), 2u);
}

TEST_F(MeetingPlayback, HeadOnlyPlaysNothingAndEnds)
{
    use_pace_clock();
    // Nothing was appended, so the file holds only its head; the play globals must still be reset.
    play();
    EXPECT_EQ(records_played(), 0u);
    EXPECT_EQ(g_play_on.load(), 0);
    EXPECT_EQ(g_play_file.load(), nullptr);
}

TEST_F(MeetingPlayback, AMinutesPauseNeitherDelaysNorHurriesTheNextRecord)
{
    use_pace_clock();
    chat_at(0, "before");
    chat_at(5000, "after");
    std::atomic<bool> paused { false };
    // Keeps steps and moves the pace clock as use_pace_clock does, and pauses at the first record;
    // exchange makes that happen only once.
    set_playback_observer([&](const PlaybackStep& step) {
        {
            std::lock_guard<std::mutex> hold(steps_lock);
            steps.push_back(step);
        }
        if (step.kind == PlaybackStep::wait)
            pace.advance(step.wait_ms);
        if (step.kind == PlaybackStep::record && !paused.exchange(true))
            playback_toggle_pause();
    });
    recorder().stop();
    std::FILE* f = nullptr;
    ASSERT_EQ(playback_open_file(path, &f), 0);
    ASSERT_EQ(start_meeting_playback(f), 0);
    // Up to 5 s for the first record on the playback thread.
    for (int i = 0; i < 500 && records_played() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_play_paused.load(), 1);
    // While paused, 100 ms of real time bring no second record.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(records_played(), 1u);
    // A minute passes on the play clock during the pause; after resuming, the wait is still the
    // full 5000, neither lengthened nor cut by the pause.
    pace.advance(60000);
    playback_resume();
    ASSERT_TRUE(playback_wait_ended(10000));
    EXPECT_EQ(waits(), (std::vector<uint32_t> { 5000 }));
    EXPECT_EQ(records_played(), 2u);
}

TEST_F(MeetingPlayback, StopEndsALongWaitAtOnce)
{
    // Real clock: the 30 s gap is capped at 10 s, a wait that the stop must cut short.
    chat_at(0, "first");
    chat_at(30000, "never");
    std::atomic<bool> waiting { false };
    set_playback_observer([&](const PlaybackStep& step) {
        if (step.kind == PlaybackStep::wait)
            waiting = true;
        std::lock_guard<std::mutex> hold(steps_lock);
        steps.push_back(step);
    });
    recorder().stop();
    std::FILE* f = nullptr;
    ASSERT_EQ(playback_open_file(path, &f), 0);
    ASSERT_EQ(start_meeting_playback(f), 0);
    EXPECT_EQ(g_play_on.load(), 1);
    // Up to 5 s for the thread to reach its wait.
    for (int i = 0; i < 500 && !waiting; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waiting);
    // The wait is 10 s; the thread must be gone well before it would end.
    playback_stop();
    EXPECT_TRUE(playback_wait_ended(8000));
    EXPECT_EQ(records_played(), 1u);
    EXPECT_EQ(g_play_on.load(), 0);
}

TEST_F(MeetingPlayback, PauseDuringAWaitHoldsTheNextRecordUntilResumed)
{
    chat_at(0, "first");
    chat_at(1500, "second");
    set_playback_observer([&](const PlaybackStep& step) {
        // Pauses from within the wait step; the 1.5 s gap passes during the 2.5 s sleep, yet the
        // second record must stay held.
        if (step.kind == PlaybackStep::wait)
            playback_toggle_pause();
        std::lock_guard<std::mutex> hold(steps_lock);
        steps.push_back(step);
    });
    recorder().stop();
    std::FILE* f = nullptr;
    ASSERT_EQ(playback_open_file(path, &f), 0);
    ASSERT_EQ(start_meeting_playback(f), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(records_played(), 1u);
    EXPECT_EQ(g_play_paused.load(), 1);
    // Toggling again resumes; the held record then plays and the thread ends.
    playback_toggle_pause();
    EXPECT_TRUE(playback_wait_ended(10000));
    EXPECT_EQ(records_played(), 2u);
}

TEST_F(MeetingPlayback, AnotherPlayWaitsForTheThreadBeforeStarting)
{
    use_pace_clock();
    chat_at(0, "a");
    chat_at(60000, "b");
    recorder().stop();
    std::FILE* first = nullptr;
    ASSERT_EQ(playback_open_file(path, &first), 0);
    // The observer holds the first playback in its wait until the test lets it go.
    std::mutex gate;
    // The test holds the gate, so the first playback's observer blocks at its wait step and its
    // thread stays alive.
    std::unique_lock<std::mutex> closed(gate);
    // Only takes the gate and lets it go: it blocks for as long as the test holds it.
    set_playback_observer([&](const PlaybackStep& step) {
        if (step.kind == PlaybackStep::wait)
            std::lock_guard<std::mutex> pass(gate);
    });
    ASSERT_EQ(start_meeting_playback(first), 0);
    std::FILE* second = nullptr;
    ASSERT_EQ(playback_open_file(path, &second), 0);
    EXPECT_EQ(start_meeting_playback(second), -1);  // refused; the file is closed
    // Stop is asked first and the gate opened after, so the released thread ends instead of
    // playing the record at 60000.
    playback_stop();
    closed.unlock();
    ASSERT_TRUE(playback_wait_ended(10000));
    // With the first thread ended a new start is accepted; this observer moves the pace clock, so
    // the capped 60 s gap passes at once.
    ASSERT_EQ(playback_open_file(path, &second), 0);
    set_playback_observer([&](const PlaybackStep& step) {
        if (step.kind == PlaybackStep::wait)
            pace.advance(step.wait_ms);
    });
    EXPECT_EQ(start_meeting_playback(second), 0);
    EXPECT_TRUE(playback_wait_ended(10000));
}

// ---- every record to its receiver ----

TEST_F(MeetingPlayback, EachRecordReachesTheReceiverThatHandledItLive)
{
    use_pace_clock();
    const std::string dir = home.root();
    std::vector<std::pair<uint32_t, std::string>> names;
    // The hooks collect what the playback passes to them, for the checks at the end.
    playback_office_hooks().document_arrived = [&](uint32_t type, const std::string& name) { names.emplace_back(type, name); };
    std::vector<std::pair<int, int>> cells;
    playback_office_hooks().excel_cell = [&](int column, int row) { cells.emplace_back(column, row); };

    // The whiteboard: an action on page 2, a text on page 3, a step undone and redone, page 4 cleared.
    board_action line = sample_action(ACTION_LINE, 1);
    record_general_action(line, 2);
    record_general_action(sample_action(ACTION_RECT, 2), 2);
    board_action text = sample_action(ACTION_TEXT, 3);
    record_text(text, 3, "hello page", 10);
    record_board_op(board_op_undo, 2);
    record_board_op(board_op_redo, 2);
    record_general_action(sample_action(ACTION_LINE, 4), 4);
    record_board_op(board_op_clear, 4);
    // A picture on page 2, slot 4, moved, stacked; slot 5 taken away again.
    // A real picture: a page takes only what it can measure and show.
    std::string bitmap;
    {
        // 3 by 2 pixels at 4 bytes each: a 12-byte stride and 24 bytes in all. dib_write_bmp_file
        // returns 1 once it has written the file.
        DeviceBitmap b;
        b.width = 3;
        b.height = 2;
        b.stride_bytes = 12;
        b.bits.assign(24, 0x5a);
        const std::string tmp = home.root() + "/slot.bmp";
        ASSERT_EQ(dib_write_bmp_file(*ddb_to_dib(b, nullptr), tmp), 1);
        bitmap = read_file(tmp);
    }
    record_board_bmp(2, 4, gz_file(dir, "slot", bitmap).c_str());
    record_board_bmp_pos(2, 4, 120, 80);
    record_board_bmp_z_order(2, 4, 3);
    // Slot 5 gets bytes that are no picture and is deleted again; it must end unused.
    record_board_bmp(2, 5, gz_file(dir, "slot5", "other").c_str());
    record_board_bmp_delete(2, 5);
    // Every record is made at offset 0, so the pace clock never waits in this test.
    chat_at(0, "a chat line");
    // Interface events.
    record_ui_event(record_ui_zoom_on, 2);
    record_ui_event(record_ui_full_screen_on, 0);
    record_ui_event(record_ui_full_screen_off, 0);
    record_ui_event(record_ui_left_tab, 2);
    record_ui_event(record_ui_upper_view, 3);
    record_ui_event_1(2);
    record_ui_event_2(2, 10, 20);
    // The browsers.
    std::string shared_url = "http://127.0.0.1/shared";
    // The own browser's URL is expected back as what follows page1:.
    std::string own_url = "page1:http://127.0.0.1/own";
    record_id_action(record_id_shared_browser_url, shared_url.data(), static_cast<int>(shared_url.size()));
    record_id_action(record_id_own_browser_url, own_url.data(), static_cast<int>(own_url.size()));
    // An office document and its events.
    std::string document = "the shared document";
    std::string doc_z = gz_file(dir, "doc.z", document);
    // 132-byte sub-head: the name in the first 128 bytes and the compressed size at byte 128; the
    // compressed file follows.
    std::string sub(132, '\0');
    std::memcpy(sub.data(), "1234_notes.odt", 14);
    uint32_t doc_size = static_cast<uint32_t>(std::filesystem::file_size(doc_z));
    std::memcpy(sub.data() + 128, &doc_size, 4);
    append(record_type_word_doc, sub + read_file(doc_z));
    // Read back as: word 1 with 77 is WORD_POSITION with wparam 77, 2 closes; excel 1 with 3, 4, 5
    // is a sheet with wparam 3 and the cell hook at (4, 5), 2 with 6 a chart, 3 closes; ppt 1 with
    // 2, 1 shows with wparam 2 and lparam 1, 2 closes.
    append(record_type_word_event, bytes_of({ 1, 77, 0, 0, 0, 0 }));
    append(record_type_word_event, bytes_of({ 2, 0, 0, 0, 0, 0 }));
    append(record_type_excel_event, bytes_of({ 1, 3, 4, 5, 0, 0 }));
    append(record_type_excel_event, bytes_of({ 2, 6, 0, 0, 0, 0 }));
    append(record_type_excel_event, bytes_of({ 3, 0, 0, 0, 0, 0 }));
    append(record_type_ppt_event, bytes_of({ 1, 2, 1, 0, 0, 0 }));
    append(record_type_ppt_event, bytes_of({ 2, 0, 0, 0, 0, 0 }));
    // The shared screen: a window tile and its rectangle, a desktop tile and the screen size.
    std::string app_tile = "an application tile";
    std::string desk_tile = "a desktop tile";
    record_share_window_rect(10, 20, 500, 400);
    record_share_app_action(gz_file(dir, "app_tile", app_tile).c_str(), 1, 2);
    record_share_desk_action(gz_file(dir, "desk_tile", desk_tile).c_str(), 0, 3);
    record_share_desktop_size(1920, 1080);
    // A member's picture.
    std::string picture = "a member's picture";
    append(record_type_picture, picture_body("alice", read_file(gz_file(dir, "picture", picture))));
    // A video frame of member 1001.
    platform::SyntheticCaptureSource camera;
    // A synthetic 160 by 120 frame is encoded, packed and built the way the sender does, then
    // recorded for member 1001; playback must show it at width 160.
    ASSERT_EQ(camera.start(160, 120), 0);
    std::vector<uint8_t> rgb(160 * 120 * 3);
    ASSERT_EQ(camera.grab(rgb), 0);
    VideoFrameEncoder encoder;
    CodedVideoFrame coded;
    ASSERT_EQ(encoder.encode(0, 70, rgb, coded), 0);
    VideoSendBuffers buffers;
    VideoStreamPacker packer;
    ASSERT_EQ(packer.pack(coded, buffers.streams), 0);
    buffers.frame_kind = coded.frame_kind;
    buffers.quality = coded.quality;
    std::vector<uint8_t> frame;
    ASSERT_GT(build_video_frame(buffers, frame), 0);
    record_video(frame, 1001, 1, 1);
    // A font a member uploaded.
    board_logfont font {};
    // The font's bytes are compared whole after playback against the used entries of g_board_font.
    font[0] = 22;
    std::memcpy(font.data() + 28, "Serif", 5);
    record_board_font(font);
    // Talk is in its own test; a record of a kind not played is passed by.
    append(27, "nothing to play");

    // Everything the recording will bring back starts empty.
    board_model_free();
    // The board model is rebuilt empty, so what the pages hold after play comes from the recording
    // alone.
    board_model_setup();
    play();

    // Whiteboard.
    const board_record& page2 = g_board[2];
    // Undo then redo leaves both of page 2's actions visible, the line first.
    ASSERT_EQ(page2.visible_count, 2);
    EXPECT_EQ(*board_action_at(2, 0), line);
    const board_record& page3 = g_board[3];
    ASSERT_EQ(page3.visible_count, 1);
    EXPECT_EQ(board_action_text(*board_action_at(3, 0)), "hello page");
    EXPECT_EQ(g_board[4].visible_count, 0);
    EXPECT_EQ(page2.bitmaps[4].used, 1u);
    EXPECT_EQ(page2.bitmaps[4].x, 120);
    EXPECT_EQ(page2.bitmaps[4].y, 80);
    EXPECT_EQ(page2.bitmaps[4].z_order, 3);
    // The slot's file holds the bitmap as it was before compression.
    EXPECT_EQ(read_file(page2.bitmaps[4].path.data()), bitmap);
    EXPECT_EQ(page2.bitmaps[5].used, 0u);
    EXPECT_FALSE(windows.of(WindowSlot::board_view, WM_MY_MSG_BOARD_ACTIONS_ADDED).empty());
    bool font_added = false;
    for (const board_font_entry& f : g_board_font)
        font_added = font_added || (f.used == 1 && f.logfont == font);
    EXPECT_TRUE(font_added);
    // The desktop size makes the annotation page current at the end.
    EXPECT_EQ(g_current_board.load(), 9);

    // Chat.
    EXPECT_EQ(std::string(chat_history().text()), "a chat line");
    auto lines = windows.of(WindowSlot::chat_view, WM_MY_MSG_CHAT_APPEND);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "a chat line");

    // The frame, the tab, the files page.
    auto zoom = windows.of(WindowSlot::main_frame, WM_MY_MSG_BOARD_ZOOM_ON);
    ASSERT_EQ(zoom.size(), 1u);
    EXPECT_EQ(zoom[0].wparam, 2u);
    // Full screen on and off arrive as a pair, between the zoom and the shared browser.
    EXPECT_EQ(windows.messages_to(WindowSlot::main_frame),
              (std::vector<uint32_t> { WM_MY_MSG_CHAT_TEXT, WM_MY_MSG_BOARD_ZOOM_ON, WM_MY_MSG_FULL_SCREEN, WM_MY_MSG_EXIT_FULL_SCREEN,
                                       WM_MY_MSG_OPEN_SHARED_BROWSER }));
    auto tab = windows.of(WindowSlot::left_tab, WM_MY_MSG_BOARD_NOTICE);
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].wparam, 2u);
    EXPECT_EQ(g_auto_ie_url.get(), shared_url);
    EXPECT_EQ(g_browser_url.get(), "http://127.0.0.1/own");
    // The office messages follow their records' order, after the shared browser's URL.
    EXPECT_EQ(windows.messages_to(WindowSlot::files_page),
              (std::vector<uint32_t> { WM_MY_MSG_AUTO_IE_OPEN_URL, WM_MY_MSG_WORD_OPEN, WM_MY_MSG_WORD_POSITION,
                                       WM_MY_MSG_WORD_CLOSE, WM_MY_MSG_EXCEL_SHEET, WM_MY_MSG_EXCEL_CHART,
                                       WM_MY_MSG_EXCEL_CLOSE, WM_MY_MSG_PPT_SHOW, WM_MY_MSG_PPT_CLOSE }));
    EXPECT_EQ(windows.of(WindowSlot::files_page, WM_MY_MSG_WORD_POSITION)[0].wparam, 77u);
    EXPECT_EQ(windows.of(WindowSlot::files_page, WM_MY_MSG_EXCEL_SHEET)[0].wparam, 3u);
    EXPECT_EQ(windows.of(WindowSlot::files_page, WM_MY_MSG_EXCEL_CHART)[0].wparam, 6u);
    EXPECT_EQ(windows.of(WindowSlot::files_page, WM_MY_MSG_PPT_SHOW)[0].wparam, 2u);
    EXPECT_EQ(windows.of(WindowSlot::files_page, WM_MY_MSG_PPT_SHOW)[0].lparam, 1);
    EXPECT_EQ(names, (std::vector<std::pair<uint32_t, std::string>> { { record_type_word_doc, "1234_notes.odt" } }));
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>> { { 4, 5 } }));
    // The document is unpacked into the user folder's share place under the name from its
    // sub-head.
    EXPECT_EQ(read_file(home.user_folder() + "share/1234_notes.odt"), document);

    // The shared screen.
    EXPECT_EQ(g_view_share_left.load(), 10);
    EXPECT_EQ(g_view_share_width.load(), 500);
    EXPECT_EQ(g_view_desk_width.load(), 1920);
    EXPECT_EQ(g_view_desk_height.load(), 1080);
    // Each tile is unpacked to the file for its grid, row and column, and the app tile is flagged
    // fresh.
    EXPECT_EQ(read_file(tile_picture_path(ShareGrid::app, 1, 2)), app_tile);
    EXPECT_EQ(read_file(tile_picture_path(ShareGrid::desk, 0, 3)), desk_tile);
    EXPECT_EQ(tile_of(ShareGrid::app, 1, 2).fresh.load(), 1);
    EXPECT_EQ(g_desktop_mode.load(), 1);
    // Nothing the viewer would tell the server was set off.
    EXPECT_EQ(g_viewing_app.load(), 0);
    EXPECT_EQ(g_viewing_desk.load(), 0);

    // The picture and the video.
    EXPECT_EQ(playback_pictures().find("alice"), 0);
    EXPECT_EQ(read_file(home.user_folder() + "play_back/alice.jpg"), picture);
    EXPECT_FALSE(windows.of(WindowSlot::playback_view, WM_MY_MSG_REPAINT).empty());
    std::vector<int> showing = video_windows_showing(1001);
    ASSERT_FALSE(showing.empty());
    ASSERT_NE(video_window_state(showing[0]).picture, nullptr);
    EXPECT_EQ(video_window_state(showing[0]).picture->width, 160);
}

TEST_F(MeetingPlayback, APictureTakesOneSlotByNameAndThe101stIsWrittenButNotShown)
{
    use_pace_clock();
    // Each picture is compressed first, as the records hold it.
    auto picture_record = [&](const std::string& name, const std::string& bytes) {
        append(record_type_picture, picture_body(name, read_file(gz_file(home.root(), "p", bytes))));
    };
    // Bob twice: one slot, and the second picture replaces the first file.
    picture_record("bob", "first picture");
    picture_record("bob", "second picture");
    // Bob's slot and member0 to member98 fill all playback_picture_count slots, leaving none for
    // member99.
    for (int i = 0; i < playback_picture_count; ++i)
        picture_record("member" + std::to_string(i), "picture " + std::to_string(i));
    // A name longer than a slot holds is cut for the slot and the file alike.
    picture_record(std::string(70, 'n'), "long name");
    play();
    EXPECT_EQ(playback_pictures().count(), playback_picture_count);
    EXPECT_EQ(playback_pictures().find("bob"), 0);
    EXPECT_EQ(read_file(home.user_folder() + "play_back/bob.jpg"), "second picture");
    // member98 is the 100th, in slot 99; member99 is written to disk yet has no slot, and the log
    // says so.
    EXPECT_EQ(playback_pictures().find("member98"), 99);
    EXPECT_EQ(playback_pictures().find("member99"), -1);
    EXPECT_EQ(read_file(home.user_folder() + "play_back/member99.jpg"), "picture 99");
    // The 70-character name comes out as 63 characters in the file name.
    EXPECT_TRUE(file_exists(home.user_folder() + "play_back/" + std::string(63, 'n') + ".jpg"));
    EXPECT_TRUE(log.contains("g_meeting_record_play_thread: 100 pictures shown, member99 is not.\n"));
}

// Every picture and document is bounded when unpacked; what one playback
// writes in all is bounded too, and the rest is refused with one line.
TEST_F(MeetingPlayback, OnePlaybackWritesNoMoreThanItsDiskLimitInAll)
{
    use_pace_clock();
    // 20 pictures of about 3 KB, at about 6 KB written apiece, go well past 40000, so some must be
    // refused.
    const long long limit = 40000;
    set_playback_disk_limit(limit);
    // Bytes that do not compress: each picture costs about twice its size.
    std::string noise(3000, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        // A linear congruential sequence; taking its high byte gives bytes that barely compress.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    for (int i = 0; i < 20; ++i)
        append(record_type_picture, picture_body("p" + std::to_string(i),
                                                 read_file(gz_file(home.root(), "p", noise + std::to_string(i)))));
    play();
    // The limit is process-wide, so it is set back at once.
    set_playback_disk_limit(playback_disk_limit);

    long long written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.user_folder() + "play_back"))
        written += static_cast<long long>(entry.file_size());
    EXPECT_LE(written, limit);
    // More than half the limit is used, so refusing did not start early; the first picture is
    // whole, and the last is kept neither as .jpg nor as its plain name.
    EXPECT_GT(written, limit / 2);
    EXPECT_EQ(read_file(home.user_folder() + "play_back/p0.jpg"), noise + "0");
    EXPECT_FALSE(file_exists(home.user_folder() + "play_back/p19.jpg"));
    EXPECT_FALSE(file_exists(home.user_folder() + "play_back/p19"));
    size_t lines = 0;
    for (const std::string& line : log.lines())
        lines += line.find("disk") != std::string::npos;
    // One log line for all refusals, not one per picture.
    EXPECT_EQ(lines, 1u);
}

// ---- talk ----

// A transform-coded talk block of n samples of a tone, as the sender records it.
std::string transform_block(int n, int tone)
{
    std::vector<uint8_t> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t>(i)] = static_cast<uint8_t>(128 + ((i / tone) % 2 ? 60 : -60));
    // Room for the coded block: twice the samples plus 128 bytes.
    std::vector<uint8_t> coded(static_cast<size_t>(2 * n + 128));
    int coded_len = 0;
    audio_encode_block(samples.data(), coded.data(), n, &coded_len, 0);
    std::vector<uint8_t> z(talk_z_buffer_bytes);
    int z_len = z_compress_talk_data(coded.data(), static_cast<size_t>(coded_len), z.data(), z.size());
    // Only the z_len compressed bytes are returned.
    return std::string(reinterpret_cast<const char*>(z.data()), static_cast<size_t>(z_len));
}

TEST_F(MeetingPlayback, EachTalkBlockPlaysOnceOnItsTalkersPlayerAtItsPace)
{
    const int blocks_per_talker = 4;
    for (int i = 0; i < blocks_per_talker; ++i) {
        for (int talker : { 501, 502 }) {
            // Blocks at 0, 120, 240 and 360 ms, each talker's beside the other's at the same time.
            at(i * 120);
            std::string data = transform_block(talk_block_samples, talker == 501 ? 8 : 20);
            // Sub-head of six words: the data's length, the talker, 8000 and zeros.
            append(record_type_transform_talk,
                   bytes_of({ static_cast<int32_t>(data.size()), talker, 8000, 0, 0, 0 }) + data);
        }
    }
    // A compressed block of plain samples, and one that does not inflate.
    std::string plain(800, '\x90');
    std::vector<uint8_t> z(talk_z_buffer_bytes);
    int z_len = z_compress_talk_data(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), z.data(), z.size());
    append(record_type_compressed_talk,
           bytes_of({ z_len, 503, 8000 }) + std::string(reinterpret_cast<const char*>(z.data()), static_cast<size_t>(z_len)));
    // Five bytes that are no compressed data: 12 bytes of sub-head plus 5 make the 17 the log
    // names.
    append(record_type_compressed_talk, bytes_of({ 5, 503, 8000 }) + "junk!");
    play();
    // The players write on threads of their own: the last block may still be on its way.
    const size_t want = static_cast<size_t>(2 * blocks_per_talker + 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (played().taken().size() < want && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<PlayedBlock> blocks = played().taken();
    ASSERT_EQ(blocks.size(), want);
    std::map<std::string, std::vector<PlayedBlock>> by_player;
    for (const PlayedBlock& b : blocks)
        by_player[b.player].push_back(b);
    // Each talker keeps one player; the third talker takes the third.
    ASSERT_EQ(by_player.size(), 3u);
    for (auto& [player, list] : by_player) {
        // The only player with one block is talker 503's, which played the 800 plain samples
        // unchanged.
        if (list.size() == 1) {
            EXPECT_EQ(list[0].samples, std::vector<uint8_t>(plain.begin(), plain.end()));
            continue;
        }
        ASSERT_EQ(list.size(), static_cast<size_t>(blocks_per_talker)) << player;
        for (const PlayedBlock& b : list)
            EXPECT_EQ(b.samples.size(), static_cast<size_t>(talk_block_samples));
    }
    EXPECT_TRUE(log.contains("g_meeting_record_play_thread: record type 6 of 17 bytes skipped: the sound does not decode.\n"));
}

// ---- bad input ----

TEST_F(MeetingPlayback, AForeignOrCutFileIsRefusedWithItsText)
{
    recorder().stop();
    std::FILE* f = nullptr;
    std::string foreign = write_file(home.root() + "/foreign.mrd", std::string(200, 'x'));
    // 200 bytes of x are refused, and so is a 28-byte file that starts like a head but ends there;
    // a missing file fails to open and leaves f null.
    EXPECT_EQ(playback_open_file(foreign, &f), -2);
    std::string cut = write_file(home.root() + "/cut.mrd", std::string("MR101^~\0", 8) + std::string(20, '\0'));
    EXPECT_EQ(playback_open_file(cut, &f), -2);
    EXPECT_EQ(playback_open_file(home.root() + "/missing.mrd", &f), -1);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "Not a meeting record file.", "Not a meeting record file.",
                                                         "Failed to open file to read" }));
    // The thread itself reads no foreign file either.
    g_play_on = 1;
    g_play_file = std::fopen(foreign.c_str(), "rb");
    // The thread function runs directly on this thread with a foreign file in g_play_file; it must
    // check the head itself and clear g_play_on.
    g_meeting_record_play_thread();
    EXPECT_EQ(g_play_on.load(), 0);
    EXPECT_TRUE(log.contains("the file has no meeting record head (60 bytes read): nothing played.\n"));
}

// Bytes of a record as the writer lays them out.
std::string raw_record(uint32_t type, const std::string& body, uint32_t length)
{
    // Separator, then a head whose length may differ from the body's, for cut or oversized
    // records; every record is timed at clock.at(0).
    std::string out(record_separator, record_separator_len);
    record_head head;
    head.type = type;
    head.length = length;
    head.time = RecordClock().at(0);
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    return out + body;
}

std::string raw_record(uint32_t type, const std::string& body)
{
    return raw_record(type, body, static_cast<uint32_t>(body.size()));
}

// A chat body without the trailing bytes chat_at adds: the length word and the text, so "last" is
// 8 bytes.
std::string chat_body(const std::string& text) { return bytes_of({ static_cast<int32_t>(text.size()) }) + text; }

TEST_F(MeetingPlayback, BadRecordsAreSkippedOrEndPlaybackAndNothingIsWrittenOutsideItsFolders)
{
    use_pace_clock();
    recorder().stop();
    // The file head is taken from the recorder's own file, so each case starts with a head the
    // reader accepts.
    std::string file_head = read_file(path).substr(0, record_file_head_len);
    std::string gz = read_file(gz_file(home.root(), "gz", "picture"));
    // Starts like a gzip stream, but the rest cannot inflate.
    std::string not_gz = std::string("\x1f\x8b\x08\x00", 4) + std::string(30, '\x55');
    auto document = [&](const std::string& name) {
        std::string sub(132, '\0');
        std::memcpy(sub.data(), name.data(), std::min<size_t>(name.size(), 128));
        uint32_t size = static_cast<uint32_t>(gz.size());
        std::memcpy(sub.data() + 128, &size, 4);
        return sub + gz;
    };
    // A tile body: six words, with row and column second and third and the compressed size last,
    // then the file.
    auto tile = [&](int row, int column) { return bytes_of({ 0, row, column, 0, 0, static_cast<int32_t>(gz.size()) }) + gz; };
    // 32 MiB of zeros: more than a cell of the largest window a recording can announce.
    std::string bomb = read_file(gz_file(home.root(), "bomb", std::string(32u << 20, '\0')));
    std::string bomb_tile = bytes_of({ 0, 0, 0, 0, 0, static_cast<int32_t>(bomb.size()) }) + bomb;
    board_action a = sample_action(ACTION_LINE, 7);
    // The action as raw bytes, to follow the board and page words.
    std::string action(reinterpret_cast<const char*>(&a), sizeof a);

    struct Case {
        const char* what;
        std::string records;   // after the file head
        bool ends;             // playback ends before the last chat line
        const char* log_line;  // a line the log must hold
    };
    // Every case ends with this chat line; whether it reaches the chat history tells whether
    // playback went on.
    const std::string last = raw_record(record_type_chat, chat_body("last"));
    const Case cases[] = {
        { "garbage between records", raw_record(record_type_chat, chat_body("one")) + "garbage\r\n+++---" + last, false,
          "no record separator at 109 of the meeting record: looking for the next one.\n" },
        { "a body cut short", raw_record(record_type_chat, chat_body("one"), 400), true, nullptr },
        { "a length over 64 MiB", raw_record(record_type_chat, "", playback_body_limit + 1), true,
          "record type 3 of 67108865 bytes is longer than 67108864: playback ends.\n" },
        { "talk longer than 10240", raw_record(record_type_transform_talk, bytes_of({ 10241, 1, 8000, 0, 0, 0 })), true,
          "g_meeting_record_play_thread: record type 26 holds a length of 10241: playback ends.\n" },
        { "a picture over 102300", raw_record(record_type_picture, picture_body("big", std::string(102301, 'p'))), true,
          "g_meeting_record_play_thread: record type 2 holds a length of 102301: playback ends.\n" },
        { "a video frame over 102400", raw_record(record_type_video, bytes_of({ 102401, 1, 1, 1, 0, 0, 0, 0, 0, 0 })),
          true, "g_meeting_record_play_thread: record type 11 holds a length of 102401: playback ends.\n" },
        { "a browser text of 4096", raw_record(record_type_id_action, bytes_of({ 1, 0, 0, 0, 0, 4096 })), true,
          "IE_SET_URL len:4096 out of range 0-4095\n" },
        { "a browser kind 5", raw_record(record_type_id_action, bytes_of({ 5, 0, 0, 0, 0, 1 }) + "x"), false,
          "g_meeting_record_play_thread: record type 21 of 25 bytes skipped: browser kind out of range 1-4.\n" },
        { "a picture name with '/'", raw_record(record_type_picture, picture_body("../../escape", gz)), false,
          "skipped: the picture's name is no plain file name.\n" },
        { "a picture named '..'", raw_record(record_type_picture, picture_body("..", gz)), false,
          "skipped: the picture's name is no plain file name.\n" },
        { "a picture name with a NUL before '/..'", raw_record(record_type_picture, picture_body(std::string("nul\0/../x", 9), gz)),
          false, nullptr },
        { "a document name with '/'", raw_record(record_type_word_doc, document("../outside.txt")), false,
          "skipped: the document's name is no plain file name.\n" },
        { "a bitmap on page 10", raw_record(record_type_board_bmp, bytes_of({ 10, 0, static_cast<int32_t>(gz.size()) }) + gz),
          false, "record board_num:10 index:0 out of range:9, 9\n" },
        { "a bitmap in slot -1", raw_record(record_type_board_bmp, bytes_of({ 0, -1, static_cast<int32_t>(gz.size()) }) + gz),
          false, "record board_num:0 index:-1 out of range:9, 9\n" },
        { "a window tile in row 5", raw_record(record_type_share_app_tile, tile(5, 0)), false,
          "skipped: tile outside the grid.\n" },
        { "a desktop tile in column -1", raw_record(record_type_share_desk_tile, tile(0, -1)), false,
          "skipped: tile outside the grid.\n" },
        { "a window tile that unpacks past its cell", raw_record(record_type_share_app_tile, bomb_tile), false,
          "skipped: the tile does not unpack.\n" },
        { "an action on page 10", raw_record(record_type_general_action, bytes_of({ 0, 10 }) + action), false,
          "skipped: board out of range.\n" },
        { "a text of 4000", raw_record(record_type_text, bytes_of({ 4000, 1 }) + action + std::string(4000, 't')), false,
          "skipped: text length out of range 1-3999.\n" },
        { "a chat of 8173", raw_record(record_type_chat, chat_body(std::string(8173, 'c'))), false,
          "skipped: chat longer than a chat message.\n" },
        { "a picture that does not inflate", raw_record(record_type_picture, picture_body("carol", not_gz)), false,
          "skipped: the picture does not unpack.\n" },
        { "a sub-head longer than its body", raw_record(record_type_video, bytes_of({ 500, 1, 1, 1, 0, 0, 0, 0, 0, 0 })),
          false, "skipped: frame longer than the body.\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps.clear();
        {
            std::lock_guard<std::mutex> hold(chat_history_lock());
            chat_history().clear();
        }
        // Each case rewrites the same file with the same head and the same last line.
        write_file(path, file_head + c.records + last);
        play();
        bool last_played = std::string(chat_history().text()).find("last") != std::string::npos;
        EXPECT_EQ(last_played, !c.ends);
        // The log keeps every case's lines, so the search runs over all of them.
        if (c.log_line) {
            bool found = false;
            for (const std::string& line : log.lines())
                found = found || line.find(c.log_line) != std::string::npos;
            EXPECT_TRUE(found) << c.log_line;
        }
    }
    // Nothing outside the user folder's own places, and no page folder 10.
    EXPECT_FALSE(file_exists(home.root() + "/data/kelo/escape"));
    EXPECT_FALSE(file_exists(home.root() + "/data/kelo/escape.jpg"));
    EXPECT_FALSE(file_exists(home.user_folder() + "outside.txt"));
    // A name ends at its NUL: what follows it names nothing.
    EXPECT_TRUE(file_exists(home.user_folder() + "play_back/nul.jpg"));
    EXPECT_FALSE(file_exists(home.user_folder() + "x"));
    EXPECT_FALSE(file_exists(home.user_folder() + "x.jpg"));
    EXPECT_FALSE(file_exists(home.user_folder() + "bmp/10"));
    EXPECT_FALSE(file_exists(tile_picture_path(ShareGrid::app, 0, 0)));
    EXPECT_EQ(playback_pictures().count(), 0);
}

// The reader reads the file in large pieces: a record, a separator or a run of
// garbage that crosses the end of one piece must come out as if read byte by byte.
TEST_F(MeetingPlayback, RecordsCrossingTheReadersPiecesComeOutWhole)
{
    recorder().stop();
    const std::string file_head = read_file(path).substr(0, record_file_head_len);
    const size_t piece = record_read_piece;
    // The offset of the first record's body: file head, separator, record head.
    const size_t before_first = record_file_head_len + record_separator_len + record_head_len;
    const std::string last = raw_record(record_type_chat, chat_body("last"));
    struct Case {
        const char* what;
        std::string records;
        std::vector<std::pair<uint32_t, size_t>> want;  // type and body length of each record read
        int misplaced;
    };
    // Second case: the body ends one byte before the piece's end. Third: the next head begins 10
    // bytes before the end and runs over it. Fourth: garbage runs to 7 bytes before the end, so
    // the separator after it crosses and is counted once as misplaced. Last: ten bytes of a
    // separator at the file's end give no record and count as nothing.
    const Case cases[] = {
        { "a body longer than a piece", raw_record(19, std::string(piece + 1000, 'b')) + last,
          { { 19, piece + 1000 }, { record_type_chat, 8 } }, 0 },
        { "a body ending one byte short of a piece's end", raw_record(19, std::string(piece - before_first - 1, 'b')) + last,
          { { 19, piece - before_first - 1 }, { record_type_chat, 8 } }, 0 },
        { "a record head across a piece's end", raw_record(19, std::string(piece - before_first - record_separator_len - 10, 'b')) + last,
          { { 19, piece - before_first - record_separator_len - 10 }, { record_type_chat, 8 } }, 0 },
        { "a separator across a piece's end after garbage", std::string(piece - record_file_head_len - 7, 'g') + last,
          { { record_type_chat, 8 } }, 1 },
        { "garbage longer than a piece", std::string(2 * piece + 3, 'g') + last, { { record_type_chat, 8 } }, 1 },
        { "a cut separator at the end", last + std::string(record_separator, 10), { { record_type_chat, 8 } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path, file_head + c.records);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        RecordReader reader(f);
        ASSERT_TRUE(reader.read_file_head());
        std::vector<std::pair<uint32_t, size_t>> got;
        record_head head {};
        std::span<const uint8_t> body;
        std::string last_body;
        // Reads until next returns anything but a record, keeping each type and length and the
        // last body.
        while (reader.next(head, body) == RecordRead::record) {
            got.emplace_back(head.type, body.size());
            last_body.assign(body.begin(), body.end());
        }
        std::fclose(f);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(last_body, chat_body("last"));
        // Garbage before a separator counts it as misplaced; records that merely cross a piece do
        // not.
        EXPECT_EQ(reader.misplaced_separators(), c.misplaced);
    }
}

// What Play clears before it starts, so that nothing of an earlier meeting stays.
TEST_F(MeetingPlayback, PlayClearsWhatAnEarlierMeetingLeft)
{
    recorder().stop();
    // An earlier meeting's leftovers: a chat line, an action on page 3, tiles and packed tiles of
    // both grids, and member 1001 in video window 0.
    std::string line = std::string("an earlier line") + std::string("\0\x10\x20\x30\x0c\x01", 6);
    receive_chat_text(line.data(), line.size(), 1);
    ASSERT_EQ(board_append_action(3, sample_action(ACTION_LINE, 1)), 0);
    for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk }) {
        write_file(tile_picture_path(grid, 1, 2), "an earlier tile");
        write_file(tile_z_path(grid, 1, 2), "its packed file");
    }
    video_wnd_set_user(0, 1001);
    ASSERT_FALSE(video_windows_showing(1001).empty());

    clear_meeting_for_playback();
    EXPECT_EQ(std::string(chat_history().text()), "");
    EXPECT_EQ(g_board[3].visible_count, 0);
    for (ShareGrid grid : { ShareGrid::app, ShareGrid::desk }) {
        EXPECT_FALSE(file_exists(tile_picture_path(grid, 1, 2)));
        EXPECT_FALSE(file_exists(tile_z_path(grid, 1, 2)));
    }
    EXPECT_TRUE(video_windows_showing(1001).empty());
    // Clearing also sends the share view a repaint.
    EXPECT_FALSE(windows.of(WindowSlot::share_view, WM_MY_MSG_REPAINT).empty());
}

// ---- update rules ----

TEST(PlaybackCommands, PushMessagesAreHeldOnlyWhilePlaying)
{
    for (int number : { 411, 412, 413, 414, 415, 416, 417, 226, 266, 410, 418, 225, 41 }) {
        // 411 to 417, 226 and 266 are held only while g_play_on is 1; the others never are.
        bool push = (number >= 411 && number <= 417) || number == 226 || number == 266;
        g_play_on = 0;
        EXPECT_FALSE(held_while_playing(number)) << number;
        g_play_on = 1;
        EXPECT_EQ(held_while_playing(number), push) << number;
    }
    // g_play_on is process-wide, so it is set back for the tests after this one.
    g_play_on = 0;
}

} // namespace

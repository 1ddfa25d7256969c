// Reading a two-hour meeting recording for playback: a synthetic meeting
// written by the program's own writers (two talkers, two 5 fps video
// senders, 20,000 whiteboard actions, a desktop tile every second, chat),
// then the playback reader's pass over every record with its pace worked
// out but not waited for, beside one plain sequential read of the same file
// in the same run. Prints the ratio (target: at most 1.5); asserts nothing.

#include "core/chat_receive.h"
#include "core/file_util.h"
#include "core/folders.h"
#include "core/meeting_record.h"
#include "core/message_box.h"
#include "media/video_frame_codec.h"
#include "media/video_send.h"
#include "media/video_transport.h"
#include "media/voice_codec.h"
#include "platform/camera/capture_source.h"
#include "playback/meeting_playback.h"
#include "sharing/share_recording.h"
#include "tests/support/record_file.h"
#include "tests/support/temp_home.h"
#include "whiteboard/board_recording.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Every schedule in write_meeting is tested against a clock that moves in 40 ms steps, so an
// interval fires only if it is a multiple of 40: 120, 200, 1000 and 20000 are, and so is the board
// interval, 7,200,000 / 20,000 = 360 ms.
constexpr int64_t meeting_ms = 2LL * 3600 * 1000;
constexpr int64_t step_ms = 40;
constexpr int64_t talk_every_ms = 120;
constexpr int64_t video_every_ms = 200;
constexpr int64_t tile_every_ms = 1000;
constexpr int64_t chat_every_ms = 20000;
constexpr int board_actions = 20000;
// Each round times one plain read and one reader pass back to back; main reports the median of the
// three of each.
constexpr int rounds = 3;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Sorts its own copy and takes the middle element; with three rounds that is v[1] of the sorted
// values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Adds ms to a fixed starting moment, so the time written into each record follows the simulated
// clock instead of the wall clock.
record_system_time meeting_time(int64_t ms)
{
    return record_time(2026, 5, ((12LL * 24 + 14) * 60) * 60000 + ms);  // the 12th, 14:00
}

// A talk block as the voice receiver records it: a tone coded and packed.
std::vector<uint8_t> talk_block(int tone)
{
    // A square wave about 128 with a swing of 50 and a half period of tone samples: tone 8 gives
    // eight samples of 178, then eight of 78, and so on.
    std::vector<uint8_t> samples(talk_block_samples);
    for (int i = 0; i < talk_block_samples; ++i)
        samples[static_cast<size_t>(i)] = static_cast<uint8_t>(128 + ((i / tone) % 2 ? 50 : -50));
    std::vector<uint8_t> coded(talk_coded_block_bytes + 128);
    int coded_len = 0;
    audio_encode_block(samples.data(), coded.data(), talk_block_samples, &coded_len, 0);
    std::vector<uint8_t> z(talk_z_buffer_bytes);
    int z_len = z_compress_talk_data(coded.data(), static_cast<size_t>(coded_len), z.data(), z.size());
    // A negative result from the compressor leaves an empty block instead of a negative size.
    z.resize(static_cast<size_t>(std::max(z_len, 0)));
    return z;
}

// A few camera frames of the synthetic camera, coded as the video sender codes them.
std::vector<std::vector<uint8_t>> video_frames(int count)
{
    // The same synthetic camera and coder each time; frames whose encoding or packing fails are
    // skipped, so fewer than count frames can come back, and write_meeting gives up when none do.
    platform::SyntheticCaptureSource camera;
    camera.start(160, 120);
    std::vector<uint8_t> rgb(160 * 120 * 3);
    VideoFrameEncoder encoder;
    VideoStreamPacker packer;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        camera.grab(rgb);
        CodedVideoFrame coded;
        VideoSendBuffers buffers;
        if (encoder.encode(i, 70, rgb, coded) != 0 || packer.pack(coded, buffers.streams) != 0)
            continue;
        buffers.frame_kind = coded.frame_kind;
        buffers.quality = coded.quality;
        std::vector<uint8_t> frame;
        if (build_video_frame(buffers, frame) > 0)
            frames.push_back(std::move(frame));
    }
    return frames;
}

// A packed desktop tile of about the size a 320 x 180 JPEG has.
std::string tile_file(const std::string& dir, int n)
{
    // Seeded by n, so each tile's bytes are the same in every run; values below 64 keep the data
    // partly compressible. Returns the path of the compressed copy, which is the path the desk
    // records are given.
    std::mt19937 random(static_cast<unsigned>(n));
    std::string bytes(9000, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() % 64);
    std::string plain = dir + "/tile" + std::to_string(n) + ".jpg";
    std::ofstream(plain, std::ios::binary) << bytes;
    std::string z = plain + ".z";
    z_compress_file(plain, z);
    return z;
}

board_action stroke(int i)
{
    board_action a;
    // Every fifth stroke (i % 5 == 4) is a rectangle and the rest are lines; coordinates are a
    // fixed function of i and k within 0..1499.
    a.kind = i % 5 == 4 ? ACTION_RECT : ACTION_LINE;
    a.set_gesture_end(1);
    for (size_t k = 0; k < a.data.size(); ++k)
        a.data[k] = static_cast<int32_t>((i * 37 + static_cast<int>(k) * 11) % 1500);
    return a;
}

// The meeting, written record by record with the clock moved to each record's moment.
bool write_meeting(const std::string& path, const std::string& dir)
{
    int64_t now = 0;
    // The time source reads now by reference, so advancing now in the loop below moves every
    // record's time with it; it is cleared again after the recording stops.
    set_record_time_source([&now] { return meeting_time(now); });
    if (recorder().start(path) != 0)
        return false;
    // Two tones so the two talkers' blocks differ.
    const std::vector<uint8_t> talk[2] = { talk_block(8), talk_block(19) };
    const std::vector<std::vector<uint8_t>> frames = video_frames(8);
    std::vector<std::string> tiles;
    for (int n = 0; n < 12; ++n)
        tiles.push_back(tile_file(dir, n));
    if (frames.empty())
        return false;
    const int64_t action_every_ms = meeting_ms / board_actions;
    int actions = 0, frame = 0, tile = 0, chats = 0;
    for (now = 0; now < meeting_ms; now += step_ms) {
        if (now % talk_every_ms == 0) {
            for (int t = 0; t < 2; ++t) {
                const std::vector<uint8_t>& data = talk[t];
                // The first field carries the block's length and the second 501 + t, the number
                // that tells the two talkers apart.
                int32_t fields[6] = { static_cast<int32_t>(data.size()), 501 + t, 8000, 0, 0, 0 };
                recorder().append(record_type_transform_talk, { { fields, sizeof fields }, { data.data(), data.size() } },
                                  "playback_read_bench");
            }
        }
        // Both senders record on each 200 ms tick, 5 fps each, and share one frame counter, so
        // they take turns through the coded frames.
        if (now % video_every_ms == 0)
            for (int sender : { 501, 502 })
                record_video(frames[static_cast<size_t>(frame++) % frames.size()], sender, 1, 1);
        // At 360 ms apart the 20,000 actions just fill the two hours; every fiftieth (actions % 50
        // == 49) is a text action carrying the 29-character line, the rest plain strokes.
        if (now % action_every_ms == 0 && actions < board_actions) {
            board_action a = stroke(actions);
            if (actions % 50 == 49)
                record_text(a, actions % 10, "The plan for the next quarter", 29);
            else
                record_general_action(a, actions % 10);
            ++actions;
        }
        if (now % tile_every_ms == 0) {
            // Cycles through the twelve tile files; the two indices walk 36 positions, the first
            // changing fastest, so each position repeats every 36 seconds.
            record_share_desk_action(tiles[static_cast<size_t>(tile) % tiles.size()].c_str(), tile % 6, (tile / 6) % 6);
            ++tile;
        }
        if (now % chat_every_ms == 0) {
            // One line every 20 s, 360 in all; building the suffix with an explicit length of 6
            // keeps its leading zero byte, where a plain string literal would end.
            std::string line = "line " + std::to_string(chats++) + " of the meeting's chat" + std::string("\0\x10\x20\x30\x0c\x01", 6);
            receive_chat_text(line.data(), line.size(), 1);
        }
    }
    recorder().stop();
    set_record_time_source(nullptr);
    return true;
}

// The result of one timed pass; records stays 0 for the plain read.
struct Pass {
    double ms = 0;
    size_t records = 0;
    uint64_t check = 0;  // keeps the work from being left out
};

// Reads in 1 MiB chunks and adds the last byte of each to check, the least work that still touches
// the data.
Pass plain_read(const std::string& path)
{
    Pass p;
    auto start = Clock::now();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> buffer(1 << 20);
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        p.check += buffer[n - 1];
    std::fclose(f);
    p.ms = ms_since(start);
    return p;
}

// What the playback thread does for every record, less handing it on and waiting.
Pass reader_pass(const std::string& path)
{
    Pass p;
    auto start = Clock::now();
    // The computed sleep goes into check instead of being waited out; a file whose head does not
    // read gives a pass with zero records.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    RecordReader reader(f);
    if (reader.read_file_head()) {
        record_head head {};
        PlaybackPace pace;
        std::span<const uint8_t> body;
        while (reader.next(head, body) == RecordRead::record) {
            p.check += pace.sleep_ms(head.time, 0);
            if (!body.empty())
                p.check += body.back();
            pace.handled(head, 0);
            ++p.records;
        }
    }
    std::fclose(f);
    p.ms = ms_since(start);
    return p;
}

} // namespace

int main()
{
    TempHome home;
    ScriptedMessageBoxes boxes;
    set_message_box_presenter(&boxes);
    create_work_folders();
    const std::string path = home.root() + "/two_hours.mrd";
    auto made = Clock::now();
    if (!write_meeting(path, home.root())) {
        std::printf("playback_read_bench: the recording could not be written\n");
        return 1;
    }
    // Size in MiB; the rates printed below are MiB per second.
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::printf("a two-hour recording: %.1f MB written in %.1f s\n", mb, ms_since(made) / 1000);
    plain_read(path);  // both passes read from the page cache
    std::vector<double> plain_ms, reader_ms;
    Pass last;
    // Plain reads and reader passes alternate within each round so both meet the same cache and
    // load conditions; last keeps the final pass for its record count.
    for (int r = 0; r < rounds; ++r) {
        plain_ms.push_back(plain_read(path).ms);
        last = reader_pass(path);
        reader_ms.push_back(last.ms);
    }
    // The ratio of medians: a plain read of 100 ms and a reader pass of 140 ms print 1.40, under
    // the 1.5 target.
    const double plain = median(plain_ms), reading = median(reader_ms);
    std::printf("plain sequential read: %.1f ms (%.0f MB/s)\n", plain, mb / (plain / 1000));
    std::printf("playback reader, every record, no waits: %.1f ms for %zu records (%.0f MB/s)\n", reading, last.records,
                mb / (reading / 1000));
    std::printf("reader / plain read: %.2f (target <= 1.5)\n", reading / plain);
    std::filesystem::remove(path);
    set_message_box_presenter(nullptr);
    return 0;
}

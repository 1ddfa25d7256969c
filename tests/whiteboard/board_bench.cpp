// Benchmarks of the whiteboard: the receive path of relayed actions and the
// meeting recording's writer. Prints rates; asserts nothing. Each rate
// stands beside its floor measured in the same run (what the machine does
// with the same bytes and nothing else), so a slower machine is told from
// slower code: the apply beside a copy of each action into an array, the
// recording beside a plain fwrite and fflush of records of the same size.

#include "bench/bench_figure.h"
#include "core/meeting_record.h"
#include "core/messages.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_recording.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int action_count = 100000;
constexpr int runs = 5;  // each figure is the best of these

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

board_action stroke_segment(int i)
{
    board_action a;
    a.kind = ACTION_LINE;
    a.set_gesture_end(i % 10 == 9 ? 1 : 0);
    a.data = { i % 1600, i % 1000, (i + 3) % 1600, (i + 2) % 1000, 2, 0, 0, 0, 0 };
    return a;
}

// The floor of the apply: each action's bytes copied into an array that
// holds them all.
double copy_actions_seconds()
{
    std::vector<board_action> page(static_cast<size_t>(action_count));
    std::string body(sizeof(board_action), '\0');
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < action_count; ++i) {
        board_action a = stroke_segment(i);
        std::memcpy(body.data(), &a, sizeof a);
        std::memcpy(&page[static_cast<size_t>(i)], body.data(), body.size());
    }
    double s = seconds_since(start);
    // Read back, so the copies are not left out.
    volatile int32_t sink = page[static_cast<size_t>(action_count / 2)].data[0];
    (void)sink;
    return s;
}

void bench_receive()
{
    double best = 1e9;
    int held = 0;
    for (int run = 0; run < runs; ++run) {
        board_model_setup();
        std::string body(sizeof(board_action), '\0');
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < action_count; ++i) {
            board_action a = stroke_segment(i);
            std::memcpy(body.data(), &a, sizeof a);
            board_dispatch_message(WireHead { 0, 0, MSG_BOARD_LINE, static_cast<int>(body.size()) }, body.data(),
                                   static_cast<int>(body.size()));
        }
        best = std::min(best, seconds_since(start));
        held = g_board[0].visible_count;
        board_model_free();
    }
    double floor = 1e9;
    for (int run = 0; run < runs; ++run)
        floor = std::min(floor, copy_actions_seconds());
    std::printf("board receive: %d relayed actions applied to one page in %.4f s: %.0f actions/s (page holds %d)\n",
                action_count, best, action_count / best, held);
    std::printf("  floor, each action copied into an array: %.0f actions/s; the apply takes %.1f times the copy\n",
                action_count / floor, best / floor);
    bench_figure("board apply, times a copy of the actions", best / floor, "x");
}

// The floor of the recording: records of that many bytes written with
// fwrite and flushed one by one into a file in the same folder.
double plain_records_seconds(const std::string& folder, size_t record_bytes)
{
    std::string path = folder + "/plain.bin";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::string record(record_bytes, 'r');
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < action_count; ++i) {
        std::memcpy(record.data(), &i, sizeof i);
        std::fwrite(record.data(), 1, record.size(), out);
        std::fflush(out);
    }
    double s = seconds_since(start);
    std::fclose(out);
    unlink(path.c_str());
    return s;
}

void bench_record()
{
    char folder[] = "/tmp/tamblo_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return;
    }
    std::string path = std::string(folder) + "/bench.mrd";
    double best = 1e9;
    double per_record = 0;
    for (int run = 0; run < runs; ++run) {
        if (recorder().start(path) != 0)
            return;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < action_count; ++i)
            record_general_action(stroke_segment(i), i % board_count);
        best = std::min(best, seconds_since(start));
        recorder().stop();
        struct stat st {};
        stat(path.c_str(), &st);
        per_record = static_cast<double>(st.st_size - static_cast<off_t>(record_file_head_len)) / action_count;
        unlink(path.c_str());
    }
    size_t record_bytes = static_cast<size_t>(std::lround(per_record));
    double floor = 1e9;
    for (int run = 0; run < runs; ++run)
        floor = std::min(floor, plain_records_seconds(folder, record_bytes));
    std::printf("recording: %d whiteboard records in %.3f s: %.0f records/s, %.1f bytes/record (flushed one by one)\n",
                action_count, best, action_count / best, per_record);
    std::printf("  floor, fwrite and fflush of %zu-byte records: %.0f records/s; the recorder runs at %.2f of it\n",
                record_bytes, action_count / floor, floor / best);
    bench_figure("board recording, share of fwrite+fflush", floor / best, "");
    rmdir(folder);
}

} // namespace

int main()
{
    bench_receive();
    bench_record();
    return 0;
}

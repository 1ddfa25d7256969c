/*
 * Tests VideoCaptureTicker, which grabs a camera picture, codes it and hands it to the frame
 * sender through the send buffers guarded by g_video_send_lock. RecordingSender stands in for the
 * sender: it records each start with the frame kind and byte total it finds, can decode each frame
 * it sends, and sets frame_sent only when delivers is true. The fixture resets the size index,
 * quality and buffers, installs the recorder, and starts a still synthetic camera at 320 x 240.
 * Tests cover the key and delta order, retries while a frame is unsent, missing cameras, a held
 * lock, key frames dropped before sending and new connections.
 */
#include "media/video_send.h"

#include "core/connections.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <semaphore>
#include <thread>

namespace {

// Records each start; marks the frame sent when told to, as the real sender
// does once the frame is out.
class RecordingSender : public VideoFrameSender {
public:
    void start_video_frame_sender() override
    {
        ++starts;
        // If the lock is not free within 100 ms, the start is recorded as -1 and the buffers,
        // frame_sent included, are left unchanged.
        platform::TimedLockWait wait(g_video_send_lock, 100);
        if (!wait) {
            kinds.push_back(-1); // started while someone else holds the buffers
            return;
        }
        VideoSendBuffers& buffers = video_send_buffers();
        kinds.push_back(buffers.frame_kind);
        total_bytes.push_back(0);
        for (const std::vector<uint8_t>& s : buffers.streams)
            total_bytes.back() += s.size();
        if (receiver) {
            std::array<std::span<const uint8_t>, video_stream_count> spans;
            for (size_t i = 0; i < video_stream_count; ++i)
                spans[i] = buffers.streams[i];
            receiver->decode(buffers.frame_kind, buffers.quality, buffers.size_index, spans, received_picture);
        }
        // With delivers false, frame_sent stays unset, so the ticker sees the frame as still
        // pending on its next tick.
        if (delivers)
            buffers.frame_sent = true;
    }
    int starts = 0;
    bool delivers = true;
    // Decodes every frame it sends, as a receiving client would.
    VideoFrameDecoder* receiver = nullptr;
    std::vector<uint8_t> received_picture;
    std::vector<int> kinds;
    std::vector<size_t> total_bytes;
};

class VideoTicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_video_size_index = 1;
        set_video_size_by_index();
        g_video_quality = 80;
        {
            // The reset is done under the send lock, like every other access to the buffers.
            platform::TimedLockWait wait(g_video_send_lock, 3000);
            video_send_buffers() = VideoSendBuffers {};
        }
        // TearDown clears the sender again, so the global never points at a destroyed fixture
        // member.
        set_video_frame_sender(&sender);
        ASSERT_EQ(camera.start(320, 240), 0);
        camera.set_motion(false);
    }
    void TearDown() override { set_video_frame_sender(nullptr); }

    TempHome home;
    RecordingSender sender;
    platform::SyntheticCaptureSource camera;
    VideoCaptureTicker ticker;
};

TEST_F(VideoTicker, StillCameraSendsKeyThenDeltasThenKey)
{
    for (int n = 0; n < 13; ++n)
        ASSERT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    std::vector<int> want(13, video_frame_kind_delta);
    want[0] = want[12] = video_frame_kind_key;
    EXPECT_EQ(sender.kinds, want);
    EXPECT_EQ(sender.starts, 13);
    EXPECT_GT(sender.total_bytes[0], 1000u);
    // With a still camera each delta lists no blocks, so only the packing overhead remains.
    EXPECT_LT(sender.total_bytes[1], 100u); // six empty zlib streams

    // What the sender finds decodes to the camera's picture.
    VideoSendBuffers& buffers = video_send_buffers();
    EXPECT_EQ(buffers.quality, 80);
    EXPECT_EQ(buffers.size_index, 1);
    std::array<std::span<const uint8_t>, video_stream_count> spans;
    for (size_t i = 0; i < video_stream_count; ++i)
        spans[i] = buffers.streams[i];
    VideoFrameDecoder decoder;
    std::vector<uint8_t> decoded;
    ASSERT_EQ(decoder.decode(buffers.frame_kind, buffers.quality, buffers.size_index, spans, decoded), 0);
    EXPECT_EQ(decoded.size(), ticker.picture().size());
}

TEST_F(VideoTicker, UnsentFrameRetriesTheSenderNineTimesThenCodesAnew)
{
    LogCapture log;
    sender.delivers = false;
    ASSERT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    for (int n = 1; n <= 9; ++n) {
        // Each of these ticks only restarts the sender for the unsent frame and counts one more
        // failure.
        ASSERT_EQ(ticker.tick(&camera), VideoTickResult::retried_sender) << n;
        EXPECT_EQ(ticker.send_fail_count(), n);
    }
    EXPECT_FALSE(log.contains("do_dct_video send_fail_count==10\n"));
    // The tenth failure is logged, the count goes back to 0, and a new frame is coded. That makes
    // 11 starts: one frame, nine retries and one new frame.
    EXPECT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    EXPECT_TRUE(log.contains("do_dct_video send_fail_count==10\n"));
    EXPECT_EQ(ticker.send_fail_count(), 0);
    EXPECT_EQ(sender.starts, 11);
    EXPECT_EQ(sender.kinds.size(), 11u);
}

TEST_F(VideoTicker, NoCameraOrAWrongSizeCodesNothing)
{
    // Both a missing camera and a 160 x 120 camera, which does not match size index 1, code
    // nothing and never start the sender.
    EXPECT_EQ(ticker.tick(nullptr), VideoTickResult::no_frame);
    platform::SyntheticCaptureSource small;
    ASSERT_EQ(small.start(160, 120), 0);
    EXPECT_EQ(ticker.tick(&small), VideoTickResult::no_frame);
    EXPECT_EQ(sender.starts, 0);
    platform::TimedLockWait wait(g_video_send_lock, 3000);
    EXPECT_TRUE(video_send_buffers().frame_sent);
}

TEST_F(VideoTicker, HeldSendLockLeavesTheBuffersAlone)
{
    ScriptedMessageBoxes boxes;
    std::atomic<bool> release { false };
    std::atomic<bool> holding { false };
    std::thread holder([&] {
        platform::TimedLockWait wait(g_video_send_lock, 3000);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // The tick must not run until the holder thread really owns the lock.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The sent flag cannot be read, so the frame counts as pending.
    EXPECT_EQ(ticker.tick(&camera), VideoTickResult::retried_sender);
    release = true;
    holder.join();
    // The sender was started once while the lock was held, so its own 100 ms wait failed.
    EXPECT_EQ(sender.kinds, std::vector<int>{ -1 });
    platform::TimedLockWait wait(g_video_send_lock, 3000);
    EXPECT_TRUE(video_send_buffers().frame_sent);
    for (const std::vector<uint8_t>& s : video_send_buffers().streams)
        EXPECT_TRUE(s.empty());
}

// A camera that lets the test act between the grab and the coding.
class CameraWithGrabHook : public platform::SyntheticCaptureSource {
public:
    // The hook runs after the picture is taken but before the ticker codes it.
    int grab(std::span<uint8_t> out) override
    {
        int rc = SyntheticCaptureSource::grab(out);
        if (on_grab)
            on_grab();
        return rc;
    }
    std::function<void()> on_grab;
};

// Mean absolute difference per byte. Mismatched or empty inputs return 255, the largest possible
// value, so any below-8 check on them fails.
double mean_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

// A key frame that never reached the send buffers must not be what the next
// frames are coded against: receivers still hold the key before it.
TEST_F(VideoTicker, AFrameDroppedBeforeSendingIsNotWhatTheNextFramesReferTo)
{
    ScriptedMessageBoxes boxes;
    VideoFrameDecoder receiver;
    sender.receiver = &receiver;
    CameraWithGrabHook scene_camera;
    ASSERT_EQ(scene_camera.start(320, 240), 0);
    scene_camera.set_motion(false);

    ASSERT_EQ(ticker.tick(&scene_camera), VideoTickResult::coded);
    EXPECT_LT(mean_difference(sender.received_picture, ticker.picture()), 8.0);

    // A new scene, and the send lock held from the grab on: the key frame of
    // the new scene is coded and then dropped.
    scene_camera.cut_scene();
    std::binary_semaphore held { 0 };
    std::atomic<bool> release { false };
    std::thread holder;
    // The hook starts a thread that takes the send lock and blocks the grab until the lock is
    // held. The ticker's own wait for the lock then fails after coding the new key frame.
    scene_camera.on_grab = [&] {
        holder = std::thread([&] {
            platform::TimedLockWait wait(g_video_send_lock, 3000);
            held.release();
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        held.acquire();
    };
    EXPECT_EQ(ticker.tick(&scene_camera), VideoTickResult::lock_failed);
    release = true;
    holder.join();
    // Clearing the hook keeps later grabs from starting another holder thread.
    scene_camera.on_grab = nullptr;
    ASSERT_EQ(boxes.texts(), std::vector<std::string> { "wait failed for g_mutex_send_video in CDlgShowMe.do_dct_video." });

    // The receiver shows the new scene after the next frame.
    ASSERT_EQ(ticker.tick(&scene_camera), VideoTickResult::coded);
    EXPECT_EQ(sender.kinds.back(), video_frame_kind_key);
    EXPECT_LT(mean_difference(sender.received_picture, ticker.picture()), 8.0);
    // Once the new key has been delivered, deltas resume against it.
    EXPECT_EQ(ticker.tick(&scene_camera), VideoTickResult::coded);
    EXPECT_EQ(sender.kinds.back(), video_frame_kind_delta);
}

} // namespace

TEST_F(VideoTicker, ANewApplicationConnectionStartsWithAKeyFrame)
{
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    // Bumping the count of application connections makes the next coded frame a key frame, so a
    // newly connected client gets a full picture.
    ++g_app_sock_identifications;
    ASSERT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    ASSERT_EQ(ticker.tick(&camera), VideoTickResult::coded);
    EXPECT_EQ(sender.kinds, (std::vector<int> { video_frame_kind_key, video_frame_kind_delta, video_frame_kind_delta,
                                                video_frame_kind_key, video_frame_kind_delta }));
}

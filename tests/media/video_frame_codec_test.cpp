/*
 * Tests the video frame codec from end to end: VideoFrameEncoder turns an RGB picture into a
 * CodedVideoFrame, VideoStreamPacker packs its streams, and VideoFrameDecoder rebuilds the picture
 * from spans over the packed bytes. Test pictures come from scene(), and psnr() judges the decoded
 * result. The encoder keeps state between calls, namely the key picture and a counter of frames
 * since the key. So the order of encode calls in each test decides whether a key or a delta frame
 * comes out. The decoder also keeps key planes, and delta frames decode against them.
 */
#include "media/video_frame_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A smooth scene with a few hard edges, the kind a camera sees.
std::vector<uint8_t> scene(int width, int height, int variant)
{
    // Three bytes per pixel, R, G, B, in row order. The size is widened to size_t before
    // multiplying so that large frames cannot overflow int.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            double fx = double(x) / width;
            double fy = double(y) / height;
            // Each channel stays inside 0..255 (red 20..220, green 60..210, blue 50..230), so none
            // of the casts wrap.
            p[0] = static_cast<uint8_t>(120 + 100 * std::sin(6 * fx + variant) * fy);
            p[1] = static_cast<uint8_t>(60 + 150 * fx * (1 - fy));
            p[2] = static_cast<uint8_t>(200 - 120 * fy + 30 * std::cos(9 * fy + 2 * variant));
            // Box centre, e.g. variant 1 at 160 wide: (37 + 53) % 160 = 90. With half sizes 160/8
            // = 20 and 120/6 = 20, the box covers 39 by 39 pixels around (90, 60).
            int cx = (variant * 37 + width / 3) % width;
            if (std::abs(x - cx) < width / 8 && std::abs(y - height / 2) < height / 6) {
                p[0] = 240;
                p[1] = 220;
                p[2] = static_cast<uint8_t>(40 + variant * 20);
            }
        }
    }
    return rgb;
}

// Mean squared error over every byte, turned into decibels. For example, an mse of 65.025 gives 10
// * log10(65025 / 65.025) = 30 dB. Identical inputs would make the log infinite, so they return 99
// instead. Callers must pass equal, non-empty sizes.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    double mse = sum / double(a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The spans returned by spans() view the vectors in streams, so they are valid only while this
// Packed lives and its streams are not resized.
struct Packed {
    std::array<std::vector<uint8_t>, video_stream_count> streams;
    std::array<std::span<const uint8_t>, video_stream_count> spans() const
    {
        std::array<std::span<const uint8_t>, video_stream_count> s;
        for (size_t i = 0; i < video_stream_count; ++i)
            s[i] = streams[i];
        return s;
    }
};

// EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions returning
// void.
Packed pack(const CodedVideoFrame& frame)
{
    Packed p;
    VideoStreamPacker packer;
    EXPECT_EQ(packer.pack(frame, p.streams), 0);
    return p;
}

TEST(VideoFrameCodec, RoundTripKeepsAPsnrFloorPerQuality)
{
    // Floors a little below what the codec reaches on this scene at 160 x 120
    // (larger frames do better); the chroma sampling bounds them all.
    struct Case {
        int quality;
        double floor_db;
    };
    const Case cases[] = { { 50, 27.2 }, { 60, 28.3 }, { 70, 29.2 }, { 80, 29.6 }, { 90, 29.9 }, { 100, 30.1 } };
    for (int size_index : { 0, 1, 2 }) {
        VideoFrameSize size = video_frame_size(size_index);
        std::vector<uint8_t> picture = scene(size.width, size.height, 1);
        double previous_db = 0;
        for (const Case& c : cases) {
            VideoFrameEncoder encoder;
            CodedVideoFrame frame;
            ASSERT_EQ(encoder.encode(size_index, c.quality, picture, frame), 0);
            ASSERT_EQ(frame.frame_kind, video_frame_kind_key);
            EXPECT_EQ(frame.quality, c.quality);
            Packed packed = pack(frame);
            VideoFrameDecoder decoder;
            std::vector<uint8_t> decoded;
            ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, size_index, packed.spans(), decoded), 0);
            ASSERT_EQ(decoded.size(), picture.size());
            double db = psnr(picture, decoded);
            EXPECT_GE(db, c.floor_db) << "quality " << c.quality << " size " << size_index;
            // A 0.05 dB slack for rounding. previous_db starts at 0, so the first quality of each
            // size always passes this check.
            EXPECT_GE(db, previous_db - 0.05) << "quality " << c.quality << " size " << size_index;
            previous_db = db;
        }
    }
}

TEST(VideoFrameCodec, StillSceneGivesKeyThenElevenEmptyDeltasThenKey)
{
    std::vector<uint8_t> picture = scene(320, 240, 2);
    VideoFrameEncoder encoder;
    VideoFrameDecoder decoder;
    std::vector<uint8_t> key_decoded;
    for (int n = 1; n <= 14; ++n) {
        CodedVideoFrame frame;
        ASSERT_EQ(encoder.encode(1, 80, picture, frame), 0);
        // The key frame counter counts delta frames since the last key. It reaches 11 after frame
        // 12, so frame 13 is coded as a key frame again.
        bool want_key = n == 1 || n == 13;
        ASSERT_EQ(frame.frame_kind, want_key ? video_frame_kind_key : video_frame_kind_delta) << "frame " << n;
        if (!want_key) {
            for (const std::vector<uint8_t>& s : frame.streams)
                EXPECT_TRUE(s.empty()) << "frame " << n;
        }
        std::vector<uint8_t> decoded;
        Packed packed = pack(frame);
        ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, 1, packed.spans(), decoded), 0);
        // Every later frame, the second key included, must decode to exactly the bytes of frame 1.
        // Empty deltas reproduce the key picture, and a repeated key is decoded identically.
        if (n == 1)
            key_decoded = decoded;
        else
            EXPECT_EQ(decoded, key_decoded) << "frame " << n;
    }
    // Frame 13 reset the count and frame 14 was one delta.
    EXPECT_EQ(encoder.key_frame_counter(), 1);
}

TEST(VideoFrameCodec, SceneCutForcesAKeyFrameAndASmallChangeStaysDelta)
{
    VideoFrameEncoder encoder;
    CodedVideoFrame frame;
    std::vector<uint8_t> first = scene(160, 120, 0);
    ASSERT_EQ(encoder.encode(0, 70, first, frame), 0);
    ASSERT_EQ(frame.frame_kind, video_frame_kind_key);

    // A small patch changes: a delta frame listing only those blocks.
    std::vector<uint8_t> patched = first;
    // A 16 by 16 pixel square at x 40..55, y 16..31 is set to near black in all three channels.
    for (int y = 16; y < 32; ++y)
        for (int x = 40; x < 56; ++x)
            for (int c = 0; c < 3; ++c)
                patched[(static_cast<size_t>(y) * 160 + x) * 3 + c] = 10;
    ASSERT_EQ(encoder.encode(0, 70, patched, frame), 0);
    EXPECT_EQ(frame.frame_kind, video_frame_kind_delta);
    EXPECT_EQ(encoder.key_frame_counter(), 1);
    EXPECT_FALSE(frame.streams[video_stream_y].empty());
    // The side stream is read as three-byte entries, one per changed block, so its length must
    // divide by 3.
    EXPECT_EQ(frame.streams[video_stream_y_side].size() % 3, 0u);
    EXPECT_LE(frame.streams[video_stream_y_side].size() / 3, 6u); // the patch covers 4 to 6 blocks

    // A new scene: a key frame at once, and the counter starts again.
    std::vector<uint8_t> other(first.size());
    // Inverting every byte changes the whole picture, which the encoder treats as a scene cut.
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<uint8_t>(255 - first[i]);
    ASSERT_EQ(encoder.encode(0, 70, other, frame), 0);
    EXPECT_EQ(frame.frame_kind, video_frame_kind_key);
    EXPECT_EQ(encoder.key_frame_counter(), 0);
    // On a key frame the encoder stores the input itself as its reference picture.
    EXPECT_EQ(encoder.key_frame_picture(), other);
}

TEST(VideoFrameCodec, DeltaDecodesAgainstTheKeyAndLeavesTheKeyPlanes)
{
    VideoFrameEncoder encoder;
    VideoFrameDecoder decoder;
    std::vector<uint8_t> first = scene(160, 120, 0);
    CodedVideoFrame frame;
    std::vector<uint8_t> decoded;
    encoder.encode(0, 90, first, frame);
    Packed key = pack(frame);
    ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, 0, key.spans(), decoded), 0);
    std::vector<uint8_t> key_decoded = decoded;

    std::vector<uint8_t> moved = first;
    // Only the red channel changes, in a 32 by 24 pixel area, so the frame is still close enough
    // to the key to be coded as a delta.
    for (int y = 48; y < 72; ++y)
        for (int x = 64; x < 96; ++x)
            moved[(static_cast<size_t>(y) * 160 + x) * 3] = 0;
    encoder.encode(0, 90, moved, frame);
    ASSERT_EQ(frame.frame_kind, video_frame_kind_delta);
    Packed delta = pack(frame);
    ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, 0, delta.spans(), decoded), 0);
    EXPECT_GE(psnr(moved, decoded), 28.0);
    // The delta must really change the output, not just pass the PSNR check by repeating the key.
    EXPECT_NE(decoded, key_decoded);

    // An empty delta after it shows the key frame again, not the last delta.
    encoder.encode(0, 90, first, frame);
    ASSERT_EQ(frame.frame_kind, video_frame_kind_delta);
    Packed empty = pack(frame);
    ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, 0, empty.spans(), decoded), 0);
    EXPECT_EQ(decoded, key_decoded);
}

TEST(VideoFrameCodec, ForgottenKeyDecodesTheNextDeltaAsAFreshDecoderDoes)
{
    VideoFrameEncoder encoder;
    std::vector<uint8_t> first = scene(160, 120, 0);
    CodedVideoFrame frame;
    encoder.encode(0, 90, first, frame);
    Packed key = pack(frame);
    std::vector<uint8_t> moved = first;
    for (int y = 48; y < 72; ++y)
        for (int x = 64; x < 96; ++x)
            moved[(static_cast<size_t>(y) * 160 + x) * 3] = 0;
    encoder.encode(0, 90, moved, frame);
    ASSERT_EQ(frame.frame_kind, video_frame_kind_delta);
    Packed delta = pack(frame);

    VideoFrameDecoder used;
    std::vector<uint8_t> decoded;
    ASSERT_EQ(used.decode(video_frame_kind_key, 90, 0, key.spans(), decoded), 0);
    // After forget_key the decoder must behave as if it had never seen the key, so the delta gives
    // the same bytes as on a fresh decoder.
    used.forget_key();
    ASSERT_EQ(used.decode(frame.frame_kind, frame.quality, 0, delta.spans(), decoded), 0);
    VideoFrameDecoder fresh;
    std::vector<uint8_t> fresh_decoded;
    ASSERT_EQ(fresh.decode(frame.frame_kind, frame.quality, 0, delta.spans(), fresh_decoded), 0);
    EXPECT_EQ(decoded, fresh_decoded);
}

TEST(VideoFrameCodec, SizeChangeStartsWithAKeyFrame)
{
    VideoFrameEncoder encoder;
    CodedVideoFrame frame;
    encoder.encode(0, 70, scene(160, 120, 0), frame);
    // Switching from size index 0 to 2 must not produce a delta against a picture of another size.
    encoder.encode(2, 70, scene(640, 480, 0), frame);
    EXPECT_EQ(frame.frame_kind, video_frame_kind_key);
    EXPECT_EQ(frame.size_index, 2);
    // A 100-byte picture does not match the pixel count of size index 2, so encode refuses it with
    // -1.
    EXPECT_EQ(encoder.encode(2, 70, std::vector<uint8_t>(100), frame), -1);
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t h = 1469598103934665603ull)
{
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

TEST(VideoFrameCodec, EveryBuildCodesAndDecodesTheSameBytes)
{
    // Other clients decode what this one codes: the bytes must not depend on
    // the processor or the build (vector clones, baseline and unoptimised
    // builds agree). The values were taken once and stay fixed.
    std::vector<uint8_t> picture(320 * 240 * 3);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* p = &picture[(static_cast<size_t>(y) * 320 + x) * 3];
            p[0] = static_cast<uint8_t>(x * 7 / 9 + y / 3);
            p[1] = static_cast<uint8_t>((x * y) >> 7);
            p[2] = (x / 40 + y / 30) % 2 ? 230 : static_cast<uint8_t>(255 - y);
        }
    VideoFrameEncoder encoder;
    CodedVideoFrame frame;
    ASSERT_EQ(encoder.encode(1, 70, picture, frame), 0);
    uint64_t coded = 1469598103934665603ull;
    for (const std::vector<uint8_t>& s : frame.streams)
        coded = fnv1a(s, coded);
    Packed packed = pack(frame);
    VideoFrameDecoder decoder;
    std::vector<uint8_t> decoded;
    ASSERT_EQ(decoder.decode(frame.frame_kind, frame.quality, 1, packed.spans(), decoded), 0);
    // Both hashes are fixed constants. Any change to how frames are coded or decoded changes them,
    // and then other clients could not decode this client's frames.
    EXPECT_EQ(coded, 8020172563068626250ull);
    EXPECT_EQ(fnv1a(decoded), 17154990266923771092ull);
}

TEST(VideoFrameCodec, CorruptOrTruncatedStreamsFailWithoutHarm)
{
    VideoFrameEncoder encoder;
    CodedVideoFrame frame;
    encoder.encode(1, 70, scene(320, 240, 3), frame);
    Packed good = pack(frame);
    std::mt19937 rng(5);
    // Seeding with 5 makes the random damage repeatable. round % video_stream_count damages each
    // stream in turn, and every third round truncates the stream to half instead of overwriting
    // eight random bytes.
    for (int round = 0; round < 60; ++round) {
        Packed bad = good;
        std::vector<uint8_t>& s = bad.streams[static_cast<size_t>(round) % video_stream_count];
        if (round % 3 == 0)
            s.resize(s.size() / 2);
        else if (!s.empty())
            for (int k = 0; k < 8; ++k)
                s[rng() % s.size()] = static_cast<uint8_t>(rng());
        VideoFrameDecoder decoder;
        // A frame that fails leaves the last picture as it was; one that
        // decodes (a changed byte may still read) is a whole picture.
        const std::vector<uint8_t> last(17, 0x5a);
        // Seventeen bytes of 0x5a match no picture size, so output left untouched by a failed
        // decode is easy to tell apart.
        std::vector<uint8_t> decoded = last;
        // round % 2 alternates the frame kind between 0 and 1, so both kinds meet damaged input.
        if (decoder.decode(round % 2, 70, 1, bad.spans(), decoded) == 0)
            EXPECT_EQ(decoded.size(), 320u * 240u * 3u);
        else
            EXPECT_EQ(decoded, last);
    }
    // Raw coefficient bytes where zlib data belongs, and a size index out of range.
    VideoFrameDecoder decoder;
    std::vector<uint8_t> decoded;
    std::array<std::span<const uint8_t>, video_stream_count> raw;
    for (size_t i = 0; i < video_stream_count; ++i)
        raw[i] = frame.streams[i];
    // Unpacked streams together with size index 7 must fail, and decoded must stay empty.
    EXPECT_EQ(decoder.decode(1, 70, 7, raw, decoded), -1);
    EXPECT_TRUE(decoded.empty());
    // A failed key frame leaves the key planes: the next frame of changed blocks still decodes against the old key.
    EXPECT_EQ(decoder.decode(1, 70, 1, good.spans(), decoded), 0);
    std::vector<uint8_t> first = decoded;
    Packed broken = good;
    // Only stream 0 is cut, so the decode fails partway through a frame that started out well
    // formed.
    broken.streams[0].resize(broken.streams[0].size() / 2);
    EXPECT_EQ(decoder.decode(1, 70, 1, broken.spans(), decoded), -1);
    EXPECT_EQ(decoded, first);
}

} // namespace

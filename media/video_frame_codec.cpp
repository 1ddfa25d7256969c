/*
 * Codes camera frames for sending and decodes them on receipt. The encoder turns RGB into one luma
 * plane and two chroma planes, the chroma at width/2 by height/3. Each plane is DCT coded as a
 * delta frame (the changed blocks against the key frame's coefficients) or as a key frame. Each
 * plane produces a block stream and a side stream, six in all. The packer zlib-compresses all six
 * within the send capacities. The decoder inflates them, decodes them over its reference planes,
 * upsamples the chroma and converts back to RGB; only key frames replace its reference.
 */
#include "media/video_frame_codec.h"

#include "core/zlib_pack.h"

#include <algorithm>
#include <zlib.h>

// Any index other than 1 or 2 gives 160 x 120.
VideoFrameSize video_frame_size(int size_index)
{
    switch (size_index) {
    case 1: return { 320, 240 };
    case 2: return { 640, 480 };
    default: return { 160, 120 };
    }
}

// With the height rule below, a 320 x 240 frame has 160 x 80 chroma planes.
int video_chroma_width(int width) { return width / 2; }
int video_chroma_height(int height) { return height / 3; }

namespace {

struct PlaneGeometry {
    int width = 0;
    int height = 0;
    bool chroma = false;
};

// Plane 0 is luma, and planes 1 and 2 are chroma.
PlaneGeometry plane_geometry(const VideoFrameSize& size, size_t plane)
{
    if (plane == 0)
        return { size.width, size.height, false };
    return { video_chroma_width(size.width), video_chroma_height(size.height), true };
}

size_t pixel_count(const PlaneGeometry& g) { return static_cast<size_t>(g.width) * static_cast<size_t>(g.height); }

} // namespace

VideoFrameEncoder::VideoFrameEncoder() = default;

void VideoFrameEncoder::resize(int size_index)
{
    size_index_ = size_index;
    size_ = video_frame_size(size_index);
    for (size_t p = 0; p < planes_.size(); ++p) {
        PlaneGeometry g = plane_geometry(size_, p);
        // One block is 64 samples. For example, 320 x 240 luma has 1200 blocks and its 160 x 80
        // chroma has 200, each block with 3 side bytes.
        size_t blocks = pixel_count(g) / 64;
        PlaneState& state = planes_[p];
        state.samples.assign(pixel_count(g), 0);
        state.reference_coefficients.assign(blocks * 64, 0);
        state.reference_side.assign(blocks * 3, 0);
        state.new_coefficients.assign(blocks * 64, 0);
        state.new_side.assign(blocks * 3, 0);
        state.changed_map.assign(blocks, 0);
    }
    // The old reference does not fit the new size.
    key_frame_counter_ = first_key_frame_counter;
}

// Luma is coded first and may change at most max_changed_percent of its blocks, while chroma may
// change up to 100. If luma fails or changes too much, false is returned before any chroma is
// coded. luma_coded tells code_key whether new_coefficients holds this frame's luma.
bool VideoFrameEncoder::try_delta(CodedVideoFrame& out, bool& luma_coded)
{
    luma_coded = false;
    for (size_t p = 0; p < planes_.size(); ++p) {
        PlaneGeometry g = plane_geometry(size_, p);
        PlaneState& s = planes_[p];
        int out_len = 0;
        int side_len = 0;
        int percent = codec_.dct_encode_changed_blocks(g.width, g.height, s.changed_map, s.samples,
                                                       s.reference_coefficients, s.reference_side, change_threshold,
                                                       out.streams[p], out_len, out.streams[p + 3], side_len,
                                                       s.new_coefficients, s.new_side, g.chroma,
                                                       p == 0 ? max_changed_percent : 100);
        // Plane p's blocks go to stream p, and its side bytes go to stream p + 3.
        if (p == 0)
            luma_coded = percent >= 0;
        if (p == 0 && (percent < 0 || percent > max_changed_percent))
            return false;
    }
    return true;
}

void VideoFrameEncoder::code_key(CodedVideoFrame& out, int quality, std::span<const uint8_t> rgb, bool luma_coded)
{
    key_frame_picture_.assign(rgb.begin(), rgb.end());
    // The quality is read before it is set, so the luma from the delta try is reused only if it
    // was coded at the quality now in force.
    int tried_quality = codec_.quality();
    codec_.dct_codec_set_quality(quality);
    for (size_t p = 0; p < planes_.size(); ++p) {
        PlaneGeometry g = plane_geometry(size_, p);
        PlaneState& s = planes_[p];
        std::vector<uint8_t>& side = out.streams[p + 3];
        // A scene cut has had its luma coded at this quality by the delta
        // try: those are the key frame's coefficients.
        if (p == 0 && luma_coded && codec_.quality() == tried_quality) {
            s.reference_coefficients.swap(s.new_coefficients);
            s.reference_side.swap(s.new_side);
            dct_write_coded_blocks(s.reference_coefficients, out.streams[p]);
            side.assign(s.reference_side.begin(), s.reference_side.end());
            continue;
        }
        int side_len = 0;
        codec_.dct_encode_frame(g.width, g.height, s.samples, out.streams[p], s.reference_coefficients, side, side_len,
                                g.chroma);
        // The side bytes are stored as signed values into the reference side.
        std::transform(side.begin(), side.end(), s.reference_side.begin(),
                       [](uint8_t b) { return static_cast<int8_t>(b); });
    }
    // The reset lets up to max_delta_counter + 1 delta frames follow before a key frame is forced.
    key_frame_counter_ = 0;
}

int VideoFrameEncoder::encode(int size_index, int quality, std::span<const uint8_t> rgb, CodedVideoFrame& out)
{
    // An index out of range falls back to 0, the 160 x 120 size.
    if (size_index < 0 || size_index > 2)
        size_index = 0;
    if (size_index != size_index_)
        resize(size_index);
    size_t pixels = static_cast<size_t>(size_.width) * static_cast<size_t>(size_.height);
    // Input shorter than width*height*3 fails, and longer input is cut to that length.
    if (rgb.size() < pixels * 3)
        return -1;
    rgb = rgb.first(pixels * 3);

    rgb_to_yuv_subsampled(size_.width, size_.height, rgb, planes_[0].samples, planes_[1].samples,
                          planes_[2].samples);

    out.size_index = size_index;
    bool luma_coded = false;
    // A frame becomes a delta only if the counter allows it and try_delta succeeds; otherwise it
    // is coded as a key frame, reusing the luma from the try where it can.
    if (key_frame_counter_ <= max_delta_counter && try_delta(out, luma_coded)) {
        ++key_frame_counter_;
        out.frame_kind = video_frame_kind_delta;
    } else {
        code_key(out, quality, rgb, luma_coded);
        out.frame_kind = video_frame_kind_key;
    }
    // The frame carries the quality its key frame was coded with.
    out.quality = codec_.quality();
    return 0;
}

int VideoStreamPacker::pack(const CodedVideoFrame& frame, std::array<std::vector<uint8_t>, video_stream_count>& out)
{
    for (size_t i = 0; i < video_stream_count; ++i) {
        const std::vector<uint8_t>& raw = frame.streams[i];
        std::vector<uint8_t>& packed = out[i];
        // Each out[i] is cleared first. If a later stream fails, the earlier ones are left already
        // packed.
        packed.clear();
        // A stream that does not fit into the send buffer's capacity fails.
        int n = zlib_pack(raw.data(), raw.size(), scratch_.data(), video_send_capacity[i], zlib_pack_fastest);
        if (n < 0)
            return -1;
        packed.assign(scratch_.data(), scratch_.data() + n);
    }
    return 0;
}

int VideoFrameDecoder::decode(int frame_kind, int quality, int size_index,
                              const std::array<std::span<const uint8_t>, video_stream_count>& compressed,
                              std::vector<uint8_t>& rgb)
{
    if (size_index < 0 || size_index > 2)
        size_index = 0;
    // A delta for another size finds its reference planes reset to zeros, so it decodes against
    // blank planes.
    if (frame_kind != video_frame_kind_key && own_key_.size_index != size_index) {
        // Key planes of another size are useless; start from zero as a fresh window does.
        VideoFrameSize size = video_frame_size(size_index);
        for (size_t p = 0; p < 3; ++p)
            own_key_.planes[p].assign(pixel_count(plane_geometry(size, p)), 0);
        own_key_.size_index = size_index;
    }
    // own_key_ is both the reference and the place for a new key, so a key frame replaces what
    // later deltas use.
    return decode_with(frame_kind, quality, size_index, compressed, own_key_, &own_key_, rgb);
}

int VideoFrameDecoder::decode_with(int frame_kind, int quality, int size_index,
                                   const std::array<std::span<const uint8_t>, video_stream_count>& compressed,
                                   const VideoKeyPlanes& reference, VideoKeyPlanes* new_key, std::vector<uint8_t>& rgb)
{
    if (size_index < 0 || size_index > 2)
        return -1;
    bool is_key = frame_kind == video_frame_kind_key;
    // A key frame needs somewhere to put its planes, and a delta needs a reference of its own
    // size.
    if ((is_key && !new_key) || (!is_key && reference.size_index != size_index))
        return -1;
    VideoFrameSize size = video_frame_size(size_index);
    Cdct_codec codec;
    codec.dct_codec_set_quality(quality);
    codec.dct_codec_set_decoder_quality(quality);

    for (size_t p = 0; p < 3; ++p) {
        PlaneGeometry g = plane_geometry(size, p);
        std::vector<int32_t>& plane = work_planes_[p];
        // A key frame starts from zeros, and a delta starts from a copy of the reference planes.
        if (is_key)
            plane.assign(pixel_count(g), 0);
        else
            plane = reference.planes[p];
        // A delta frame lists at most every block behind its two position bytes.
        stream_.resize(pixel_count(g) + (is_key ? 0 : pixel_count(g) / 64 * 2));
        side_.resize(pixel_count(g) * 3 / 64);
        uLongf stream_len = static_cast<uLongf>(stream_.size());
        uLongf side_len = static_cast<uLongf>(side_.size());
        const std::span<const uint8_t>& zs = compressed[p];
        const std::span<const uint8_t>& zside = compressed[p + 3];
        // A stream that does not inflate, or would inflate past its plane, fails here.
        if (uncompress(stream_.data(), &stream_len, zs.data(), static_cast<uLong>(zs.size())) != Z_OK ||
            uncompress(side_.data(), &side_len, zside.data(), static_cast<uLong>(zside.size())) != Z_OK)
            return -1;
        std::span<const uint8_t> s(stream_.data(), stream_len);
        std::span<const uint8_t> sd(side_.data(), side_len);
        int r = is_key ? codec.dct_decode_frame(g.width, g.height, s, sd, plane, g.chroma)
                       : codec.dct_decode_changed_blocks(g.width, g.height, s, sd, plane, g.chroma);
        // When one plane fails, rgb and new_key are left untouched, even though the work planes
        // are partly overwritten.
        if (r != 0)
            return -1;
    }

    size_t pixels = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    u_full_.resize(pixels);
    v_full_.resize(pixels);
    chroma_upsample(size.width, size.height, work_planes_[1], u_full_);
    chroma_upsample(size.width, size.height, work_planes_[2], v_full_);
    rgb_.resize(pixels * 3);
    yuv_to_rgb(size.width, size.height, work_planes_[0], u_full_, v_full_, rgb_);
    // The swap hands over the picture, and rgb_ keeps the caller's old buffer to reuse.
    rgb.swap(rgb_);
    size_ = size;
    // Delta frames leave the reference as it was, so every delta decodes against the last key
    // frame.
    if (is_key) {
        new_key->planes.swap(work_planes_);
        new_key->size_index = size_index;
    }
    return 0;
}

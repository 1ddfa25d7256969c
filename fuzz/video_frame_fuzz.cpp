// The video frame decoder: one sender's frames (kind, quality, size and the
// six zlib streams) one after another through one decoder. Most frames are
// of the smallest size: a larger one only runs the same code over more
// blocks, at many times the cost, so an input has at most two of them.

#include "fuzz/fuzz_input.h"
#include "media/video_frame_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // One decoder for every input, its buffers made once; each input is a
    // new sender's stream.
    static VideoFrameDecoder decoder;
    static std::vector<uint8_t> rgb;
    decoder.forget_key();
    int larger_left = 2;
    for (int frame = 0; frame < 8 && !in.empty(); ++frame) {
        int kind = in.u8() & 1;
        int quality = in.u8();
        uint8_t size_pick = in.u8();
        int size_index = size_pick % 4; // 3 reads as 0
        if (size_index == 1 || size_index == 2) {
            if (size_pick < 0xf0 || larger_left == 0)
                size_index = 0;
            else
                --larger_left;
        }
        std::array<std::span<const uint8_t>, video_stream_count> streams;
        for (auto& stream : streams) {
            std::string_view bytes = in.bytes(in.u16());
            stream = { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() };
        }
        decoder.decode(kind, quality, size_index, streams, rgb);
    }
    return 0;
}

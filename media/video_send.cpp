/*
 * Runs one capture tick. It first reads whether the previous handed-over frame was sent or
 * dropped, and forces a key frame when the receivers may lack the reference. It then grabs and
 * codes a picture and zlib-packs its six streams outside the lock. Under g_video_send_lock it
 * swaps the packed streams into the shared send buffers, then starts the installed sender. The
 * send buffers and the installed sender are file-level state shared with the transport, and the
 * buffers are touched only under the lock.
 */
#include "media/video_send.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/global_state.h"
#include "core/message_box.h"

#include <atomic>

namespace {

// A single frame slot: each coded frame replaces the last one whole, so a frame still unsent after
// the retries is overwritten.
VideoSendBuffers send_buffers;
// Each use does one atomic load, so start_sender calls through the sender it loaded even if
// another is installed meanwhile.
std::atomic<VideoFrameSender*> installed_sender { nullptr };

void start_sender()
{
    if (VideoFrameSender* sender = installed_sender.load())
        sender->start_video_frame_sender();
}

struct PreviousFrame {
    bool sent = false;
    bool dropped = false;
};

// Clears frame_dropped as it reads it, so one drop forces only one key frame. On a lock timeout it
// reports sent=false, and tick then counts a send failure instead of coding.
PreviousFrame previous_frame()
{
    platform::TimedLockWait wait(g_video_send_lock, VideoCaptureTicker::send_lock_wait_ms);
    // Without the lock the flag cannot be read; treat the frame as pending.
    if (!wait)
        return {};
    PreviousFrame previous { send_buffers.frame_sent, send_buffers.frame_dropped };
    send_buffers.frame_dropped = false;
    return previous;
}

} // namespace

VideoSendBuffers& video_send_buffers() { return send_buffers; }

void set_video_frame_sender(VideoFrameSender* sender) { installed_sender = sender; }

VideoFrameSender* video_frame_sender() { return installed_sender.load(); }

VideoTickResult VideoCaptureTicker::tick(platform::CaptureSource* camera)
{
    PreviousFrame previous = previous_frame();
    // The dropped frame is already the encoder's reference, but receivers never got it.
    if (previous.dropped)
        encoder_.force_key_frame();
    // A new application connection: the server holds no key frame of ours.
    const int identifications = g_app_sock_identifications.load();
    if (identifications != identifications_seen_) {
        identifications_seen_ = identifications;
        encoder_.force_key_frame();
    }
    // Example: while a frame stays unsent, ticks with counts 1 to 9 only restart the sender. The
    // tenth (count 10, not below max_send_retries) logs and falls through to code a new frame over
    // it.
    if (!previous.sent) {
        ++send_fail_count_;
        if (send_fail_count_ < max_send_retries) {
            start_sender();
            return VideoTickResult::retried_sender;
        }
        dbg_log("do_dct_video send_fail_count==10\n");
    }
    send_fail_count_ = 0;

    if (!camera)
        return VideoTickResult::no_frame;
    int size_index = g_video_size_index;
    VideoFrameSize size = video_frame_size(size_index);
    // Sized for the configured frame size; a camera of another size or a failed grab yields no
    // frame and leaves the encoder untouched.
    picture_.resize(static_cast<size_t>(size.width) * size.height * 3);
    if (camera->width() != size.width || camera->height() != size.height || camera->grab(picture_) != 0)
        return VideoTickResult::no_frame;

    if (encoder_.encode(size_index, g_video_quality, picture_, frame_) != 0)
        return VideoTickResult::no_frame;
    last_frame_kind_ = frame_.frame_kind;
    // Compressing outside the lock keeps the sender's waits short.
    // A frame dropped here was already taken as the encoder's reference.
    if (packer_.pack(frame_, packed_) != 0) {
        dbg_log("do_dct_video: a stream does not fit its send buffer, frame dropped\n");
        encoder_.force_key_frame();
        return VideoTickResult::pack_failed;
    }
    {
        platform::TimedLockWait wait(g_video_send_lock, send_lock_wait_ms);
        if (!wait) {
            encoder_.force_key_frame();
            message_box_printf("wait failed for g_mutex_send_video in CDlgShowMe.do_dct_video.");
            return VideoTickResult::lock_failed;
        }
        // Swapping hands the streams over without copying, and packed_ takes back the sender's
        // previous buffers.
        for (size_t i = 0; i < video_stream_count; ++i)
            send_buffers.streams[i].swap(packed_[i]);
        send_buffers.frame_kind = frame_.frame_kind;
        send_buffers.quality = frame_.quality;
        send_buffers.size_index = frame_.size_index;
        // Marks this frame pending; the sender sets frame_sent again when done, which the next
        // tick's previous_frame reads.
        send_buffers.frame_sent = false;
        send_buffers.frame_dropped = false;
    }
    start_sender();
    return VideoTickResult::coded;
}

/*
 * Captures microphone blocks on a thread of its own, encodes each full block, and sends it either
 * to the voice connection or to a private partner's peer link; a monitoring player gets the raw
 * block to play back. Talk start creates the recorder once, along with the players, and posts
 * start messages to each of them; talk stop posts stop messages. The recorder takes its commands
 * and the device's filled buffers as thread messages, so start_capture, stop_capture and
 * on_buffer_filled all run on that thread and share m_wave_in and m_running without a lock.
 * Outside private chats, send_talk_data also appends each sent block to the meeting recording
 * while one is being made.
 */
#include "media/record_sound.h"

#include "core/connections.h"
#include "core/dbg_log.h"
#include "core/meeting_record.h"
#include "core/messages.h"
#include "core/peer_links.h"
#include "core/sound_levels.h"
#include "core/wire_head.h"
#include "media/sound_device_trouble.h"
#include "media/sound_queue.h"
#include "media/voice_audio.h"
#include "media/voice_codec.h"
#include "media/voice_state.h"
#include "platform/sys/clock.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

// Set only after the recorder thread exists. Talk start and talk stop read it without a lock to
// post messages to the recorder.
std::atomic<CRecordSound*> g_record_sound { nullptr };

namespace {

// The capturing thread must not stall on the recording file: its records
// give up sooner than the receivers'.
constexpr int talk_record_lock_wait_ms = 50;

// Never destroyed: the recorder's thread lives until the process ends.
std::unique_ptr<CRecordSound>& record_sound_owner()
{
    // Allocated with new so that no destructor is registered at exit; a static unique_ptr would
    // destroy the recorder when the process ends.
    static auto* owner = new std::unique_ptr<CRecordSound>;
    return *owner;
}

platform::WaveHeaderPtr make_capture_buffer()
{
    auto h = std::make_unique<platform::WaveHeader>();
    // Sized to one talk block, which is the amount on_buffer_filled needs before it encodes.
    h->data.assign(talk_block_samples, platform::audio_silence);
    return h;
}

} // namespace

CRecordSound::CRecordSound(int sample_rate) : m_sample_rate(sample_rate) {}

// Returns -1 without counting when no device is open or the device refuses the buffer, so
// m_buffers_added counts only accepted buffers.
int CRecordSound::add_fresh_buffer()
{
    if (!m_wave_in || m_wave_in->add_buffer(make_capture_buffer()) != 0)
        return -1;
    ++m_buffers_added;
    return 0;
}

void CRecordSound::start_capture()
{
    // A repeated start message while capturing is ignored, so a second device is never opened.
    if (m_running)
        return;
    platform::AudioBackend& backend = voice_audio_backend();
    auto device = backend.make_capture();
    // The callback only posts MM_WIM_DATA, so each filled buffer is handled on the recorder's own
    // thread.
    int rc = device->open([this](platform::WaveHeaderPtr h) { post_thread_message(MM_WIM_DATA, 0, 0, std::move(h)); });
    if (rc != 0) {
        // The device is dropped and m_running stays 0, so a later start message tries again from
        // scratch.
        report_sound_device_failure("WAVEIN", "CRecordSound open", rc, backend.error_text(rc));
        return;
    }
    // Stored before any buffer is queued, because add_fresh_buffer refuses to work while m_wave_in
    // is empty.
    m_wave_in = std::move(device);
    for (int i = 0; i < m_buffers_at_start; ++i)
        add_fresh_buffer();
    // Start is tried with whatever buffers the device accepted, since the queueing results are not
    // checked.
    rc = m_wave_in->start();
    if (rc != 0) {
        report_sound_device_failure("WAVEIN", "CRecordSound start", rc, backend.error_text(rc));
        m_wave_in->close();
        m_wave_in.reset();
        return;
    }
    // The monitor is started only when capture runs, so a device that failed never starts it.
    m_running = 1;
    if (CPlaySound* monitor = m_monitor.load())
        monitor->post_thread_message(WM_MY_PLAY_START);
}

void CRecordSound::stop_capture()
{
    if (!m_running || !m_wave_in)
        return;
    // Reset runs only if stop succeeded, and m_running is cleared only if both did; otherwise the
    // device stays open, and a later stop message tries again.
    int rc = m_wave_in->stop();
    if (rc == 0)
        rc = m_wave_in->reset();
    if (rc == 0)
        m_running = 0;
    // The thread pauses for half a second between the reset and the close, and handles no other
    // message meanwhile.
    platform::sleep_ms(500);
    if (rc == 0) {
        m_wave_in->close();
        m_wave_in.reset();
    }
    // The monitor is told to stop even when the device could not be stopped.
    if (CPlaySound* monitor = m_monitor.load())
        monitor->post_thread_message(WM_MY_PLAY_STOP);
}

void CRecordSound::on_buffer_filled(platform::WaveHeaderPtr header)
{
    if (!header)
        return;
    // Buffers handed back by a reset hold no block; they are only freed.
    if (header->bytes_recorded >= static_cast<size_t>(talk_block_samples)) {
        // The block is copied out, so the header can later be moved whole to the monitor.
        std::array<uint8_t, talk_block_samples> block {};
        std::memcpy(block.data(), header->data.data(), block.size());
        // Microphone levels are fed from the raw block, before encoding.
        add_sound_levels(g_mic_sound_levels, block.data(), block.size());
        // The buffer has 128 bytes of room past one coded block for the encoder's output.
        std::array<uint8_t, talk_coded_block_bytes + 128> coded {};
        int coded_len = 0;
        // A zero has_sound makes send_talk_data send only a silence head and ignore the coded
        // bytes.
        int has_sound = audio_encode_block(block.data(), coded.data(), talk_block_samples, &coded_len, g_audio_quality);
        send_talk_data(coded.data(), coded_len, has_sound);
        // The header moves to the monitor only here; otherwise it is freed when this function
        // returns.
        if (CPlaySound* monitor = m_monitor.load())
            monitor->post_thread_message(WM_MY_PLAY_WRITE, thread_id(), 0, std::move(header));
    }
    // Each returned buffer is replaced while capturing, which keeps the number queued at the
    // device steady; after a stop, none is added.
    if (m_running)
        add_fresh_buffer();
}

bool CRecordSound::on_thread_message(ThreadMessage& m)
{
    switch (m.msg) {
    case WM_MY_RECORD_START:
        start_capture();
        break;
    case WM_MY_RECORD_STOP:
        stop_capture();
        break;
    case WM_MY_RECORD_SET_MONITOR:
        // The monitor arrives through lparam, and a zero lparam clears it.
        m_monitor = reinterpret_cast<CPlaySound*>(m.lparam);
        break;
    case WM_MY_RECORD_QUIT:
        // Capture is stopped before the false return that this message gives.
        stop_capture();
        return false;
    case MM_WIM_DATA:
        on_buffer_filled(std::move(m.header));
        break;
    default:
        break;
    }
    return true;
}

int send_talk_data(const uint8_t* data, int length, int has_sound)
{
    // The partner id is read once, so the checks and sends below all use the same value.
    int partner = g_private_voice_partner_id;
    bool private_chat = g_private_voice_chat != 0 && partner >= 0;
    // Nothing is sent while talk is not allowed, unless a private chat with a partner id of 0 or
    // more is on.
    if (!g_talk_allowed && !private_chat)
        return 0;
    int own_id = g_my_customer_id;
    // A direct peer link is used only when the private partner has a peer slot; everything else
    // goes through the voice socket.
    bool peer_link = private_chat && peer_slot_exists(partner);
    // The compressed block is written from offset 25, which leaves room in front for the wire head
    // and its five quality bytes.
    std::array<char, 25 + talk_z_buffer_bytes> message {};

    if (!has_sound) {
        // Over a peer link, the head's second field carries the sender's own id.
        if (peer_link) {
            format_wire_head(message.data(), WireHead { 0, own_id, MSG_TALK_SILENCE_B, 0 });
            peer_link_send(partner, message.data(), static_cast<int>(wire_head_len));
            return 0;
        }
        // Through the socket, the second field is the partner for a private silence and 0 for the
        // meeting.
        format_wire_head(message.data(), WireHead { 0, private_chat ? partner : 0,
                                                    private_chat ? MSG_TALK_SILENCE_B : MSG_TALK_SILENCE, 0 });
        g_voice_sock.my_send_fixed_len(message.data(), static_cast<int>(wire_head_len));
        return 0;
    }

    uint8_t* z = reinterpret_cast<uint8_t*>(message.data() + 25);
    // A negative length means compression failed, and the block is dropped with -1.
    int z_len = z_compress_talk_data(data, static_cast<size_t>(length), z, talk_z_buffer_bytes);
    if (z_len < 0)
        return -1;
    int quality = g_audio_quality;
    // Only talk in the open meeting is recorded; private chats never reach the recording.
    if (!private_chat && recorder().recording()) {
        // Six 32-bit values come before the compressed bytes in the record: the length, the
        // sender, the rate, the quality and two zeros.
        int32_t body_head[6] = { z_len, own_id, platform::audio_rate_hz, quality, 0, 0 };
        recorder().append(record_type_transform_talk,
                          { RecordPiece { body_head, sizeof body_head }, RecordPiece { z, static_cast<size_t>(z_len) } },
                          "send_talk_data", talk_record_lock_wait_ms);
    }
    // The second head field is the own id over a peer link, the partner for a private chat through
    // the socket, and 0 for the meeting.
    int field2 = peer_link ? own_id : (private_chat ? partner : 0);
    int number = private_chat ? MSG_TALK_DCT_Z_B : MSG_TALK_DCT_Z;
    // The fifth head field is the first five body bytes for the receiver.
    format_wire_head(message.data(), WireHead { 0, field2, number, z_len + 5 });
    char fifth[16] = {};
    // The quality is clamped to the field's range, then printed as four characters and a colon;
    // for example, quality 7 becomes three spaces, 7 and ':'.
    std::snprintf(fifth, sizeof fifth, "%4d:", std::clamp(quality, wire_field_min, wire_field_max));
    std::memcpy(message.data() + wire_head_len, fifth, 5);
    // The front 25 bytes plus the compressed data.
    int total = 25 + z_len;
    if (peer_link)
        peer_link_send(partner, message.data(), total);
    else
        g_voice_sock.my_send_fixed_len(message.data(), total);
    return 0;
}

int on_talk_start()
{
    // A new episode begins, so the first device failure of this start is shown once.
    g_talk_active = 1;
    sound_device_episode_begin();
    // The recorder is made once and kept across talks; if thread creation fails, the pointer stays
    // empty and the start message below is skipped.
    if (!g_record_sound.load()) {
        auto recorder_thread = std::make_unique<CRecordSound>(platform::audio_rate_hz);
        if (recorder_thread->create_thread("record_sound")) {
            g_record_sound = recorder_thread.get();
            record_sound_owner() = std::move(recorder_thread);
        }
    }
    create_play_sound(-1);
    // Slot bindings are cleared, so every speaker is matched to a player afresh.
    rest_one_play_sound();
    // Each empty player slot gets up to four creation attempts; slots still empty afterwards are
    // skipped by the start loop.
    for (int i = 0; i < play_slot_count; ++i)
        for (int attempt = 0; attempt < 4 && !g_play_sound_threads[static_cast<size_t>(i)].load(); ++attempt)
            create_play_sound(i);
    for (auto& slot : g_play_sound_threads)
        if (CPlaySound* p = slot.load())
            p->post_thread_message(WM_MY_PLAY_START);
    if (CRecordSound* r = g_record_sound.load())
        r->post_thread_message(WM_MY_RECORD_START);
    if (CPlaySound* local = g_local_play_sound.load())
        local->post_thread_message(WM_MY_PLAY_START);
    // The volume is set again only when a positive level is stored.
    if (g_speaker_volume > 0)
        set_speaker_volume(g_speaker_volume);
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_TALK_STARTED);
    return 0;
}

int on_talk_stop()
{
    g_talk_active = 0;
    // Only messages are posted here: the recorder and the players stay alive for the next talk and
    // close their devices on their own threads.
    if (CRecordSound* r = g_record_sound.load())
        r->post_thread_message(WM_MY_RECORD_STOP);
    if (CPlaySound* local = g_local_play_sound.load())
        local->post_thread_message(WM_MY_PLAY_STOP);
    for (auto& slot : g_play_sound_threads)
        if (CPlaySound* p = slot.load())
            p->post_thread_message(WM_MY_PLAY_STOP);
    rest_one_play_sound();
    post_window_message(WindowSlot::main_frame, WM_MY_MSG_TALK_STOPPED);
    return 0;
}

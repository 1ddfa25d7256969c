/*
 * Plays short WAV effects on a thread of their own, apart from the talk players. play_sound_file
 * reads and limits the file and posts it as WM_MY_PLAY_WRITE. The player thread opens a playback
 * device on demand, splits the sound into player-sized blocks, and closes the device once every
 * accepted block has come back as MM_WOM_DONE. m_open mirrors whether the device is held, for
 * callers on other threads.
 */
#include "media/sound_effects.h"

#include "core/dbg_log.h"
#include "media/voice_audio.h"
#include "media/voice_state.h"
#include "media/voice_thread.h"
#include "platform/audio/wav_file.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

class CEffectSound : public VoiceThread {
public:
    // Atomic because sound_effect_device_open reads it on other threads, while only the player
    // thread writes it.
    std::atomic<bool> m_open { false };

protected:
    bool on_thread_message(ThreadMessage& m) override
    {
        switch (m.msg) {
        case WM_MY_PLAY_WRITE: write(std::move(m.header)); break;
        case MM_WOM_DONE:
            m.header.reset();
            // Each returned block lowers the count, and the last one closes the device. A returned
            // block that arrives after a close finds no device and is only freed.
            if (device_ && outstanding_ > 0 && --outstanding_ == 0)
                close();
            break;
        case WM_MY_PLAY_QUIT: close(); return false;
        default: break;
        }
        return true;
    }

private:
    void write(platform::WaveHeaderPtr header)
    {
        if (!header)
            return;
        // The first sound after a close opens the device again.
        if (!device_) {
            platform::AudioBackend& backend = voice_audio_backend();
            device_ = backend.make_playback("effects");
            int rc = device_->open([this](platform::WaveHeaderPtr h) { post_thread_message(MM_WOM_DONE, 0, 0, std::move(h)); });
            if (rc != 0) {
                // A knock is no reason for a box: talk start tells of a missing device.
                dbg_log("WAVEOUT:%x:%s in CEffectSound.\n", static_cast<unsigned>(-rc), backend.error_text(rc).c_str());
                device_.reset();
                return;
            }
            m_open = true;
        }
        // Blocks of the players' size keep the mix in step with them.
        const std::vector<uint8_t>& all = header->data;
        // For a block size of 800, 5000 bytes go out as six blocks, the last holding 200.
        for (size_t at = 0; at < all.size(); at += platform::audio_block_samples) {
            auto block = std::make_unique<platform::WaveHeader>();
            block->data.assign(all.begin() + static_cast<std::ptrdiff_t>(at),
                               all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), at + platform::audio_block_samples)));
            // Only blocks the device accepted are counted toward the returns that close it.
            if (device_->write(std::move(block)) == 0)
                ++outstanding_;
            else
                dbg_log("error from waveoutwrite in CEffectSound::OnWriteSoundData\n");
        }
        // If no block was accepted, nothing will come back to close the device, so it is closed
        // here.
        if (outstanding_ == 0)
            close();
    }
    void close()
    {
        if (!device_)
            return;
        // The count is cleared along with the device, so blocks returned after the reset find no
        // device and change nothing.
        device_->reset();
        device_->close();
        device_.reset();
        outstanding_ = 0;
        m_open = false;
    }

    std::unique_ptr<platform::PlaybackDevice> device_;
    int outstanding_ = 0;
};

std::mutex g_effect_lock;
CEffectSound* g_effect_player = nullptr;

// Lives until the process ends, as the other players do.
CEffectSound* effect_player()
{
    // The lock makes creation happen once, even when several threads play sounds at the same time.
    std::lock_guard<std::mutex> hold(g_effect_lock);
    CEffectSound*& player = g_effect_player;
    if (!player) {
        auto made = std::make_unique<CEffectSound>();
        // On failure the player is freed and null is returned; the next call tries again.
        if (!made->create_thread("effects"))
            return nullptr;
        player = made.release();
    }
    return player;
}

} // namespace

int play_sound_file(const std::string& path)
{
    std::error_code error;
    auto bytes = std::filesystem::file_size(path, error);
    // A missing file, or one over the size limit, is refused before it is read.
    if (error || bytes > static_cast<uintmax_t>(sound_effect_file_limit)) {
        dbg_log("sound file %s missing or too big in play_sound_file.\n", path.c_str());
        return -1;
    }
    auto header = std::make_unique<platform::WaveHeader>();
    std::string why;
    // A file with no samples is refused too, and "no sound" is logged when the reader gave no
    // reason.
    if (platform::read_wav_as_u8_8000(path, header->data, &why) != 0 || header->data.empty()) {
        dbg_log("sound file %s not played in play_sound_file: %s.\n", path.c_str(), why.empty() ? "no sound" : why.c_str());
        return -1;
    }
    if (header->data.size() > sound_effect_sample_limit)
        header->data.resize(sound_effect_sample_limit);
    CEffectSound* player = effect_player();
    // Returns -1 when no player could be made or the message could not be posted.
    if (!player || !player->post_thread_message(WM_MY_PLAY_WRITE, 0, 0, std::move(header)))
        return -1;
    return 0;
}

bool sound_effect_device_open()
{
    std::lock_guard<std::mutex> hold(g_effect_lock);
    return g_effect_player && g_effect_player->m_open.load();
}

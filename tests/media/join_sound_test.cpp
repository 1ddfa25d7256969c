// The knock a join plays: the WAV the build makes, and the program's own
// player sending it through the real ALSA backend to a PCM that writes what
// it is given to a file (a recording device of ALSA's own).

#include "core/message_box.h"
#include "media/sound_effects.h"
#include "media/voice_audio.h"
#include "platform/audio/wav_file.h"
#include "tests/support/alsa_tap.h"
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

std::vector<uint8_t> knock_samples()
{
    std::vector<uint8_t> samples;
    std::string why;
    EXPECT_EQ(platform::read_wav_as_u8_8000(TAMBLO_KNOCK_WAV, samples, &why), 0) << why;
    return samples;
}

int loudest(const std::vector<uint8_t>& samples)
{
    int most = 0;
    for (uint8_t s : samples)
        most = std::max(most, std::abs(static_cast<int>(s) - 128));
    return most;
}

class JoinSound : public ::testing::Test {
protected:
    void SetUp() override { use_voice_audio_backend(platform::make_audio_backend("alsa")); }
    void TearDown() override { use_voice_audio_backend(nullptr); }

    TempHome home_;
    AlsaFileTap tap_ { home_.root() };
};

} // namespace

TEST(KnockFile, IsAShortAudibleSoundInThePlayersFormat)
{
    std::vector<uint8_t> samples = knock_samples();
    EXPECT_GE(samples.size(), 800u);   // a tenth of a second at least
    EXPECT_LE(samples.size(), 16000u);  // two seconds at most
    EXPECT_GT(loudest(samples), 40);
    EXPECT_LT(std::filesystem::file_size(TAMBLO_KNOCK_WAV), static_cast<uintmax_t>(sound_effect_file_limit));
}

TEST_F(JoinSound, TheKnockPlaysThroughTheAlsaBackend)
{
    std::vector<uint8_t> samples = knock_samples();
    ASSERT_EQ(play_sound_file(TAMBLO_KNOCK_WAV), 0);
    EXPECT_TRUE(tap_.heard(samples)) << tap_.played().size() << " bytes played";
    // The player lets its device go once the knock is played and opens it
    // again for the next: ALSA's file PCM makes its file anew on each open.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sound_effect_device_open() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(sound_effect_device_open());
    std::filesystem::remove(tap_.played_path());
    ASSERT_EQ(play_sound_file(TAMBLO_KNOCK_WAV), 0);
    EXPECT_TRUE(tap_.heard(samples)) << tap_.played().size() << " bytes played";
}

TEST_F(JoinSound, WhatIsNoSoundOfOursIsNotPlayed)
{
    ScriptedMessageBoxes boxes;
    LogCapture log;
    std::string big = home_.root() + "/big.wav";
    std::filesystem::copy_file(TAMBLO_KNOCK_WAV, big);
    std::filesystem::resize_file(big, static_cast<uintmax_t>(sound_effect_file_limit) + 1);
    std::string odd = home_.root() + "/odd.wav";
    std::ofstream(odd) << std::string("RIFF\x10\0\0\0JUNKJUNKJUNKJUNK", 24);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        { "a missing file", home_.root() + "/none.wav" },
        { "a file over the limit", big },
        { "a RIFF that is no WAVE", odd },
    };
    for (const Case& c : cases)
        EXPECT_EQ(play_sound_file(c.path), -1) << c.what;
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(log.lines().size(), 3u);
}

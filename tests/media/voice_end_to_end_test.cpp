// Two and three windowless clients in one room of a real tamblo-server:
// one speaks a sound file, the others play through the file backend. What
// arrives, how it sounds and that it flows without gaps; private voice
// only to the partner, over a peer link when one is up.
#include "media/voice_codec.h"
#include "platform/audio/wav_file.h"
#include "tests/core/loopback.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The parent's environment, copied into each client's environment before the client's own settings
// are appended.
extern char** environ;

namespace {

// Where the built client binary is found; TAMBLO_BUILD_DIR overrides the relative default "build".
std::string build_dir() { return std::getenv("TAMBLO_BUILD_DIR") ? std::getenv("TAMBLO_BUILD_DIR") : "build"; }

// A fresh temporary directory for one test, removed together with its contents when the object
// goes away.
struct Dir {
    Dir()
    {
        char pattern[] = "/tmp/tamblo-voice-e2e-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Dir() { std::filesystem::remove_all(path); }
    std::string path;
};

// One client process; ended by its own clock, or killed by its id.
class VoicePeer {
public:
    // Starts the client with posix_spawn and returns as soon as the process exists, without
    // waiting for it. Each client gets an unused loopback port for peer links. It also gets its
    // own directory under the test's Dir, which holds its id, report and written files.
    VoicePeer(const Dir& dir, const std::string& name, uint16_t server_port, const std::string& audio,
              std::vector<std::string> extra, int seconds)
        : peer_port_(unused_loopback_port()), dir_(dir.path + "/" + name)
    {
        std::filesystem::create_directories(dir_);
        std::vector<std::string> args { build_dir() + "/tests/media/tamblo_voice_peer", "--port", std::to_string(server_port),
                                        "--room", "voice room", "--name", name, "--seconds", std::to_string(seconds),
                                        "--id-file", dir_ + "/id", "--report", dir_ + "/report", "--written",
                                        dir_ + "/written.raw" };
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        // Pointing the XDG directories into the client's own directory keeps clients from sharing
        // stored settings, such as a stored microphone level.
        env.push_back("XDG_CONFIG_HOME=" + dir_ + "/config");
        env.push_back("XDG_DATA_HOME=" + dir_ + "/data");
        env.push_back("XDG_RUNTIME_DIR=" + dir_);
        env.push_back("TAMBLO_PEER_PORT=" + std::to_string(peer_port_));
        env.push_back("TAMBLO_AUDIO=" + audio);
        // argv and envp point into the strings of args and env, which stay alive until posix_spawn
        // has used them.
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // If spawning fails, pid_ stays -1 and the destructor does not try to kill anything.
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
    }
    // A client that finish never reaped is killed and reaped here.
    ~VoicePeer()
    {
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Polls every 20 ms without blocking, which is 1000 checks for the default 20000 ms. Success
    // means only a normal exit with status 0. A timeout returns false and leaves finished_ unset,
    // so the destructor kills the process.
    bool finish(int wait_ms = 20000)
    {
        for (int waited = 0; waited < wait_ms; waited += 20) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                finished_ = true;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The client writes its id file only after it has joined the room. Waiting for the file puts a
    // listener in place before the speaker starts.
    bool wait_for_id(int wait_ms = 10000) const
    {
        for (int waited = 0; waited < wait_ms; waited += 20) {
            if (std::filesystem::exists(dir_ + "/id"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string id_file() const { return dir_ + "/id"; }
    uint16_t peer_port() const { return peer_port_; }
    // Report lines hold a key and then a count: for key "voice 616", the line "voice 616 12" gives
    // 12. A key with no line counts as 0.
    int count(const std::string& key) const
    {
        std::ifstream in(dir_ + "/report");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + " ", 0) == 0)
                return std::atoi(line.c_str() + key.size() + 1);
        return 0;
    }
    // The raw samples of every buffer the client's players wrote, one after the other.
    std::vector<uint8_t> written() const
    {
        std::ifstream in(dir_ + "/written.raw", std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }
    std::string dir() const { return dir_; }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
    uint16_t peer_port_;
    std::string dir_;
};

// The microphone's blocks that carry sound, as the sender's coder decides.
std::vector<std::vector<uint8_t>> sound_blocks(const std::vector<uint8_t>& mic, int quality)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> coded(talk_coded_block_bytes + 128);
    // Only whole 960-sample blocks count. tone_with_pause gives 36000 samples, which is 37 whole
    // blocks, so its last 480 samples are dropped. An encoder return of 1 marks a block that
    // carries sound.
    for (size_t at = 0; at + talk_block_samples <= mic.size(); at += talk_block_samples) {
        int len = 0;
        if (audio_encode_block(mic.data() + at, coded.data(), talk_block_samples, &len, quality) == 1)
            out.emplace_back(mic.begin() + static_cast<long>(at), mic.begin() + static_cast<long>(at + talk_block_samples));
    }
    return out;
}

// Signal to noise of the played blocks against the spoken ones, in order.
double played_snr_db(const std::vector<std::vector<uint8_t>>& spoken, const std::vector<uint8_t>& played)
{
    double signal = 0, noise = 0;
    // Stops at whichever runs out first, the spoken blocks or the whole played blocks. Both sides
    // are centred on 128.
    for (size_t b = 0; b < spoken.size() && (b + 1) * talk_block_samples <= played.size(); ++b)
        for (size_t i = 0; i < static_cast<size_t>(talk_block_samples); ++i) {
            double s = spoken[b][i] - 128.0;
            double p = played[b * talk_block_samples + i] - 128.0;
            signal += s * s;
            noise += (s - p) * (s - p);
        }
    // Noise is floored at 1, so an exact copy gives a finite value instead of a division by zero.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

// 4.5 seconds at 8000 Hz, in this order: 0.6 s silence, 1.5 s at 440 Hz, 0.6 s silence, 1.2 s at
// 700 Hz, 0.6 s silence. The tones swing 60 either side of 128.
std::vector<uint8_t> tone_with_pause()
{
    std::vector<uint8_t> s;
    auto silence = [&](double seconds) { s.insert(s.end(), static_cast<size_t>(seconds * 8000), 128); };
    auto tone = [&](double seconds, double hz) {
        for (int i = 0; i < static_cast<int>(seconds * 8000); ++i)
            s.push_back(static_cast<uint8_t>(std::lround(128 + 60 * std::sin(2 * M_PI * hz * i / 8000))));
    };
    silence(0.6);
    tone(1.5, 440);
    silence(0.6);
    tone(1.2, 700);
    silence(0.6);
    return s;
}

// Writes the samples as a WAV file, which the sender's file backend reads as its microphone.
void write_wav(const std::string& path, const std::vector<uint8_t>& samples)
{
    platform::WavWriter w;
    ASSERT_EQ(w.open(path), 0);
    w.append(samples.data(), samples.size());
}

// Silent runs inside what the player played, from its first loud sample to its last.
std::vector<size_t> silent_runs(const std::vector<uint8_t>& played)
{
    std::vector<size_t> runs;
    // A sample is loud when it lies more than 2 from 128. Quiet stretches before the first and
    // after the last loud sample are left out. Only quiet runs of at least 40 samples (5 ms) are
    // kept. With no loud sample at all, first is end and last is begin, so the result is empty.
    auto loud = [](uint8_t s) { return std::abs(s - 128) > 2; };
    auto first = std::find_if(played.begin(), played.end(), loud);
    auto last = std::find_if(played.rbegin(), played.rend(), loud).base();
    size_t run = 0;
    for (auto it = first; it < last; ++it) {
        if (!loud(*it)) {
            ++run;
        } else {
            if (run >= 40)
                runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

// Sound runs against the clock. Where the system lets us, this program and
// what it starts (the server, the clients) get the processor ahead of
// whatever else keeps the machine busy, as a real-time audio program would.
struct RealTimeScheduling {
    // Pid 0 means this process. The result is ignored, so without the privilege the tests still
    // run at normal priority.
    RealTimeScheduling()
    {
        sched_param param {};
        param.sched_priority = 10;
        ::sched_setscheduler(0, SCHED_RR, &param);
    }
};
// As a namespace-scope object it is built during static initialisation, before any test starts a
// server or client.
const RealTimeScheduling g_real_time_scheduling;

} // namespace

TEST(VoiceEndToEnd, RoomTalkGoesAsSilenceAndSoundAndPlaysWithoutGaps)
{
    Dir dir;
    ServerProcess server;
    std::vector<uint8_t> mic = tone_with_pause();
    write_wav(dir.path + "/mic.wav", mic);
    // Bob only listens and runs 7 s, longer than ann's 5 s, so he is still receiving when her talk
    // ends. wait_for_id puts him in the room before she starts.
    VoicePeer bob(dir, "bob", server.port(), "file:," + dir.path + "/bob_out", {}, 7);
    ASSERT_TRUE(bob.wait_for_id());
    VoicePeer ann(dir, "ann", server.port(), "file:" + dir.path + "/mic.wav," + dir.path + "/ann_out", { "--speak" }, 5);
    ASSERT_TRUE(ann.finish());
    ASSERT_TRUE(bob.finish());

    // Quality 0 matches the clients, which are given no --quality here.
    auto spoken = sound_blocks(mic, 0);
    // Each sound block must arrive at bob as exactly one 616.
    EXPECT_EQ(bob.count("voice 616"), static_cast<int>(spoken.size()));
    // The whole blocks that are not sound give a lower bound for the count of 614s.
    EXPECT_GE(bob.count("voice 614"), static_cast<int>(mic.size() / talk_block_samples - spoken.size()));
    // With no private partner set, no 615 or 617 may arrive.
    EXPECT_EQ(bob.count("voice 617") + bob.count("voice 615"), 0);
    std::vector<uint8_t> written = bob.written();
    EXPECT_EQ(written.size(), spoken.size() * talk_block_samples);  // nothing lost
    double snr_db = played_snr_db(spoken, written);
    std::printf("tone: %zu blocks, SNR %.1f dB\n", spoken.size(), snr_db);
    EXPECT_GT(snr_db, 28.0);

    // The speaker's slot is whichever was free first: one player file exists.
    std::vector<std::string> player_files;
    // Only files in bob_out whose names begin with player_slot count as player output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path + "/bob_out"))
        if (entry.path().filename().string().rfind("player_slot", 0) == 0)
            player_files.push_back(entry.path().string());
    ASSERT_EQ(player_files.size(), 1u);
    std::vector<uint8_t> played;
    ASSERT_EQ(platform::read_wav_as_u8_8000(player_files[0], played), 0);
    std::vector<size_t> runs = silent_runs(played);
    // The pause between the two tones, and no gap inside either.
    ASSERT_EQ(runs.size(), 1u);
    // More than 1000 samples means more than 125 ms; the pause as written is 0.6 s, or 4800
    // samples.
    EXPECT_GT(runs[0], 1000u);
}

// The microphone level the user set (the software line: no mixer on the file
// backend) scales what the others hear: at 32768 the tone arrives at half its height.
TEST(VoiceEndToEnd, MicrophoneAtHalfLevelReachesTheListenerAtHalfTheAmplitude)
{
    Dir dir;
    ServerProcess server;
    std::vector<uint8_t> mic = tone_with_pause();
    write_wav(dir.path + "/mic.wav", mic);
    VoicePeer bob(dir, "bob", server.port(), "file:," + dir.path + "/bob_out", {}, 7);
    ASSERT_TRUE(bob.wait_for_id());
    VoicePeer ann(dir, "ann", server.port(), "file:" + dir.path + "/mic.wav," + dir.path + "/ann_out",
                  { "--speak", "--mic-gain", "32768" }, 5);
    ASSERT_TRUE(ann.finish());
    ASSERT_TRUE(bob.finish());

    std::vector<uint8_t> written = bob.written();
    // At least 10 blocks must arrive, so the level comparison rests on enough sound.
    ASSERT_GE(written.size(), 10u * talk_block_samples);
    // Only samples more than 2 from 128 are counted, so silence does not dilute either level. The
    // tone's swing of 60 gives an RMS of about 42 at the microphone. Half gain should give about
    // 21, a ratio near 0.5.
    auto rms = [](const std::vector<uint8_t>& samples) {
        double sum = 0;
        size_t n = 0;
        for (uint8_t s : samples)
            if (std::abs(s - 128) > 2) {
                sum += (s - 128.0) * (s - 128.0);
                ++n;
            }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    };
    double ratio = rms(written) / rms(mic);
    std::printf("microphone at 32768: the listener hears %.2f of the spoken amplitude\n", ratio);
    // The 0.42 to 0.58 window allows for coding error around 0.5.
    EXPECT_GT(ratio, 0.42);
    EXPECT_LT(ratio, 0.58);
}

class SpeechQuality : public ::testing::TestWithParam<int> {};

TEST_P(SpeechQuality, SpokenWordsArriveWithTheQualitysFidelity)
{
    const int quality = GetParam();
    Dir dir;
    std::string raw = dir.path + "/speech22k.wav", mic_path = dir.path + "/mic.wav";
    // The speech is made at run time with espeak-ng and converted with sox. Both must be installed
    // and exit with 0.
    std::string say = "espeak-ng -w " + raw + " 'Voice blocks of one hundred and twenty milliseconds travel to every member of the room.'";
    ASSERT_EQ(std::system(say.c_str()), 0);
    // sox turns the speech into 8000 Hz mono 8-bit unsigned samples, with 0.6 s of silence before
    // and 0.3 s after.
    std::string convert = "sox " + raw + " -r 8000 -c 1 -b 8 -e unsigned-integer " + mic_path + " pad 0.6 0.3";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    std::vector<uint8_t> mic;
    ASSERT_EQ(platform::read_wav_as_u8_8000(mic_path, mic), 0);
    // Whole seconds of speech plus 2: a 27200-sample file (3.4 s) gives 3 + 2 = 5 s for ann, and
    // bob runs 2 s longer.
    int seconds = static_cast<int>(mic.size() / 8000) + 2;

    ServerProcess server;
    // Both clients get the same --quality, and sound_blocks below is given it too, since the
    // encoder's decision is made with the quality passed to it.
    VoicePeer bob(dir, "bob", server.port(), "file:," + dir.path + "/bob_out", { "--quality", std::to_string(quality) }, seconds + 2);
    ASSERT_TRUE(bob.wait_for_id());
    VoicePeer ann(dir, "ann", server.port(), "file:" + mic_path + "," + dir.path + "/ann_out",
                  { "--speak", "--quality", std::to_string(quality) }, seconds);
    ASSERT_TRUE(ann.finish());
    ASSERT_TRUE(bob.finish());

    auto spoken = sound_blocks(mic, quality);
    // Requiring more than 10 sound blocks keeps the SNR from being judged on a few blocks.
    ASSERT_GT(spoken.size(), 10u);
    EXPECT_EQ(bob.count("voice 616"), static_cast<int>(spoken.size()));
    std::vector<uint8_t> written = bob.written();
    EXPECT_EQ(written.size(), spoken.size() * talk_block_samples);
    // Thresholds indexed by quality 0, 1 and 2, lower for each higher quality number.
    const double want_db[] = { 18.0, 16.0, 14.0 };
    double snr_db = played_snr_db(spoken, written);
    // RecordProperty adds the measured value to gtest's XML output.
    RecordProperty("snr_db", std::to_string(snr_db));
    std::printf("quality %d: %zu blocks, SNR %.1f dB\n", quality, spoken.size(), snr_db);
    EXPECT_GT(snr_db, want_db[quality]) << "quality " << quality;
}

INSTANTIATE_TEST_SUITE_P(EveryQuality, SpeechQuality, ::testing::Values(0, 1, 2));

namespace {

// Ann speaks with bob as her private partner while cat, a third member, also listens. With
// peer_link the voice must come over the direct link between the two clients; without it, through
// the server. Either way cat must receive nothing.
void private_talk(bool peer_link)
{
    Dir dir;
    ServerProcess server;
    std::vector<uint8_t> mic = tone_with_pause();
    write_wav(dir.path + "/mic.wav", mic);
    // Bob accepts a link only from the partner announced to him: as his 86
    // would, it names ann at 127.0.0.1, where nothing listens on port 1, so
    // the link is the one ann opens.
    std::vector<std::string> bob_extra;
    // Bob reads ann's id from her client directory, which appears only once ann starts below, so
    // his client waits for it. He then writes bob_announced to show his partner is set.
    if (peer_link)
        bob_extra = { "--partner-file", dir.path + "/ann/id", "--peer-connect", "127.0.0.1:1", "--linked-file",
                      dir.path + "/bob_announced" };
    VoicePeer bob(dir, "bob", server.port(), "file:," + dir.path + "/bob_out", bob_extra, 7);
    VoicePeer cat(dir, "cat", server.port(), "file:," + dir.path + "/cat_out", {}, 7);
    ASSERT_TRUE(bob.wait_for_id());
    ASSERT_TRUE(cat.wait_for_id());
    // Ann's partner is bob, read from his id file.
    std::vector<std::string> extra { "--speak", "--partner-file", bob.id_file() };
    // With the link, ann first waits for bob_announced, then connects to bob's own peer port.
    if (peer_link)
        extra.insert(extra.end(), { "--wait-for", dir.path + "/bob_announced", "--peer-connect",
                                    "127.0.0.1:" + std::to_string(bob.peer_port()) });
    VoicePeer ann(dir, "ann", server.port(), "file:" + dir.path + "/mic.wav," + dir.path + "/ann_out", extra, 5);
    ASSERT_TRUE(ann.finish());
    ASSERT_TRUE(bob.finish());
    ASSERT_TRUE(cat.finish());

    auto spoken = sound_blocks(mic, 0);
    // Every sound block must come by exactly one route: peer 617 with the link, voice 617 without,
    // and none by the other route.
    const char* carried = peer_link ? "peer 617" : "voice 617";
    EXPECT_EQ(bob.count(carried), static_cast<int>(spoken.size()));
    EXPECT_EQ(bob.count(peer_link ? "voice 617" : "peer 617"), 0);
    // Private voice must never arrive as 616.
    EXPECT_EQ(bob.count("voice 616"), 0);
    // At least one 615 must come by the same route as the sound.
    EXPECT_GT(bob.count(peer_link ? "peer 615" : "voice 615"), 0);
    EXPECT_EQ(bob.written().size(), spoken.size() * talk_block_samples);
    // Cat receives nothing by either route, and his players write nothing.
    for (const char* key : { "voice 614", "voice 615", "voice 616", "voice 617", "peer 615", "peer 617" })
        EXPECT_EQ(cat.count(key), 0) << key;
    EXPECT_TRUE(cat.written().empty());
}

} // namespace

TEST(VoiceEndToEnd, PrivateVoiceReachesOnlyThePartnerOverThePeerLink) { private_talk(true); }

TEST(VoiceEndToEnd, PrivateVoiceWithoutPeerLinkGoesThroughTheServerToThePartnerOnly) { private_talk(false); }

TEST(VoiceEndToEnd, ServerLinksTwoMembersWhoAgreeOnPrivateVoice)
{
    Dir dir;
    ServerProcess server;
    std::vector<uint8_t> mic = tone_with_pause();
    write_wav(dir.path + "/mic.wav", mic);
    // Bob answers a private voice request with yes, as his client's listener does for
    // --accept-private; cat does not.
    VoicePeer bob(dir, "bob", server.port(), "file:," + dir.path + "/bob_out", { "--accept-private" }, 7);
    VoicePeer cat(dir, "cat", server.port(), "file:," + dir.path + "/cat_out", {}, 7);
    ASSERT_TRUE(bob.wait_for_id());
    ASSERT_TRUE(cat.wait_for_id());
    // Ann requests private voice with bob by his id. The server is then expected to link the two,
    // which its log shows as "links to".
    VoicePeer ann(dir, "ann", server.port(), "file:" + dir.path + "/mic.wav," + dir.path + "/ann_out",
                  { "--speak", "--request-private", bob.id_file() }, 5);
    ASSERT_TRUE(ann.finish());
    ASSERT_TRUE(bob.finish());
    ASSERT_TRUE(cat.finish());
    EXPECT_TRUE(server.wait_for_log("links to", 100));

    // The link is up long before the tone begins: every sound block takes it.
    auto spoken = sound_blocks(mic, 0);
    EXPECT_EQ(bob.count("peer 617"), static_cast<int>(spoken.size()));
    // No sound reaches bob through the server, whether as 616 or as 617.
    EXPECT_EQ(bob.count("voice 617") + bob.count("voice 616"), 0);
    EXPECT_EQ(bob.written().size(), spoken.size() * talk_block_samples);
    // Cat receives nothing by either route.
    for (const char* key : { "voice 614", "voice 615", "voice 616", "voice 617", "peer 615", "peer 617" })
        EXPECT_EQ(cat.count(key), 0) << key;
}

/*
 * Builds a private ALSA home for one test. The constructor writes an .asoundrc that sends the
 * default PCM through a plug into a file PCM over a null PCM, points HOME at that home and drops
 * ALSA's cached global configuration so the next open reads it; the destructor puts HOME back.
 * played() reads the recorded raw bytes, and heard() polls them until a sequence appears or time
 * runs out.
 */
#include "tests/support/alsa_tap.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

AlsaFileTap::AlsaFileTap(const std::string& folder)
{
    std::string home = folder + "/alsa";
    std::filesystem::create_directories(home);
    played_ = home + "/played.raw";
    std::ofstream(home + "/.asoundrc") << "pcm.!default { type plug slave.pcm \"tap\" }\n"
                                          "pcm.tap { type file slave.pcm \"nullpcm\" file \""
                                       << played_ << "\" format \"raw\" }\n"
                                          "pcm.nullpcm { type null }\n";
    // Remember whether HOME existed so the destructor can either restore it or unset it.
    if (const char* h = std::getenv("HOME")) {
        saved_home_ = h;
        had_home_ = true;
    }
    ::setenv("HOME", home.c_str(), 1);
    // Frees any global configuration ALSA already loaded, so the next PCM open reads the .asoundrc
    // in the new HOME.
    snd_config_update_free_global();
}

AlsaFileTap::~AlsaFileTap()
{
    if (had_home_)
        ::setenv("HOME", saved_home_.c_str(), 1);
    else
        ::unsetenv("HOME");
}

std::vector<uint8_t> AlsaFileTap::played() const
{
    std::ifstream in(played_, std::ios::binary);
    // A missing file leaves the stream failed, which yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool AlsaFileTap::heard(const std::vector<uint8_t>& samples, int deadline_ms) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    for (;;) {
        std::vector<uint8_t> bytes = played();
        // An empty sample list never counts as heard, so heard({}) waits out the whole deadline
        // and returns false.
        if (!samples.empty() && std::search(bytes.begin(), bytes.end(), samples.begin(), samples.end()) != bytes.end())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

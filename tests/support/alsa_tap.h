#pragma once
// ALSA's default PCM made a recording device: a home whose .asoundrc sends
// whatever is played to a raw file (ALSA's file PCM over a null one), so a
// test hears what the program played through the real ALSA backend. ALSA
// keeps the configuration it read first for the whole process, so this
// belongs in a test case that runs in a process of its own.

#include <cstdint>
#include <string>
#include <vector>

class AlsaFileTap {
public:
    // folder: where the home and the played file go. Sets HOME until destroyed.
    explicit AlsaFileTap(const std::string& folder);
    ~AlsaFileTap();
    AlsaFileTap(const AlsaFileTap&) = delete;
    AlsaFileTap& operator=(const AlsaFileTap&) = delete;

    const std::string& played_path() const { return played_; }
    // The 8-bit samples played so far (the file is made anew at each open).
    std::vector<uint8_t> played() const;
    // Waits, with a generous deadline, until the samples were played in order.
    bool heard(const std::vector<uint8_t>& samples, int deadline_ms = 30000) const;

private:
    std::string played_;
    std::string saved_home_;
    bool had_home_ = false;
};

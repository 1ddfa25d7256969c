#pragma once
// The program's own short sounds (the knock when a member joins): a WAV from
// the program's folder, played through the voice backend by a player of its
// own, which holds its device only while something plays.

#include <cstddef>
#include <string>

// A knock is a few kilobytes; anything far bigger is not one of ours.
inline constexpr long long sound_effect_file_limit = 1 << 20;
inline constexpr size_t sound_effect_sample_limit = 5 * 8000;  // five seconds

// Hands the file's sound to the player; 0, or -1 with a log line when the
// file is missing, too big or no sound. A file longer than the limit plays
// its beginning.
int play_sound_file(const std::string& path);
// Whether the player holds its device now (while a sound plays).
bool sound_effect_device_open();

#pragma once
// A sound device that will not open fails for every player at once: the
// eleven players and the recorder of a talk start, the four players of a
// recording played back. The user is told once per start, in the program's
// language; every failure goes to the debug log with its device's code.

#include <string>

// A start by the user (talk, playing a recording): its first failure is shown.
void sound_device_episode_begin();
// One device that failed to open or start. who names it for the log
// ("CPlaySound slot3"), kind is "WAVEOUT" or "WAVEIN".
void report_sound_device_failure(const char* kind, const char* who, int code, const std::string& text);

// The sound master thread's note of missing players: true when this turn
// should write its "bad_count" line, which happens once per stretch of
// missing players (at the 1000th turn, ten seconds in) rather than every
// ten seconds for as long as the program waits for its first talk.
struct MissingPlayersNote {
    int bad_count = 0;
    bool told = false;
    bool note(bool missing);
};

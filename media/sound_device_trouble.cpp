#include "media/sound_device_trouble.h"

#include "core/dbg_log.h"
#include "core/message_box.h"

#include <atomic>

namespace {

// Set by the first failure of an episode; the first one at program start counts too.
std::atomic<bool> g_episode_told { false };

} // namespace

void sound_device_episode_begin() { g_episode_told = false; }

void report_sound_device_failure(const char* kind, const char* who, int code, const std::string& text)
{
    dbg_log("%s:%x:%s in %s.\n", kind, static_cast<unsigned>(-code), text.c_str(), who);
    if (g_episode_told.exchange(true))
        return;
    message_box_printf("The sound device could not be opened: %s", text.c_str());
}

bool MissingPlayersNote::note(bool missing)
{
    if (!missing) {
        bad_count = 0;
        told = false;
        return false;
    }
    if (++bad_count % 1000 != 0 || told)
        return false;
    told = true;
    return true;
}

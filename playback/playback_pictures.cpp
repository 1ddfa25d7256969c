/*
 * Keeps the table of named picture slots behind one mutex, so the playback thread and the view can
 * add, look up and list names at the same time; each call holds the lock for its whole scan. Names
 * are cut by cut_copy to playback_picture_name_limit before any compare, so two names that agree
 * in their first 63 characters share one slot. The per-slot file locks are not touched here.
 */
#include "playback/playback_pictures.h"

#include "core/folders.h"
#include "core/text_util.h"
#include "platform/sys/paths.h"

void PlaybackPictures::clear()
{
    std::lock_guard<std::mutex> hold(table_lock_);
    // Resetting a slot clears its name as well; the slots' file locks stay as they are, so a
    // reader holding one is not disturbed.
    for (Slot& s : slots_)
        s = Slot {};
}

int PlaybackPictures::add(std::string_view name)
{
    std::string cut = cut_copy(name, playback_picture_name_limit);
    std::lock_guard<std::mutex> hold(table_lock_);
    // The first unused slot is remembered, but the scan runs to the end so that a name already
    // held anywhere returns its slot instead of taking a second one. Example: slots 0 and 2 in
    // use, slot 1 free, the name in slot 2: the result is 2, not 1.
    int free_slot = -1;
    for (int i = 0; i < playback_picture_count; ++i) {
        const Slot& s = slots_[static_cast<size_t>(i)];
        if (s.in_use && s.name == cut)
            return i;
        if (!s.in_use && free_slot < 0)
            free_slot = i;
    }
    if (free_slot >= 0) {
        slots_[static_cast<size_t>(free_slot)].in_use = true;
        slots_[static_cast<size_t>(free_slot)].name = cut;
    }
    // This is -1 only when every slot was in use and none held the name.
    return free_slot;
}

int PlaybackPictures::find(std::string_view name) const
{
    std::string cut = cut_copy(name, playback_picture_name_limit);
    std::lock_guard<std::mutex> hold(table_lock_);
    for (int i = 0; i < playback_picture_count; ++i) {
        const Slot& s = slots_[static_cast<size_t>(i)];
        if (s.in_use && s.name == cut)
            return i;
    }
    return -1;
}

int PlaybackPictures::count() const
{
    std::lock_guard<std::mutex> hold(table_lock_);
    int n = 0;
    for (const Slot& s : slots_)
        n += s.in_use ? 1 : 0;
    return n;
}

std::vector<std::pair<int, std::string>> PlaybackPictures::used() const
{
    std::lock_guard<std::mutex> hold(table_lock_);
    // The result is a copy built under the lock, so the caller can walk it after the lock is
    // released while other threads change the table.
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < playback_picture_count; ++i)
        if (slots_[static_cast<size_t>(i)].in_use)
            out.emplace_back(i, slots_[static_cast<size_t>(i)].name);
    return out;
}

PlaybackPictures& playback_pictures()
{
    // Never destroyed: the playback thread may still hold a slot's lock while the process ends.
    static auto* pictures = new PlaybackPictures;
    return *pictures;
}

std::string playback_picture_folder()
{
    std::string user;
    // A nonzero result from get_user_folder is a failure, and the caller gets an empty string.
    if (get_user_folder(user) != 0)
        return {};
    // The subfolder name is appended to user with no separator added.
    std::string folder = user + "play_back/";
    // The result is also empty when the folder cannot be made.
    return platform::make_folders(folder) ? folder : std::string {};
}

/*
 * Checks a page and slot number before clearing that slot of g_board, and builds a slot's key from
 * its stored path and the stat data of that file, so two keys can be compared to tell one picture
 * from the next.
 */
#include "whiteboard/board_bitmap_slots.h"

#include "core/dbg_log.h"
#include "whiteboard/board_model.h"

#include <cstring>
#include <sys/stat.h>

int bmp_reset_one_entry(int board, int index)
{
    if (board < 0 || board >= board_count) {
        dbg_log("board_num:%d out of range: %d - %d in bmp_reset_one_entry.\n", board, 0, board_count - 1);
        return -1;
    }
    if (index < 0 || index >= board_bmp_count) {
        dbg_log("index:%d out of range: %d - %d in bmp_reset_one_entry.\n", index, 0, board_bmp_count - 1);
        return -1;
    }
    // Both numbers are range-checked above; the clearing itself is done by the overload that takes
    // the slot.
    bmp_reset_one_entry(g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(index)]);
    return 0;
}

BmpSlotKey bmp_slot_key(int board, int index)
{
    BmpSlotKey key;
    if (board < 0 || board >= board_count || index < 0 || index >= board_bmp_count)
        return key;
    const bmp_slot& slot = g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(index)];
    if (!slot.used)
        return key;
    // strnlen stops at the array's end, so a path with no closing zero is still read only inside
    // the array.
    key.path.assign(slot.path.data(), ::strnlen(slot.path.data(), slot.path.size()));
    struct stat st {};
    // An empty path or a missing file leaves used false, so the key equals every other unused key.
    if (key.path.empty() || ::stat(key.path.c_str(), &st) != 0)
        return key;
    key.used = true;
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
    key.size_bytes = static_cast<int64_t>(st.st_size);
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    key.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return key;
}

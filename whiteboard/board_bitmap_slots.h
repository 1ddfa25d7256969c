#pragma once
// Clearing a pasted picture of a page by its numbers, with their checks, and
// what tells one picture of a slot from the next.

#include <cstdint>
#include <string>

// board and index must be 0..9: else one log line and -1. 0 when cleared.
int bmp_reset_one_entry(int board, int index);

// A slot's picture as it stands: its file's name and identity. Every writer
// of a slot's picture puts a new file in place, so a picture decoded for one
// key stays right until the slot's key changes.
struct BmpSlotKey {
    bool used = false;
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size_bytes = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;

    bool operator==(const BmpSlotKey&) const = default;
};
// The key of slot index of page board; used is false for a page or slot out
// of range, an unused slot, or a picture file that is not there.
BmpSlotKey bmp_slot_key(int board, int index);

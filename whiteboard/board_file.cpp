/*
 * Saves one whiteboard page to a file, loads a file back into a page, and uploads a page's whole
 * contents to the server. A save copies the page record and its visible actions under the page
 * lock. It writes a magic value, the record, the actions, the font table, both string pools and
 * then each used picture's compressed file into a temporary file beside the target, syncs it and
 * renames it over the target. A load reads and checks the whole file and unpacks its pictures to
 * ".load" files before the page changes; only then are texts moved into the live pools, the page
 * replaced and the pictures renamed into place. An upload snapshots the page and the pools, sends
 * a clear, the actions and the texts on the main connection, then waits for the server before
 * sending each picture on the file connection.
 */
#include "whiteboard/board_file.h"

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/dbg_log.h"
#include "core/file_util.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/wire_builders.h"
#include "whiteboard/board_bmp_transfer.h"
#include "whiteboard/board_messages.h"
#include "platform/sys/clock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using FontTable = std::array<board_font_entry, board_font_count>;
using ShortPool = std::array<board_short_str, board_short_str_count>;
using LongPool = std::array<board_long_str, board_long_str_count>;

// Deleter that lets File close its stream on every early return; the save and extract paths
// release the pointer first so that they can check fclose's result themselves.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads a fixed char field as text up to its first zero byte, or as all N bytes when it holds
// none, so an unterminated field is never read past its array.
template <size_t N>
std::string field_text(const std::array<char, N>& field)
{
    return std::string(field.data(), strnlen(field.data(), N));
}

// Zeroes the whole field and copies at most N - 1 bytes, so the result is always terminated and
// longer text is cut: with N = 8, "abcdefghij" is stored as "abcdefg".
template <size_t N>
void set_field(std::array<char, N>& field, const std::string& text)
{
    field.fill('\0');
    std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

// A zero length succeeds without calling fwrite, so an empty action list, whose data() may be
// null, writes nothing and the save goes on.
bool write_all(std::FILE* f, const void* bytes, size_t length)
{
    return length == 0 || std::fwrite(bytes, 1, length, f) == length;
}

// A short read, whether from end of file or an error, gives false; the load turns that into a
// refusal of the file.
bool read_all(std::FILE* f, void* bytes, size_t length)
{
    return length == 0 || std::fread(bytes, 1, length, f) == length;
}

// What a save writes, taken under the page lock at one moment.
struct PageCopy {
    board_record record;
    std::vector<board_action> actions;
};

// Copies the record and the first visible_count actions while holding board_actions_lock, so a
// save or an upload works from one moment of the page. A negative count gives no actions, and an
// index for which board_action_at returns null becomes a default action, so the vector's length
// always equals max(0, count).
PageCopy copy_page(int board)
{
    PageCopy copy;
    std::lock_guard<std::mutex> guard(board_actions_lock());
    copy.record = g_board[static_cast<size_t>(board)];
    int n = std::max(0, copy.record.visible_count);
    copy.actions.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const board_action* a = board_action_at(board, i);
        copy.actions.push_back(a ? *a : board_action {});
    }
    return copy;
}

// A new file beside path, with the mode the old one had.
std::FILE* open_beside(const std::string& path, std::string& temp_path)
{
    // mkstemp replaces the six X's in place, so temp_path then holds the name actually created, in
    // the target's own folder, where the later rename stays.
    temp_path = path + ".XXXXXX";
    int fd = ::mkstemp(temp_path.data());
    if (fd < 0) {
        temp_path.clear();
        return nullptr;
    }
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    std::FILE* f = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor is closed and the empty file removed, so the caller sees
    // only a null result and a cleared temp_path.
    if (!f) {
        ::close(fd);
        std::remove(temp_path.c_str());
        temp_path.clear();
    }
    return f;
}

// The text a file's pool entry holds, when it fits its pool.
bool file_text_fits(const board_short_str* file_short, const board_long_str* file_long, const board_action& a)
{
    int entry = a.text_entry();
    if (a.text_pool() == board_pool_short) {
        if (entry < 0 || entry >= board_short_str_count)
            return false;
        const board_short_str& e = file_short[entry];
        size_t len = strnlen(e.text.data(), e.text.size());
        return len < e.text.size() && e.length <= len;
    }
    if (a.text_pool() == board_pool_long) {
        if (entry < 0 || entry >= board_long_str_count)
            return false;
        const board_long_str& e = file_long[entry];
        size_t len = strnlen(e.text.data(), e.text.size());
        return len < e.text.size() && e.length <= len;
    }
    return false;
}

// Counts the entries whose used is 0; the load compares this with the number of texts a file needs
// before it changes anything.
int free_entries(const auto& pool)
{
    return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& e) { return e.used == 0; }));
}

// The pictures of a file, unpacked beside their places until the whole
// file has proved good; removed when it has not.
struct LoadedPicture {
    int slot = -1;
    std::string z_path;
    std::string bmp_path;
    // The ".load" names beside z_path and bmp_path; they are renamed onto those paths only after
    // the page has taken the file.
    std::string z_temp;
    std::string bmp_temp;
};

// Removes both temporary files of every picture pushed so far; a name whose file was never made
// simply fails to remove.
void remove_temps(const std::vector<LoadedPicture>& pictures)
{
    for (const LoadedPicture& p : pictures) {
        std::remove(p.z_temp.c_str());
        std::remove(p.bmp_temp.c_str());
    }
}

// Logs the reason with the path, shows the user one general message and returns -1, so callers can
// return its result directly.
int refuse_file(const char* why, const std::string& path)
{
    dbg_log("board_file_load: %s is refused: %s\n", path.c_str(), why);
    message_box_printf("file format not correct");
    return -1;
}

} // namespace

// For each used slot, stores the size of its compressed file on disk in file_size, or 0 when the
// paths cannot be had, stat fails or the path is not a regular file. The save writes exactly that
// many bytes per picture and the load checks the file's length against the sum; unused slots keep
// their old value.
int board_file_calculate_size(int board)
{
    if (!board_index_valid(board)) {
        message_box_printf("board_num:%d out of range in file caculate size.", board);
        return -1;
    }
    for (int i = 0; i < board_bmp_count; ++i) {
        bmp_slot& s = g_board[static_cast<size_t>(board)].bitmaps[static_cast<size_t>(i)];
        if (s.used != 1)
            continue;
        std::string z_path;
        std::string bmp_path;
        struct stat st {};
        bool there = board_bmp_paths(board, i, z_path, bmp_path) && ::stat(z_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        s.file_size = there ? static_cast<uint32_t>(st.st_size) : 0;
    }
    return 0;
}

int board_file_save(int board)
{
    if (!board_index_valid(board))
        return -1;
    std::string path = field_text(g_board[static_cast<size_t>(board)].file_path);
    if (path.empty()) {
        message_box_printf("Save board Error, no path specified.");
        return -1;
    }
    // Measured before the copy below, so the record written carries each picture's byte count.
    if (board_file_calculate_size(board) != 0)
        return -1;
    PageCopy page = copy_page(board);
    // Equal to the page's count unless that was negative, in which case the file says 0 actions,
    // matching the 0 actions written.
    page.record.visible_count = static_cast<int32_t>(page.actions.size());
    std::string temp_path;
    // Written beside the target and renamed over it at the end, so any failure leaves the existing
    // file untouched.
    File out(open_beside(path, temp_path));
    if (!out) {
        message_box_printf("failed to open %s.", path.c_str());
        return -1;
    }
    // The order of the sections is the order board_file_load reads them: magic, record, actions,
    // font table, short pool, long pool, then pictures in slot order. The font table and pools are
    // written whole, not only the entries this page uses.
    bool ok = write_all(out.get(), board_file_magic, board_file_magic_len)
        && write_all(out.get(), &page.record, sizeof page.record)
        && write_all(out.get(), page.actions.data(), page.actions.size() * sizeof(board_action))
        && write_all(out.get(), g_board_font.data(), sizeof g_board_font)
        && write_all(out.get(), g_board_short_str.data(), sizeof g_board_short_str)
        && write_all(out.get(), g_board_long_str.data(), sizeof g_board_long_str);
    // A used slot measured at 0 bytes writes nothing; the load marks such a slot unused, so the
    // recorded sizes and the bytes written stay in step.
    for (int i = 0; i < board_bmp_count && ok; ++i) {
        const bmp_slot& s = page.record.bitmaps[static_cast<size_t>(i)];
        if (s.used != 1 || s.file_size < 1)
            continue;
        std::string z_path;
        std::string bmp_path;
        // A picture that changed since it was measured would shift every byte behind it.
        ok = board_bmp_paths(board, i, z_path, bmp_path)
            && file_append_one_z_bmp_to_file(out.get(), z_path, static_cast<long long>(s.file_size)) == 0;
    }
    // Flushed and synced before the rename, so the file that replaces the target has its bytes on
    // disk.
    ok = ok && std::fflush(out.get()) == 0 && ::fsync(::fileno(out.get())) == 0;
    // release hands the stream over so the deleter does not close it again, and the fclose result
    // is checked even after an earlier failure.
    ok = std::fclose(out.release()) == 0 && ok;
    // On any failure the temporary file is removed and -1 returned after a message box; the target
    // keeps its old contents.
    if (!ok || std::rename(temp_path.c_str(), path.c_str()) != 0) {
        std::remove(temp_path.c_str());
        dbg_log("board_file_save: writing %s failed\n", path.c_str());
        message_box_printf("failed to write %s.", path.c_str());
        return -1;
    }
    return 0;
}

// Copies exactly size bytes from the stream's current position into z_path, unpacks them into
// bmp_path within board_bmp_picture_limit and checks the picture is allowed on a page. The stream
// is left just after this picture, so the next call reads the next one. Any failure removes both
// outputs and returns -1; a size below 1 or a null stream is refused before anything is created.
int board_file_extract_bmp(const std::string& z_path, const std::string& bmp_path, std::FILE* file, long long size)
{
    if (size < 1 || !file)
        return -1;
    File out(std::fopen(z_path.c_str(), "wb"));
    if (!out)
        return -1;
    std::array<char, board_file_extract_piece> piece {};
    long long left = size;
    bool ok = true;
    while (left > 0 && ok) {
        // Reads whole pieces while they fit: with a 1000-byte piece, 2500 bytes go as 1000, 1000
        // and 500.
        size_t want = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(piece.size())));
        ok = read_all(file, piece.data(), want) && write_all(out.get(), piece.data(), want);
        left -= static_cast<long long>(want);
    }
    // Closed before unpacking, so the compressed file is complete on disk when z_uncompress_file
    // reads it.
    ok = std::fclose(out.release()) == 0 && ok;
    ok = ok && z_uncompress_file(z_path, bmp_path, board_bmp_picture_limit) == 0 && board_picture_file_allowed(bmp_path);
    if (!ok) {
        std::remove(z_path.c_str());
        std::remove(bmp_path.c_str());
        return -1;
    }
    return 0;
}

// Copies one text action's string from the file's pools into a free entry of the live pool and
// points the action's entry index at it, then clears its text address. Its font index is mapped to
// a used live font with the same logfont, or else to the first free entry, which takes the file's
// font. Returns -1 after a message box when the action is no text, its pool kind or entry is out
// of range, or the live pool has no free entry.
int file_open_fix_text(const board_short_str* file_short, const board_long_str* file_long,
                       const board_font_entry* file_fonts, board_action& action)
{
    if (action.kind != ACTION_TEXT) {
        message_box_printf("file_open_fix_text error: not ACTION_TEXT");
        return -1;
    }
    int entry = action.text_entry();
    if (action.text_pool() == board_pool_short && entry >= 0 && entry < board_short_str_count) {
        int index = board_find_free_short_str();
        if (index < 0) {
            message_box_printf("Short str used up in file_open_fix_text.");
            return -1;
        }
        const board_short_str& from = file_short[entry];
        board_short_str& to = g_board_short_str[static_cast<size_t>(index)];
        // Bounded by the pool size minus one, so the copy always leaves a zero after it, even when
        // the file's entry has none.
        size_t len = strnlen(from.text.data(), board_short_str_size - 1);
        to.text.fill('\0');
        std::memcpy(to.text.data(), from.text.data(), len);
        // The length never exceeds the bytes copied: a file entry saying 40 whose text is 12 bytes
        // up to its zero gets 12.
        to.length = std::min<uint32_t>(from.length, static_cast<uint32_t>(len));
        to.used = 1;
        action.text_entry() = index;
    } else if (action.text_pool() == board_pool_long && entry >= 0 && entry < board_long_str_count) {
        int index = board_find_free_long_str();
        if (index < 0) {
            message_box_printf("Long str used up in file_open_fix_text.");
            return -1;
        }
        const board_long_str& from = file_long[entry];
        board_long_str& to = g_board_long_str[static_cast<size_t>(index)];
        size_t len = strnlen(from.text.data(), board_long_str_size - 1);
        to.text.fill('\0');
        std::memcpy(to.text.data(), from.text.data(), len);
        to.length = std::min<uint32_t>(from.length, static_cast<uint32_t>(len));
        to.used = 1;
        action.text_entry() = index;
    } else {
        message_box_printf("file_open_fix_text error: text.type not correct.");
        return -1;
    }
    action.text_address() = 0;
    // Font 0 is the view's own default font, not an entry of the table.
    int font = action.text_font_index();
    // Font 0 and indexes outside the table keep the value they had.
    if (font > 0 && font < board_font_count) {
        const board_logfont& wanted = file_fonts[font].logfont;
        int free_index = -1;
        // One pass decides both: an equal used font wins even when a free entry came first, so
        // with a free entry at 2 and an equal font at 5 the action gets 5.
        for (int i = 0; i < board_font_count; ++i) {
            board_font_entry& e = g_board_font[static_cast<size_t>(i)];
            if (e.used == 1 && e.logfont == wanted) {
                action.text_font_index() = i;
                return 0;
            }
            if (e.used == 0 && free_index < 0)
                free_index = i;
        }
        // When the table holds no equal font and no free entry, the action keeps the file's own
        // index.
        if (free_index >= 0) {
            g_board_font[static_cast<size_t>(free_index)].logfont = wanted;
            g_board_font[static_cast<size_t>(free_index)].used = 1;
            action.text_font_index() = free_index;
        }
    }
    return 0;
}

// Loads the file named by the page's file_path into that page; 0 on success, -1 after a message
// box, with the page unchanged whenever the checks fail.
int board_file_load(int board)
{
    if (!board_index_valid(board))
        return -1;
    std::string path = field_text(g_board[static_cast<size_t>(board)].file_path);
    if (path.empty()) {
        message_box_printf("Open File Error, no path specified.");
        return -1;
    }
    File in(std::fopen(path.c_str(), "rb"));
    struct stat st {};
    // The size is taken from the opened stream itself, so the length checks below concern the very
    // file being read.
    if (!in || ::fstat(::fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        message_box_printf("failed to open %s.", path.c_str());
        return -1;
    }
    // The whole layout, actions and pictures included, must add up to this length exactly.
    const long long file_len = static_cast<long long>(st.st_size);
    std::array<char, board_file_magic_len> magic {};
    // Not a whiteboard file: said, and not taken (-1), so that the caller
    // does not go on to save the page under that file's name.
    if (!read_all(in.get(), magic.data(), magic.size()) || std::memcmp(magic.data(), board_file_magic, magic.size()) != 0) {
        message_box_printf("file format not correct");
        return -1;
    }
    // Everything is read and checked before the page changes.
    std::unique_ptr<board_record> record;
    std::unique_ptr<FontTable> fonts;
    std::unique_ptr<ShortPool> file_short;
    std::unique_ptr<LongPool> file_long;
    std::vector<board_action> actions;
    // The record, font table and both pools are allocated apart, and a failed allocation is
    // reported rather than thrown on.
    try {
        record = std::make_unique<board_record>();
        fonts = std::make_unique<FontTable>();
        file_short = std::make_unique<ShortPool>();
        file_long = std::make_unique<LongPool>();
    } catch (const std::bad_alloc&) {
        message_box_printf("Can not allocate memory for white board.");
        return -1;
    }
    if (!read_all(in.get(), record.get(), sizeof *record))
        return refuse_file("it ends inside the page record", path);
    // The count must be non-negative, fit into the bytes after the fixed part, and not pass
    // board_max_action_index + 1; a file with room for 10 actions that claims 11 is refused before
    // the vector is sized.
    long long n = record->visible_count;
    long long room = (file_len - static_cast<long long>(board_file_fixed_len)) / static_cast<long long>(sizeof(board_action));
    if (n < 0 || n > room || n > static_cast<long long>(board_max_action_index) + 1)
        return refuse_file("its action count does not fit the file", path);
    try {
        actions.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        message_box_printf("Can not allocate memory for white board.");
        return -1;
    }
    if (!read_all(in.get(), actions.data(), actions.size() * sizeof(board_action))
        || !read_all(in.get(), fonts->data(), sizeof *fonts) || !read_all(in.get(), file_short->data(), sizeof *file_short)
        || !read_all(in.get(), file_long->data(), sizeof *file_long))
        return refuse_file("it ends inside the actions or the pools", path);
    long long pictures_len = 0;
    // Only used slots count; each may be at most board_bmp_file_limit bytes.
    for (const bmp_slot& s : record->bitmaps) {
        if (s.used != 1)
            continue;
        if (static_cast<long long>(s.file_size) > board_bmp_file_limit)
            return refuse_file("a picture is larger than a picture may be", path);
        pictures_len += s.file_size;
    }
    // The length must match to the byte: with 2 actions and pictures of 300 and 500 bytes the file
    // must be board_file_fixed_len + 2 * sizeof(board_action) + 800 bytes long.
    if (static_cast<long long>(board_file_fixed_len) + n * static_cast<long long>(sizeof(board_action)) + pictures_len != file_len)
        return refuse_file("its pictures do not add up to its length", path);
    int short_needed = 0;
    int long_needed = 0;
    // Every text is checked before any pool changes: its pool kind, that its entry fits
    // (file_text_fits) and that its font index in data[5] lies in 0..board_font_count - 1; texts
    // are counted per pool.
    for (const board_action& a : actions) {
        if (a.kind != ACTION_TEXT)
            continue;
        if (a.text_pool() != board_pool_short && a.text_pool() != board_pool_long) {
            message_box_printf("file_open_fix_text error: text.type not correct.");
            return -1;
        }
        if (!file_text_fits(file_short->data(), file_long->data(), a) || a.data[5] < 0 || a.data[5] >= board_font_count)
            return refuse_file("a text does not fit its pool", path);
        (a.text_pool() == board_pool_short ? short_needed : long_needed) += 1;
    }
    // Free room is checked against the counts here, before the page is touched;
    // file_open_fix_text's results are not checked below.
    if (short_needed > free_entries(g_board_short_str)) {
        message_box_printf("Short str used up in file_open_fix_text.");
        return -1;
    }
    if (long_needed > free_entries(g_board_long_str)) {
        message_box_printf("Long str used up in file_open_fix_text.");
        return -1;
    }
    std::vector<LoadedPicture> pictures;
    // Pictures are read in slot order, as the save wrote them, each from where the previous one
    // ended.
    for (int i = 0; i < board_bmp_count; ++i) {
        const bmp_slot& s = record->bitmaps[static_cast<size_t>(i)];
        if (s.used != 1 || s.file_size < 1)
            continue;
        LoadedPicture p;
        p.slot = i;
        if (!board_bmp_paths(board, i, p.z_path, p.bmp_path)) {
            remove_temps(pictures);
            message_box_printf("failed to open %s.", path.c_str());
            return -1;
        }
        p.z_temp = p.z_path + ".load";
        p.bmp_temp = p.bmp_path + ".load";
        // Pushed before extracting, so the cleanup below covers this picture as well as those
        // before it.
        pictures.push_back(p);
        if (board_file_extract_bmp(p.z_temp, p.bmp_temp, in.get(), s.file_size) != 0) {
            remove_temps(pictures);
            return refuse_file("a picture does not unpack", path);
        }
    }

    // The file holds together: the page takes it.
    for (board_action& a : actions)
        if (a.kind == ACTION_TEXT)
            file_open_fix_text(file_short->data(), file_long->data(), fonts->data(), a);
    // The file's stored paths are dropped for every slot; loaded pictures get this member's own
    // paths below, and a used slot saved without bytes becomes unused.
    for (int i = 0; i < board_bmp_count; ++i) {
        bmp_slot& s = record->bitmaps[static_cast<size_t>(i)];
        s.path.fill('\0');
        s.z_path.fill('\0');
        // A picture that was missing when the file was saved has nothing to show.
        if (s.used == 1 && s.file_size < 1)
            s.used = 0;
    }
    for (const LoadedPicture& p : pictures) {
        bmp_slot& s = record->bitmaps[static_cast<size_t>(p.slot)];
        set_field(s.z_path, p.z_path);
        set_field(s.path, p.bmp_path);
    }
    // The file is where it was opened from, whatever path it was saved
    // under; the lock is the room's, not the file's.
    set_field(record->file_path, path);
    // The page's lock state is kept from the page as it is now, not taken from the file.
    record->lock_flag = g_board[static_cast<size_t>(board)].lock_flag;
    // When the page cannot be replaced, the unpacked files are removed and the slots' existing
    // pictures stay as they were.
    if (board_replace_page(board, *record, actions) != 0) {
        remove_temps(pictures);
        return -1;
    }
    // Renamed only after the page took the file; a failed rename is logged and the load still
    // returns 0.
    for (const LoadedPicture& p : pictures) {
        if (std::rename(p.z_temp.c_str(), p.z_path.c_str()) != 0 || std::rename(p.bmp_temp.c_str(), p.bmp_path.c_str()) != 0)
            dbg_log("board_file_load: picture %d of board %d not put in place\n", p.slot, board);
    }
    board_invalidate_windows(board);
    return 0;
}

namespace {

// The page's number while its upload runs, whatever way it ends.
struct UploadingPage {
    // Sets g_board_uploading for the life of the upload and back to -1 on every return made after
    // it is built.
    explicit UploadingPage(int board) { g_board_uploading = board; }
    ~UploadingPage() { g_board_uploading = -1; }
};

// The texts, fonts, record and actions of the page as they were when the upload began.
struct BoardSnapshot {
    ShortPool short_pool;
    LongPool long_pool;
    FontTable fonts;
    board_record record;
    std::vector<board_action> actions;
};

// A view into the snapshot's pool entry, as long as the smaller of its stored length and its bytes
// up to a zero; an entry out of range or another pool kind gives an empty view. It points into s,
// so it lasts only as long as the snapshot.
std::string_view snapshot_text(const BoardSnapshot& s, const board_action& a)
{
    int entry = a.text_entry();
    if (a.text_pool() == board_pool_short && entry >= 0 && entry < board_short_str_count) {
        const board_short_str& e = s.short_pool[static_cast<size_t>(entry)];
        return std::string_view(e.text.data(), std::min<size_t>(e.length, strnlen(e.text.data(), e.text.size())));
    }
    if (a.text_pool() == board_pool_long && entry >= 0 && entry < board_long_str_count) {
        const board_long_str& e = s.long_pool[static_cast<size_t>(entry)];
        return std::string_view(e.text.data(), std::min<size_t>(e.length, strnlen(e.text.data(), e.text.size())));
    }
    return {};
}

// The pictures go on the file connection, the clear and the actions on the
// main one: a picture the server takes in before the clear would go with it.
// A probe asked for now comes back once the server has handled what went
// before it.
void wait_for_server_in_step()
{
    // Notes the probe count, asks for a probe and polls every 5 ms until the count changes or 5000
    // ms have passed; a timeout goes on without a message.
    constexpr int wait_ms = 5000;
    const int seen = g_probes_received.load();
    send_cmd(MSG_581);
    for (int waited = 0; g_probes_received.load() == seen && waited < wait_ms; waited += 5)
        platform::sleep_ms(5);
}

} // namespace

// Rebuilds the server's copy of a page from this member's copy; 0, or -1 after a message box when
// off line, not connected, short of memory or holding a text with a wrong pool kind.
int board_upload_board_to_server(int board)
{
    if (!board_index_valid(board))
        return -1;
    // Off line the clear and the texts would apply here and the other
    // actions go to a server: the page would lose its drawing.
    if (g_offline_board == 1) {
        message_box_printf("Work off line is on: the board can not be uploaded to the server.");
        return -1;
    }
    // Sent into no connection, the page would be told uploaded.
    if (g_connected_to_server != 1 || g_main_sock.m_sock == 0) {
        message_box_printf("Connection to server lost, please reconnect.");
        return -1;
    }
    std::unique_ptr<BoardSnapshot> snap;
    try {
        snap = std::make_unique<BoardSnapshot>();
        PageCopy page = copy_page(board);
        snap->record = page.record;
        snap->actions = std::move(page.actions);
    } catch (const std::bad_alloc&) {
        message_box_printf("Can not allocate enough memory to store actions.");
        return -1;
    }
    // The pools and font table are copied after the page copy, outside the page lock.
    snap->short_pool = g_board_short_str;
    snap->long_pool = g_board_long_str;
    snap->fonts = g_board_font;
    // A wrong text is found before the room's copy is cleared, not half way.
    for (const board_action& a : snap->actions) {
        if (a.kind == ACTION_TEXT && a.text_pool() != board_pool_short && a.text_pool() != board_pool_long) {
            message_box_printf("board_upload_board_to_server text type wrong:%d", a.text_pool());
            return -1;
        }
    }
    // Set only after every check has passed, so a refused upload never marks the page.
    UploadingPage uploading(board);
    // The clear goes first, so what follows rebuilds the page from nothing on the server.
    send_board_clear(board);
    int current = g_current_board.load();
    // The index sent with each text is read back from the current page's font_index after
    // board_add_font; the value here is put back after the loop.
    int kept_font = board_index_valid(current) ? g_board[static_cast<size_t>(current)].font_index : 0;
    for (const board_action& a : snap->actions) {
        if (a.kind != ACTION_TEXT) {
            send_board_general_action(board, a);
            continue;
        }
        // A text's font index sits in data[5]; 0 or an index out of the table sends font 0 and no
        // font message.
        int font = a.data[5];
        int sent_font = 0;
        if (font > 0 && font < board_font_count) {
            const board_logfont& logfont = snap->fonts[static_cast<size_t>(font)].logfont;
            send_board_font(logfont);
            board_add_font(logfont);
            sent_font = board_index_valid(current) ? g_board[static_cast<size_t>(current)].font_index : 0;
        }
        send_board_text(board, a.data[0], a.data[1], sent_font, snapshot_text(*snap, a), a.data[2], a.data[3], a.data[4]);
    }
    // The fonts went by the current page's font; the user's own choice stays.
    if (board_index_valid(current))
        g_board[static_cast<size_t>(current)].font_index = kept_font;
    // The wait for the server runs only when some picture is used.
    if (std::any_of(snap->record.bitmaps.begin(), snap->record.bitmaps.end(), [](const bmp_slot& s) { return s.used == 1; }))
        wait_for_server_in_step();
    for (int i = 0; i < board_bmp_count; ++i) {
        const bmp_slot& s = snap->record.bitmaps[static_cast<size_t>(i)];
        if (s.used != 1)
            continue;
        // One upload at a time: each picture waits for the one before it to finish.
        bmp_wait_upload_done();
        // A picture whose upload does not start is skipped, and neither its position nor its z
        // order is sent.
        if (bmp_upload_one_file(board, i) != 0)
            continue;
        // Position and z order go on the main connection after the upload started; a z order of 0
        // is not sent.
        send_bmp_pos(board, i, s.x, s.y);
        if (s.z_order != 0)
            send_bmp_z_order(board, i, s.z_order);
    }
    // The page's pictures stay through its clear until the last has left.
    bmp_wait_upload_done();
    return 0;
}

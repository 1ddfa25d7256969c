/*
 * Whole-file helpers built on stdio, zlib's gzip file calls and POSIX calls. Each function stands
 * alone: it opens what it needs, reports failure as a negative number (some also through a message
 * box or the debug log) and closes its files before returning. create_unique_file hands its open
 * descriptor to the caller, and ExclusiveFileLock keeps one for as long as the object lives.
 */
#include "core/file_util.h"

#include "core/dbg_log.h"
#include "core/message_box.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

long long file_get_size(const std::string& path)
{
    struct stat info {};
    // The S_ISREG test makes a folder, a device and a missing path all give -1, so a caller never
    // gets a size for something that is not a regular file.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        message_box_printf("get file size failed in file_get_size");
        return -1;
    }
    return static_cast<long long>(info.st_size);
}

int file_append_one_z_bmp_to_file(std::FILE* out, const std::string& path, long long size)
{
    // This check comes before the file is opened, so an empty copy is refused as -1 rather than
    // reported as 0.
    if (size < 1)
        return -1;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        message_box_printf("file open failed in file_append_one_z_bmp_to_file");
        return -1;
    }
    std::array<char, 4096> piece {};
    long long left = size;
    int result = 0;
    while (left > 0) {
        // Each read asks for the smaller of what is left and 4096. For size 10000 the reads are
        // 4096, 4096 and 1808.
        size_t want = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(piece.size())));
        size_t got = std::fread(piece.data(), 1, want, in);
        // A read of zero bytes before size bytes have arrived means the file is shorter than
        // promised (or could not be read), which gives -3.
        if (got == 0) {
            result = -3;
            break;
        }
        // out is checked here and not on entry. With a null out the source is still opened, and
        // the first piece reports -4.
        if (!out || std::fwrite(piece.data(), 1, got, out) != got) {
            result = -4;
            break;
        }
        left -= static_cast<long long>(got);
    }
    // Only after an exact copy: if one more byte can still be read, the file is longer than size,
    // which gives -2.
    if (result == 0 && std::fgetc(in) != EOF)
        result = -2;
    std::fclose(in);
    return result;
}

int z_compress_file(const std::string& in_path, const std::string& out_path)
{
    if (in_path.size() > z_file_name_limit) {
        dbg_log("in_file_name too long in z_compress_file.\n");
        return -1;
    }
    if (out_path.size() > z_file_name_limit) {
        dbg_log("out_file_name too long in z_compress_file.\n");
        return -1;
    }
    std::FILE* in = std::fopen(in_path.c_str(), "rb");
    if (!in) {
        dbg_log("failed to open in_file %s in z_compress_fle\n", in_path.c_str());
        return -1;
    }
    // The mode "wb9" opens the gzip file for writing at compression level 9.
    gzFile out = gzopen(out_path.c_str(), "wb9");
    if (!out) {
        dbg_log("failed to open out_file %s in z_compress_fle\n", out_path.c_str());
        std::fclose(in);
        return -1;
    }
    std::array<char, 10000> piece {};
    int result = 0;
    size_t got = 0;
    while ((got = std::fread(piece.data(), 1, piece.size(), in)) > 0) {
        // gzwrite returns how many plain bytes it took. Any other count than the piece's length is
        // a failure.
        if (gzwrite(out, piece.data(), static_cast<unsigned>(got)) != static_cast<int>(got)) {
            dbg_log("write failed in z_compress_file.\n");
            result = -1;
            break;
        }
    }
    // The fread loop ends on both end of file and error. ferror tells the two apart, so a read
    // error is not taken for success.
    if (std::ferror(in))
        result = -1;
    std::fclose(in);
    // gzclose writes out the rest of the compressed stream, so a failure here also means a broken
    // output.
    if (gzclose(out) != Z_OK)
        result = -1;
    return result;
}

int z_uncompress_file(const std::string& in_path, const std::string& out_path, long long out_limit)
{
    if (in_path.size() > z_file_name_limit) {
        dbg_log("in_file_name too long in z_uncompress_file.\n");
        return -1;
    }
    if (out_path.size() > z_file_name_limit) {
        dbg_log("out_file_name too long in z_uncompress_file.\n");
        return -1;
    }
    gzFile in = gzopen(in_path.c_str(), "rb");
    if (!in) {
        message_box_printf("failed to open in_file in z_uncompress_file: %s", in_path.c_str());
        return -1;
    }
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (!out) {
        gzclose(in);
        message_box_printf("failed to open out_file in z_uncompress_file: %s", out_path.c_str());
        return -1;
    }
    std::array<char, 10000> piece {};
    int result = 0;
    int got = 0;
    long long written = 0;
    while ((got = gzread(in, piece.data(), static_cast<unsigned>(piece.size()))) > 0) {
        written += got;
        // The total is checked before the piece is written. With a limit of 15000 and pieces of
        // 10000, the first piece is written, the second brings the total to 20000 and stops the
        // copy, and the file is then removed.
        if (out_limit >= 0 && written > out_limit) {
            dbg_log("z_uncompress_file: %s uncompresses to more than %lld bytes\n", in_path.c_str(), out_limit);
            result = -1;
            break;
        }
        if (std::fwrite(piece.data(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
            result = -1;
            break;
        }
    }
    // A damaged or cut gzip file is a failure, not a short success.
    int gz_error = Z_OK;
    gzerror(in, &gz_error);
    if (got < 0 || (gz_error != Z_OK && gz_error != Z_STREAM_END)) {
        dbg_log("bad gzip data in z_uncompress_file: %s\n", in_path.c_str());
        result = -1;
    }
    gzclose(in);
    if (std::fclose(out) != 0)
        result = -1;
    // Partial output is deleted only when a limit was given. Without one, a failed file stays on
    // disk.
    if (result != 0 && out_limit >= 0)
        std::remove(out_path.c_str());
    return result;
}

bool local_path_fits(std::string_view path)
{
    if (path.size() > local_path_limit)
        return false;
    // Walks the parts between slashes. "a/b/" gives "a", "b" and "". The loop runs while start is
    // at most the size, so the last part is checked too, and it ends when start passes the size.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        // A single 256-byte name fails even when the whole path is far below 4095.
        if (end - start > local_name_limit)
            return false;
        start = end + 1;
    }
    return true;
}

int create_unique_file(const std::string& folder, const std::string& prefix, const std::string& suffix, std::string& path)
{
    std::string pattern = folder + prefix + "XXXXXX" + suffix;
    // mkostemps replaces the six X's in place and leaves the last suffix.size() characters alone.
    // O_CLOEXEC keeps the descriptor from passing into programs started with exec.
    int fd = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
        return -1;
    path = pattern;
    return fd;
}

ExclusiveFileLock::ExclusiveFileLock(const std::string& path)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // LOCK_NB returns at once instead of waiting for the other holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return;
    }
    // busy_ is set only when another process holds the lock. Other failures leave both held() and
    // busy() false, and the unlocked descriptor is closed.
    busy_ = errno == EWOULDBLOCK;
    ::close(fd);
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    // Closing the descriptor releases the flock.
    if (fd_ >= 0)
        ::close(fd_);
}

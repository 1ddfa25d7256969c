#pragma once
// Whole-file helpers: sizes, appending a file to an open one, gzip, files
// of a name of their own, and locks between downloads.

#include <cstdio>
#include <string>
#include <string_view>

// Size in bytes; on failure shows "get file size failed in file_get_size" and returns -1.
long long file_get_size(const std::string& path);

// Appends the file at path, in pieces of 4096 bytes, to out, which receives
// exactly size bytes. 0 on success; -1 size below 1, -2 the file is longer,
// -3 shorter, -4 a write failed (also -1 when the file cannot be opened).
int file_append_one_z_bmp_to_file(std::FILE* out, const std::string& path, long long size);

// gzip at level 9; names at most 255 characters. 0 or -1.
inline constexpr size_t z_file_name_limit = 255;
int z_compress_file(const std::string& in_path, const std::string& out_path);
// out_limit (when not negative) bounds the plain bytes: a file that would
// grow beyond it fails and its partial output is removed.
int z_uncompress_file(const std::string& in_path, const std::string& out_path, long long out_limit = -1);

// What a path on this system holds: 4095 bytes in all, 255 in each name.
inline constexpr size_t local_path_limit = 4095;
inline constexpr size_t local_name_limit = 255;
inline constexpr const char* local_path_too_long_text =
    "The path is longer than this system allows (4095 bytes, and 255 for each name in it).";
// Whether the system can hold path as it is; a path that does not fit is
// refused whole, never cut (a cut one names another file).
bool local_path_fits(std::string_view path);

// Creates a new file "<folder><prefix>XXXXXX<suffix>" (six random
// characters) that did not exist before (O_EXCL, mode 0600): a name nobody
// else writes to, and no link followed. Its descriptor, with path set; -1
// when it cannot be made.
int create_unique_file(const std::string& folder, const std::string& prefix, const std::string& suffix, std::string& path);

// An exclusive flock on the file at path (created when missing, never through
// a link), held while the object lives. busy() when another holds it.
class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const std::string& path);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

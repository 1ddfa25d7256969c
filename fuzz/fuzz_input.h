#pragma once
// What every fuzz target shares: the input taken apart field by field (a
// field past the end reads as zero), a file holding given bytes, and quiet
// message boxes, the bytes an input left in a folder, and a ceiling on
// every file the run writes.

#include "core/message_box.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }
    uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    // Up to n bytes (fewer at the end).
    std::string_view bytes(size_t n)
    {
        n = n < left() ? n : left();
        std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }
    std::string_view rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A file in memory with the given bytes, named by a path the readers open.
class MemoryFile {
public:
    MemoryFile(const void* data, size_t size)
    {
        fd_ = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (fd_ >= 0 && size > 0 && ::write(fd_, data, size) != static_cast<ssize_t>(size)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

// Every box is answered at once with its caption button, and not printed.
class QuietMessageBoxes : public MessageBoxPresenter {
public:
    int show(MessageBoxKind kind, int style, const std::string&) override
    {
        return kind == MessageBoxKind::ok_box ? message_box_result(style, MessageBoxButton::caption_close)
                                              : message_box_yes_no_cancel_result(MessageBoxButton::caption_close);
    }
};

// The bytes of the files under folder; everything in it goes, the folder stays.
inline long long take_written(const std::filesystem::path& folder)
{
    long long total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            total += static_cast<long long>(entry.file_size(ec));
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return total;
}

// No file of the run grows past bytes: a write beyond raises SIGXFSZ, which
// libFuzzer reports as a crash. It catches a bomb while it is written, where
// a receiver's own clean-up would remove the file before any check saw it.
inline void cap_file_size(long long bytes)
{
    const rlimit limit { static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes) };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        std::abort();
}

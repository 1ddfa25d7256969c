/*
 * Wraps a connection as a ByteSource, adds a read-ahead layer that serves many small reads from
 * one read of its source, and reads one whole wire message into a receive loop's buffer.
 * read_wire_message reads the 20-character head, parses it, and then either reads the body, drops
 * a malformed head's bytes, or drops an over-long body so the next head starts at the right byte.
 * It clears only the part of the buffer that the message does not fill.
 */
#include "core/head_reader.h"

#include "core/dbg_log.h"
#include "core/wf_socket.h"

#include <algorithm>
#include <array>
#include <cstring>

int SocketByteSource::read_exact(char* buffer, int length) { return socket_.my_recv_fixed_len(buffer, length); }

int SocketByteSource::read_some(char* buffer, int max_len) { return socket_.my_recv_some(buffer, max_len); }

BufferedByteSource::BufferedByteSource(ByteSource& source) : source_(source), bytes_(new char[capacity]) {}

// Buffered bytes are used first. When they run out, a remainder of at least capacity (65536) bytes
// is read straight into the caller's buffer, and a shorter one triggers one read_some refill. For
// example, a 100-byte request with 30 bytes buffered copies those 30 and then refills for the
// other 70. If a later refill fails, the bytes already copied stay consumed.
int BufferedByteSource::read_exact(char* buffer, int length)
{
    if (length < 0)
        return -1;
    int copied = 0;
    while (copied < length) {
        if (begin_ == end_) {
            // A long read goes straight to the caller; a short one refills.
            if (length - copied >= capacity)
                return source_.read_exact(buffer + copied, length - copied) == length - copied ? length : -1;
            int n = source_.read_some(bytes_.get(), capacity);
            // Covers both a closed peer (0) and a failure (negative). A partly filled buffer is
            // then reported as a failed read.
            if (n <= 0)
                return -1;
            begin_ = 0;
            end_ = n;
        }
        int take = std::min(end_ - begin_, length - copied);
        std::memcpy(buffer + copied, bytes_.get() + begin_, static_cast<size_t>(take));
        begin_ += take;
        copied += take;
    }
    return length;
}

int BufferedByteSource::read_some(char* buffer, int max_len)
{
    // With nothing buffered, the read goes straight to the source into the caller's buffer, so
    // bytes_ is not refilled here.
    if (max_len < 1 || begin_ == end_)
        return source_.read_some(buffer, max_len);
    int take = std::min(end_ - begin_, max_len);
    std::memcpy(buffer, bytes_.get() + begin_, static_cast<size_t>(take));
    begin_ += take;
    return take;
}

namespace {

// Reads and drops length bytes in pieces; false when the source fails first.
bool discard_exactly(ByteSource& source, int length)
{
    std::array<char, wire_discard_read_len> scrap {};
    while (length > 0) {
        int piece = std::min(length, static_cast<int>(scrap.size()));
        if (source.read_exact(scrap.data(), piece) != piece)
            return false;
        length -= piece;
    }
    return true;
}

} // namespace

// Returns failed for a buffer shorter than a head. The room for a body is min(buffer_len, 8192)
// minus 20, so 8172 bytes for a loop's own buffer.
HeadReadResult read_wire_message(ByteSource& source, char* buffer, size_t buffer_len, const HeadReaderLines& lines,
                                 WireHead& head)
{
    if (buffer_len < wire_head_len)
        return HeadReadResult::failed;
    // Cleared only where the message will not stand: the whole buffer for
    // every small message was most of the reader's work.
    const size_t cleared = std::min(buffer_len, wire_recv_buffer_len);
    // Zeroes from at up to the cleared limit and never past it, so bytes beyond 8192 in a larger
    // buffer are left untouched.
    auto clear_from = [&](size_t at) { std::memset(buffer + at, 0, cleared - at); };
    std::memset(buffer, 0, wire_head_len);
    if (source.read_exact(buffer, static_cast<int>(wire_head_len)) != static_cast<int>(wire_head_len)) {
        clear_from(wire_head_len);
        return HeadReadResult::failed;
    }

    int bad_position = 0;
    if (!parse_wire_head(buffer, head, &bad_position)) {
        clear_from(wire_head_len);
        char text[wire_head_len + 1] = {};
        std::memcpy(text, buffer, wire_head_len);
        if (lines.format_error)
            dbg_log(lines.format_error, bad_position);
        if (lines.content)
            dbg_log(lines.content, text);
        // After a head that does not parse, one read of up to 2048 bytes is thrown away to get
        // closer to the next head. Only a closed or failing source ends the loop here.
        std::array<char, wire_discard_read_len> scrap {};
        if (source.read_some(scrap.data(), static_cast<int>(scrap.size())) <= 0)
            return HeadReadResult::failed;
        return HeadReadResult::skipped;
    }

    const int room = static_cast<int>(std::min(buffer_len, wire_recv_buffer_len) - wire_head_len);
    if (head.length < 0 || head.length > room) {
        clear_from(wire_head_len);
        if (lines.format_error)
            dbg_log("%s skipped a body of %d bytes.\n", lines.loop_name, head.length);
        // A negative length announces nothing that could be read.
        if (head.length > 0 && !discard_exactly(source, head.length))
            return HeadReadResult::failed;
        return HeadReadResult::skipped;
    }
    char* body = buffer + wire_head_len;
    // Zeroes everything behind the body first. For a length of 100, bytes 120 up to 8191 are
    // cleared, so the body is followed by zeros.
    clear_from(wire_head_len + static_cast<size_t>(head.length));
    if (source.read_exact(body, head.length) != head.length) {
        clear_from(wire_head_len);
        return HeadReadResult::failed;
    }
    // Unscrambled in place, so the caller finds plain body bytes directly behind the head.
    scramble_message_body(body, head.length);
    return HeadReadResult::message;
}

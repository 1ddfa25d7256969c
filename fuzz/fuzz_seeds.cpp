// Writes the fuzz targets' first inputs: bytes made by the program's own
// encoders and builders (video frames, talk blocks, board messages, bitmap
// files, the wire), plus a few bodies the tests use, laid out as each
// target takes its input apart. fuzz_seeds <folder>: one subfolder per target.

#include "core/bitmap_file.h"
#include "core/connections.h"
#include "core/meeting_record.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/wire_head.h"
#include "media/video_frame_codec.h"
#include "media/video_transport.h"
#include "media/voice_codec.h"
#include "media/voice_packet.h"
#include "tests/core/loopback.h"
#include "whiteboard/board_messages.h"
#include "whiteboard/board_action.h"
#include "whiteboard/board_model.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

fs::path g_out;
int g_written = 0;

// Creates the target's subfolder on every call (a no-op once it exists) and writes the bytes in
// binary mode, so embedded zero bytes are kept; the file is named by the target and seed name
// under g_out.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary) << bytes;
    // Counts calls, not checked writes; main prints this total at the end.
    ++g_written;
}

// Keeps only the low byte, so u8(0x1ff) gives one byte 0xff.
std::string u8(int v) { return std::string(1, static_cast<char>(v & 0xff)); }
// Little-endian, low byte first, the order FuzzInput::u16 reads back with u8() | u8() << 8;
// u16(4000) gives 0xa0, 0x0f, and bits above 16 are dropped.
std::string u16(size_t v) { return u8(static_cast<int>(v)) + u8(static_cast<int>(v >> 8)); }
std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A record of the talk and board targets: selector byte, 16-bit length, body.
std::string record(int selector, const std::string& body) { return u8(selector) + u16(body.size()) + body; }

void head_reader_seeds()
{
    // Three messages made with scrambled_message, one after another: a login with a body, a talk
    // start with an empty body, and message number 2 with a 44-byte body.
    std::string stream = scrambled_message({ 0, 0, MSG_LOGIN, 0 }, "ann:code") +
                         scrambled_message({ 0, 999, MSG_TALK_START, 0 }, "") +
                         scrambled_message({ 0, 3, 2, 0 }, std::string(44, 'a'));
    // Each head_reader seed begins with two leading bytes that vary from seed to seed, followed by
    // the message stream.
    seed("head_reader", "three_messages", u8(3) + u8(0) + stream);
    seed("head_reader", "in_pieces", u8(1) + u8(1) + stream);
    // Text that was not made by format_wire_head sits in front of the same valid stream.
    seed("head_reader", "bad_head_then_message", u8(2) + u8(0) + "  12:abc:  44:   3:" + stream);
    // A head built by format_wire_head with 9000 as its last field, followed by 9000 bytes of 'x'
    // and then the normal stream.
    seed("head_reader", "over_long_body", u8(2) + u8(2) + format_wire_head({ 0, 0, 5, 9000 }) + std::string(9000, 'x') + stream);
}

void voice_seeds()
{
    // One packet of each codec the format has: its head byte (with and
    // without a sequence number) and frames of its size.
    std::string all;
    // Codecs without a positive frame size are skipped, except codec 31, which gets a payload of
    // its own.
    for (int codec = 0; codec < 32; ++codec) {
        int frame = voice_codec_frame_bytes(codec);
        if (frame <= 0 && codec != 31)
            continue;
        // Codec 31 gets two fixed bytes plus 32 bytes of 0x80. The others get two frames of 0x55,
        // so a frame size of 12 gives 24 bytes.
        std::string payload = codec == 31 ? std::string("\x00\x10", 2) + std::string(32, '\x80')
                                          : std::string(static_cast<size_t>(frame) * 2, '\x55');
        std::string plain = u8(codec) + std::string(2, '\0') + payload;
        std::string sequenced = u8(0x40 | codec) + u8(0) + u8(7) + payload;
        for (const std::string& p : { plain, sequenced }) {
            // Record layout: u16 4000, a length byte capped at 255, and the packet cut to that
            // same length. A 300-byte packet gives the length byte 255 and its first 255 bytes.
            std::string one = u16(4000) + u8(static_cast<int>(std::min<size_t>(p.size(), 255))) + p.substr(0, 255);
            all += one;
            seed("voice_packet", format_text("codec_%d_%zu", codec, p.size()), one);
        }
    }
    // Every record above concatenated, both forms of each codec, in codec order.
    seed("voice_packet", "every_codec", all);
}

void talk_seeds()
{
    std::vector<uint8_t> pcm(talk_block_samples);
    // Square wave in blocks of 20 samples: samples 0-19 are 68, samples 20-39 are 188, and so on.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(128 + 60 * ((i / 20) % 2 ? 1 : -1));
    std::vector<uint8_t> zbuf(talk_z_buffer_bytes);
    for (int quality : { 0, 3, 7 }) {
        // The coded buffer has 128 bytes of room past talk_coded_block_bytes, and it is made
        // afresh for each quality.
        std::vector<uint8_t> coded(talk_coded_block_bytes + 128);
        int coded_len = 0;
        audio_encode_block(pcm.data(), coded.data(), talk_block_samples, &coded_len, quality);
        int z = z_compress_talk_data(coded.data(), static_cast<size_t>(coded_len), zbuf.data(), zbuf.size());
        // A compressed length of zero or less counts as failure, and no seed is written for that
        // quality.
        if (z > 0)
            seed("talk", format_text("dct_z_quality_%d", quality),
                 record(7, format_text("%4d:", quality) + std::string(zbuf.begin(), zbuf.begin() + z)));
    }
    // Here the raw samples are compressed without the DCT step and sent as selector 3, after 32
    // zero bytes.
    int z = z_compress_talk_data(pcm.data(), pcm.size(), zbuf.data(), zbuf.size());
    if (z > 0)
        seed("talk", "z", record(3, std::string(32, '\0') + std::string(zbuf.begin(), zbuf.begin() + z)));
    std::string packet = u8(2) + std::string(2, '\0') + std::string(24, '\x33'); // codec 2, two frames
    // The packet is 1 + 2 + 24 = 27 bytes, so its length is written as "  27:", followed by 32
    // spaces and then the packet.
    seed("talk", "lpc10", record(1, format_text("%4d:", static_cast<int>(packet.size())) + std::string(32, ' ') + packet));
    // An empty body still gives three bytes: 05 00 00.
    seed("talk", "silence", record(5, ""));
}

void video_seeds()
{
    // One encoder and one packer serve every frame of both sizes, so later frames are encoded
    // after the earlier ones.
    VideoFrameEncoder encoder;
    VideoStreamPacker packer;
    for (int size_index : { 0, 1 }) {
        VideoFrameSize size = video_frame_size(size_index);
        std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 3);
        std::string input;
        for (int frame = 0; frame < 3; ++frame) {
            for (size_t i = 0; i < rgb.size(); ++i)
                rgb[i] = static_cast<uint8_t>((i / 3 % static_cast<size_t>(size.width)) * 2 + (i / 3 / static_cast<size_t>(size.width)) + frame * 9 * (i % 3));
            CodedVideoFrame coded;
            std::array<std::vector<uint8_t>, video_stream_count> packed;
            // A failed encode or pack drops that frame, so a size can end up with fewer than three
            // frames in its seed.
            if (encoder.encode(size_index, 60, rgb, coded) != 0 || packer.pack(coded, packed) != 0)
                continue;
            // The target reads a larger size only from a byte of 0xf0 and up.
            int size_pick = coded.size_index == 0 ? 0 : 0xf0 + coded.size_index;
            // Per frame: kind, quality and size byte, then each packed stream as a u16 length and
            // its bytes. Size index 1 is written as 0xf1.
            input += u8(coded.frame_kind) + u8(coded.quality) + u8(size_pick);
            for (const auto& stream : packed)
                input += u16(stream.size()) + bytes_of(stream);
        }
        seed("video_frame", format_text("size_%d_three_frames", size_index), input);
    }
    // The same kind of frames as the server sends them: begin, chunks of 900, end with the ids.
    VideoFrameEncoder sender_encoder;
    std::vector<uint8_t> rgb(160 * 120 * 3);
    std::string messages;
    for (int frame = 0; frame < 3; ++frame) {
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<uint8_t>(i * 7 / 3 + frame * 40 * (i % 3));
        CodedVideoFrame coded;
        VideoSendBuffers buffers;
        if (sender_encoder.encode(0, 70, rgb, coded) != 0 || packer.pack(coded, buffers.streams) != 0)
            continue;
        // The fields build_video_frame reads are copied over from the coded frame before it is
        // called.
        buffers.frame_kind = coded.frame_kind;
        buffers.quality = coded.quality;
        buffers.size_index = coded.size_index;
        std::vector<uint8_t> wire;
        // A negative result skips the frame. Its begin, chunks and ids are never added.
        if (build_video_frame(buffers, wire) < 0)
            continue;
        messages += u8(0) + u16(0);
        // Cut into 900-byte chunks: a 2000-byte wire gives chunks of 900, 900 and 200.
        for (size_t at = 0; at < wire.size(); at += 900) {
            std::string chunk(wire.begin() + static_cast<long>(at),
                              wire.begin() + static_cast<long>(std::min(wire.size(), at + 900)));
            messages += u8(1) + u16(chunk.size()) + chunk;
        }
        // The ids grow with the frame: "1:1", "1:2", "1:3".
        std::string ids = format_text("1:%d", frame + 1);
        messages += u8(2) + u16(ids.size()) + ids;
    }
    seed("video_receive", "key_and_two_deltas", messages);
}

// What the board builders send, read off a loopback connection as the server would get it.
void board_seeds()
{
    LoopbackListener listener;
    // The global main socket is pointed at the local listener, so what the builders send can be
    // read back on the accepted peer.
    g_main_sock.host.set("127.0.0.1");
    g_main_sock.port = listener.port();
    // With no connection, no board seeds are written at all, not even the reload and picture ones
    // below.
    if (g_main_sock.connect_server() != 0)
        return;
    int peer = listener.accept_one();
    // The model is set up and the board globals are set before any builder runs, and the model is
    // freed once the socket is closed.
    board_model_setup();
    g_offline_board = 0;
    g_board_count = 10;
    // Zero-initialised, so after writing 14 in byte 0 and the four letters at offset 28, every
    // other byte stays zero.
    board_logfont font {};
    font[0] = 14;
    std::copy_n("Sans", 4, font.begin() + 28);
    send_board_font(font);
    send_board_point(1, 10, 20, 30, 100, 200, 3);
    send_board_line(1, 1, 2, 3, 0, 0, 50, 60, 2, 1);
    send_board_rect(2, 4, 5, 6, 10, 10, 50, 50, 1, 1);
    send_board_filled_ellipse(2, 4, 5, 6, 13, 10, 50, 50, 1, 1);
    send_board_shape(1, 42, 7, 8, 9, 1, 2, 300, 400, 2, 1);
    send_board_text(1, 40, 50, 0, "hello board", 0, 0, 255);
    // A 450-character text, next to the short one above.
    send_board_text(1, 40, 90, 0, std::string(450, 'L'), 0, 0, 255);
    send_board_pointer(1, 5, 5);
    send_board_undo(1);
    send_board_redo(1);
    send_board_lock(1);
    send_board_unlock(1);
    send_bmp_pos(1, 0, 10, 10);
    send_bmp_z_order(1, 0, 1);
    send_bmp_delete(1, 0);
    send_board_clear(2);
    // Everything is already sent before reading starts. The loop below stops at the first head
    // text that is not a full, parsable head.
    g_main_sock.close_socket();
    board_model_free();

    const std::vector<int>& numbers = board_message_numbers();
    auto selector = [&numbers](int number) {
        // Maps a message number to its position in board_message_numbers. A number that is not in
        // the list gives numbers.size().
        return static_cast<int>(std::find(numbers.begin(), numbers.end(), number) - numbers.begin());
    };
    std::string all;
    for (int i = 0;; ++i) {
        auto [head_text, body] = next_wire_message(peer);
        WireHead head;
        if (head_text.size() != wire_head_len || !parse_wire_head(head_text.c_str(), head))
            break;
        // Target record: selector, low byte of the address, u16 body length, body.
        std::string one = u8(selector(head.number)) + u8(head.address) + u16(body.size()) + body;
        all += one;
        seed("board_messages", format_text("builder_%d_message_%d", i, head.number), one);
    }
    ::close(peer);
    seed("board_messages", "every_builder", all);

    // The reload stream: an action at an index, its text and a font by index.
    std::string action(44, '\0');
    // A 44-byte action with 3 in its first byte and zeros after it.
    action[0] = 3;
    // Each u16 equals its body's length. "2500:  " is 7 characters, so 7 + 44. "7:   short text"
    // is 15, and "   3:   0:   5:   0:" is 20.
    std::string reload = u8(selector(MSG_BOARD_SET_ACTION)) + u8(4) + u16(7 + 44) + "2500:  " + action +
                         u8(selector(MSG_BOARD_SHORT_STR)) + u8(4) + u16(15) + "7:   short text" +
                         u8(selector(MSG_BOARD_LONG_STR)) + u8(0) + u16(5 + 600) + "39:  " + std::string(600, 'q') +
                         u8(selector(MSG_BOARD_FONT)) + u8(0) + u16(5 + font.size()) + "49:  " +
                         std::string(font.begin(), font.end()) +
                         u8(selector(MSG_BOARD_VERIFY)) + u8(0) + u16(20) + "   3:   0:   5:   0:";
    seed("board_messages", "reload_stream", reload);

    // A slot picture downloaded (the three numbers after the board's own)
    // whose gzip unpacks a little past the picture bound.
    const fs::path bomb_path = g_out / "picture_bomb.gz";
    // A gzip file at level 9, written into g_out, read back whole and then deleted.
    if (gzFile bomb = gzopen(bomb_path.c_str(), "wb9")) {
        const std::string zeros(1 << 20, '\0');
        // Writes 1 MiB of zeros while done is at most the limit, so the unpacked total is the
        // first whole MiB above the limit. With a limit of 3 MiB, four writes give 4 MiB.
        for (long long done = 0; done <= board_bmp_picture_limit; done += static_cast<long long>(zeros.size()))
            gzwrite(bomb, zeros.data(), static_cast<unsigned>(zeros.size()));
        gzclose(bomb);
        std::ifstream file(bomb_path, std::ios::binary);
        const std::string packed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        fs::remove(bomb_path);
        // The download selectors are numbers.size(), one more and two more, following the
        // selectors of the board's own messages.
        const int download = static_cast<int>(numbers.size());
        // The opening message, with address 1 and the four-byte body "   3".
        std::string picture = u8(download) + u8(1) + u16(4) + "   3";
        for (size_t at = 0; at < packed.size(); at += 8000)
            picture += u8(download + 1) + u8(1) + u16(std::min<size_t>(8000, packed.size() - at)) + packed.substr(at, 8000);
        // The closing message has an empty body.
        picture += u8(download + 2) + u8(1) + u16(0);
        seed("board_messages", "picture_past_bound", picture);
    }
}

// Builds a device bitmap, converts it with ddb_to_dib, writes it through dib_write_bmp_file and
// reads the file back. Any failure along the way returns an empty string.
std::string bmp_file_bytes(int bits, int width, int height)
{
    DeviceBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bits_per_pixel = bits;
    // Rows are rounded up to whole 4-byte words: 7 pixels at 8 bits need (56 + 31) / 32 * 4 = 8
    // bytes, and at 32 bits need 28.
    bitmap.stride_bytes = (width * bits + 31) / 32 * 4;
    bitmap.bits.resize(static_cast<size_t>(bitmap.stride_bytes) * static_cast<size_t>(height));
    for (size_t i = 0; i < bitmap.bits.size(); ++i)
        bitmap.bits[i] = static_cast<uint8_t>(i * 7);
    std::unique_ptr<PackedDib> dib = ddb_to_dib(bitmap, nullptr);
    if (!dib)
        return {};
    std::string path = (g_out / "bmp.tmp").string();
    std::string bytes;
    // Only a result of 1 counts as written. The temporary file is removed either way.
    if (dib_write_bmp_file(*dib, path) == 1) {
        std::ifstream f(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    fs::remove(path);
    return bytes;
}

void bitmap_seeds()
{
    // Four seeds: 8 and 32 bits, each at 7x5 and at 16x3.
    for (int bits : { 8, 32 })
        for (auto [w, h] : { std::pair { 7, 5 }, std::pair { 16, 3 } })
            if (std::string bytes = bmp_file_bytes(bits, w, h); !bytes.empty())
                seed("bmp_file", format_text("bits_%d_%dx%d", bits, w, h), bytes);

    // A clipboard file: the head, then text as UTF-16 and as bytes, then a picture.
    auto u32 = [](size_t v) { return u16(v & 0xffff) + u16(v >> 16); };
    // A fixed 40-byte head: the ten-character text and then 30 zeros.
    std::string head = std::string("clip339966") + std::string(30, '\0');
    std::string text = "hello";
    std::string wide;
    // Each character, the terminator included, is followed by a zero byte, so "hello" gives 12
    // bytes.
    for (char c : text + '\0')
        wide += std::string(1, c) + '\0';
    // Each entry is a u32 number, a u32 size and the data: 12 wide bytes, then 6 bytes of text
    // with its zero.
    std::string clip = head + u32(13) + u32(wide.size()) + wide + u32(1) + u32(text.size() + 1) + text + '\0';
    seed("clipboard_file", "text", clip);
    // The picture entry drops the first 14 bytes of the written file. It is seeded only when the
    // file is longer than that.
    if (std::string bmp = bmp_file_bytes(32, 4, 4); bmp.size() > 14)
        seed("clipboard_file", "text_and_picture", clip + u32(8) + u32(bmp.size() - 14) + bmp.substr(14));
    std::string mime = "text/html";
    seed("clipboard_file", "private_format",
         head + u32(0xC000) + u32(mime.size() + 1 + 6) + mime + '\0' + "<b>x</b>");
}

// Records of the server target: who (client, channel, close, settle), the
// number as a raw 15-bit one, field 2, the body.
std::string server_record(int client, int channel, int number, int field2_byte, const std::string& body)
{
    // First byte: the top bit set, the channel shifted left by 2, the client in the low bits.
    // Client 1 on channel 2 gives 0x89. The number gets 0x8000 and goes low byte first, then field
    // 2 and a u16 length.
    return u8(0x80 | (channel << 2) | client) + u16(0x8000 | number) + u8(field2_byte) + u16(body.size()) + body;
}

void server_seeds()
{
    const int to_all = 0;       // field 2 byte for 999
    const int to_board_1 = 193; // field 2 byte for board index 1
    std::string login;
    // Each of the three clients sends its identity, logs in, creates "Lobby" and joins it, in that
    // order.
    for (int c = 0; c < 3; ++c)
        login += server_record(c, 0, MSG_CLIENT_IDENTITY, to_all, "127.0.0.1") +
                 server_record(c, 0, MSG_LOGIN, to_all, format_text("user%d:", c)) +
                 server_record(c, 0, MSG_ROOM_CREATE, to_all, "Lobby") +
                 server_record(c, 0, MSG_ROOM_JOIN, to_all, "Lobby:");
    // 0x3a: three clients with every connection.
    seed("server_messages", "three_join_a_room", u8(17) + u8(0x3a) + login);
    std::string action(44, '\0');
    // A 44-byte action with 2 in its first byte, sent below as message number 2.
    action[0] = 2;
    std::string board = login;
    // Fifty font uploads to board 1, each with a distinct first byte from 10 to 59.
    for (int i = 0; i < 50; ++i) {
        std::string font(60, '\0');
        font[0] = static_cast<char>(10 + i);
        board += server_record(0, 0, MSG_BOARD_FONT_UPLOAD, to_board_1, font);
    }
    for (int i = 0; i < 20; ++i)
        board += server_record(i % 3, 0, 2, to_board_1, action);
    board += server_record(1, 0, MSG_BOARD_RELOAD, to_board_1, "") + server_record(2, 0, MSG_BOARD_RELOAD, to_board_1, "");
    seed("server_messages", "board_and_reload", u8(17) + u8(0x3a) + board);
    // The same records as board_and_reload. Only the leading byte differs, 4 instead of 17.
    seed("server_messages", "board_and_reload_small_queues", u8(4) + u8(0x3a) + board);
    // One member alone in the room it made, whose reload answer overflows its queue.
    std::string alone = server_record(0, 0, MSG_LOGIN, to_all, "solo:") + server_record(0, 0, MSG_ROOM_CREATE, to_all, "Solo") +
                        server_record(0, 0, MSG_ROOM_JOIN, to_all, "Solo:");
    for (int i = 0; i < 50; ++i) {
        std::string font(60, '\0');
        font[0] = static_cast<char>(10 + i);
        alone += server_record(0, 0, MSG_BOARD_FONT_UPLOAD, to_board_1, font);
    }
    for (int i = 0; i < 5; ++i)
        alone += server_record(0, 0, MSG_BOARD_RELOAD, to_board_1, "");
    // A leading byte of 6 and a second byte of 0, and five reloads against fifty uploaded fonts.
    seed("server_messages", "alone_reload_small_queue", u8(6) + u8(0) + alone);
    std::string voice = login;
    // Everything on channel 2. For client 0, odd numbers use field 2 byte 193 and even numbers use
    // to_all, so 611 gets 193. Client 1 always uses 65.
    for (int number : { MSG_TALK_START, MSG_TALK_DATA, 610, 611, 612, 613, 614, 615, 616, 617, MSG_TALK_STOP })
        voice += server_record(0, 2, number, number % 2 ? 192 + 1 : to_all, std::string(40, 'v')) +
                 server_record(1, 2, number, 65, std::string(40, 'w'));
    seed("server_messages", "voice", u8(17) + u8(0x3a) + voice);
}

// Chat lines, private lines, member records and states of the chat_members target.
void chat_members_seeds()
{
    // The style bytes follow the text: a zero byte, then five fixed bytes.
    const std::string style = std::string(1, '\0') + "\x40\x40\xe0\x0a\x01";
    seed("chat_members", "styled_line", record(0, "ann: hello\r\n" + style));
    seed("chat_members", "line_without_style", record(0, "ann: plain"));
    seed("chat_members", "private_line", record(1, "bob:psst" + style));
    // Member records are 8 bytes, a name, a zero byte and four digits, each followed by a u16.
    // Then comes an empty record 3 with two more u16 values.
    seed("chat_members", "members_and_states",
         record(2, std::string("ann\0" "1001", 8)) + u16(101) + record(2, std::string("bob\0" "1002", 8)) + u16(104) +
             record(3, "") + u16(1101) + u16(112));
    // Non-ASCII UTF-8 text together with braces and a backslash.
    seed("chat_members", "cjk_text", record(4, "\xe7\x8e\x8b: \xe4\xbd\xa0\xe5\xa5\xbd{\\}"));
}

// Records of a meeting recording behind its head, as the playback target reads them.
std::string recording_record(uint32_t type, const std::string& body)
{
    // Only type, length and a few time fields are set; the others keep record_head's defaults. The
    // record is the separator, the head's in-memory bytes and the body.
    record_head head;
    head.type = type;
    head.length = static_cast<uint32_t>(body.size());
    head.time.year = 2026;
    head.time.day = 10;
    head.time.hour = 9;
    return std::string(record_separator, record_separator_len)
        + std::string(reinterpret_cast<const char*>(&head), sizeof head) + body;
}

// Each value is four bytes in the machine's own byte order, the order in which the head is written
// too.
std::string words(std::initializer_list<int32_t> values)
{
    std::string out;
    for (int32_t v : values)
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    return out;
}

void playback_seeds()
{
    board_action a;
    a.kind = ACTION_LINE;
    a.set_gesture_end(1);
    a.data = { 10, 20, 300, 200, 2, 255, 0, 0, 0 };
    // The action goes in as its raw struct bytes, with no serialisation.
    std::string action(reinterpret_cast<const char*>(&a), sizeof a);
    std::string line = "hello" + std::string(1, '\0') + "\x40\x40\xe0\x0a\x01";
    // Board, text, board operation, chat and interface records in a single stream. The chat body
    // starts with its own length as a word.
    std::string board = recording_record(record_type_general_action, words({ 0, 1 }) + action)
        + recording_record(record_type_text, words({ 5, 2 }) + action + "words")
        + recording_record(record_type_board_op, words({ 2, 1, 0, 0, 0, 0 }))
        + recording_record(record_type_chat, words({ static_cast<int32_t>(line.size()) }) + line)
        + recording_record(record_type_ui_event, words({ 3, 1, 0, 0, 0, 0 }))
        + recording_record(record_type_ui_event, words({ 8, 2, 0, 0, 0, 0 }));
    seed("playback", "board_chat_interface", board);
    std::string url = "page1:http://127.0.0.1/";
    // The id action's last word is the length of the url text that follows it.
    seed("playback", "browser_and_screen",
         recording_record(record_type_id_action, words({ 3, 0, 0, 0, 0, static_cast<int32_t>(url.size()) }) + url)
             + recording_record(record_type_share_window_rect, words({ 10, 20, 640, 480 }))
             + recording_record(record_type_share_desktop_size, words({ 1920, 1080 })));
    std::vector<uint8_t> pcm(talk_block_samples);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<uint8_t>(128 + 60 * ((i / 20) % 2 ? 1 : -1));
    std::vector<uint8_t> coded(talk_coded_block_bytes + 128);
    int coded_len = 0;
    audio_encode_block(pcm.data(), coded.data(), talk_block_samples, &coded_len, 0);
    std::vector<uint8_t> zbuf(talk_z_buffer_bytes);
    int z = z_compress_talk_data(coded.data(), static_cast<size_t>(coded_len), zbuf.data(), zbuf.size());
    if (z > 0)
        seed("playback", "talk", recording_record(record_type_transform_talk, words({ z, 1001, 8000, 0, 0, 0 })
                                                                           + std::string(zbuf.begin(), zbuf.begin() + z)));
    VideoFrameEncoder encoder;
    VideoStreamPacker packer;
    std::vector<uint8_t> rgb(160 * 120 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 5 / 3);
    CodedVideoFrame frame;
    VideoSendBuffers buffers;
    std::vector<uint8_t> wire;
    // A seed is written only if encode and pack succeed and build_video_frame returns a positive
    // size.
    if (encoder.encode(0, 70, rgb, frame) == 0 && packer.pack(frame, buffers.streams) == 0) {
        buffers.frame_kind = frame.frame_kind;
        buffers.quality = frame.quality;
        if (build_video_frame(buffers, wire) > 0)
            seed("playback", "video", recording_record(record_type_video, words({ static_cast<int32_t>(wire.size()), 1001, 1, 1, 0, 0, 0, 0, 0, 0 })
                                                                             + bytes_of(wire)));
    }
}

} // namespace

// Two bytes of group-file length, the group file, then the contact file.
void contact_file_seeds()
{
    // Group lines: one with an extra field and one whose id is not a number. Contact lines: mixed
    // line ends, an empty line, a negative id and a last line with no newline.
    const std::string groups = "1|Work\n2|Home|and more\nx|no id\n";
    const std::string contacts = "1|ann@example.org|Ann|Lee|boss|extra\r\n-1|bo@example.org|Bo|Wu|\n\nabc|c@x|C|D";
    // The groups text is 7 + 16 + 8 = 31 bytes, so u16(31) tells the target where the group file
    // ends.
    seed("contact_files", "both_files", u16(groups.size()) + groups + contacts);
    std::string many;
    // 210 contacts spread over groups 0 to 4, with an empty group file in front of them.
    for (int i = 0; i < 210; ++i)
        many += format_text("%d|p%d@x|P|%d|\n", i % 5, i, i);
    seed("contact_files", "beyond_the_table", u16(0) + many);
}

// The join page's link and a few that a page should not get away with.
void launch_link_seeds()
{
    seed("launch_link", "join", "tamblo://launch?server_addr=127.0.0.1&server_port=9081&server_name=Local"
                                "&meeting_room_name=Lobby&c=xxsecretxxx&mp=&from_color=0,70,160&text=Join");
    // An upper-case scheme, a slash before the query, and %25%32%35, which one decoding turns into
    // %25. The colour values -5 and 300 lie outside a byte.
    seed("launch_link", "escapes", "TAMBLO://launch/?server_addr=h&mp=%25%32%35&server_name=%E4%BC%9A+x&text_color=-5,300,1");
    // A server address that starts with a dash, an mp value of shell-like text with an encoded
    // newline, and a colon and a fragment in c.
    seed("launch_link", "hostile", "tamblo://launch?server_addr=-platform&mp=$(touch%20MARK)%0a&c=a:b#x");
}

// What one client sends the web host on one connection.
void web_request_seeds()
{
    const std::string form = "POST /cgi-bin/brenmo/customer/feed_back2.pl HTTP/1.1\r\nHost: h\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n";
    const std::string body = "name=a&email=b&content=c";
    seed("web_request", "join", "GET /cgi-bin/brenmo/customer/cu_start_from_email.pl?s=h&sn=%3Cb%3E&sp=9081&c=x&mr=r&ps=p"
                                " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    // The body is 24 bytes long, so the length matches exactly.
    seed("web_request", "form", form + "Content-Length: 24\r\n\r\n" + body);
    // The chunk size 18 in hex is 24, written with a chunk extension.
    seed("web_request", "chunked_form", form + "Transfer-Encoding: chunked\r\n\r\n18;x=y\r\n" + body + "\r\n0\r\n\r\n");
    seed("web_request", "both_lengths", form + "Content-Length: 24\r\nTransfer-Encoding: chunked\r\n\r\n" + body);
    // A chunk line of 20002 characters that never ends in CRLF.
    seed("web_request", "long_chunk_line", form + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(20000, 'a'));
    // A trailer line over 9000 characters long, with no final line end.
    seed("web_request", "long_trailer", form + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nX: " + std::string(9000, 't'));
    std::string ranges = "bytes=0-4095";
    // Adds 600 more ranges, ",0-" on even i and ",-4096" on odd i, so 601 in all.
    for (int i = 0; i < 600; ++i)
        ranges += i % 2 ? ",-4096" : ",0-";
    seed("web_request", "many_ranges", "GET /home/release/tamblo_install.deb HTTP/1.1\r\nRange: " + ranges + "\r\n\r\n");
    // Three requests on one connection. Only the last asks for the connection to close.
    seed("web_request", "ranges_kept_alive",
         "GET /home/release/tamblo_install.deb HTTP/1.1\r\nRange: bytes=100-\r\n\r\n"
         "HEAD /home/empty.txt HTTP/1.1\r\nRange: bytes=0-\r\n\r\n"
         "GET /home/release/tamblo_install.deb.sig HTTP/1.1\r\nRange: bytes=-2\r\nConnection: close\r\n\r\n");
    // Paths with parts that begin with a dot, one request over HTTP/1.1 and one over HTTP/1.0.
    seed("web_request", "hidden", "GET /home/.hidden HTTP/1.1\r\n\r\nGET /home/.d/logo.gif HTTP/1.0\r\n\r\n");
    seed("web_request", "put", "PUT /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
}

// Headers that state far more pixels than their files hold, of each kind the
// picture bound measures, and one picture just within a page.
void picture_bound_seeds()
{
    // n bytes little-endian, and every byte past the fourth is zero: le(62, 4) gives 3e 00 00 00,
    // and le(0, 24) gives 24 zeros.
    auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<char>(i < 4 ? (v >> (8 * i)) & 0xff : 0));
        return out;
    };
    auto bmp_head = [&](int bits, uint32_t w, uint32_t h) {
        // A BMP file head and a 40-byte info head, with the pixel data said to start at offset 62,
        // followed by 64 zero bytes in place of the pixels.
        return std::string("BM") + le(0, 4) + le(0, 4) + le(62, 4) + le(40, 4) + le(w, 4) + le(h, 4) + le(1, 2)
            + le(static_cast<uint32_t>(bits), 2) + le(0, 24) + std::string(64, '\0');
    };
    // 65535 x 8100 is about 530 million one-bit pixels, in a file of only a few dozen bytes.
    seed("picture_bound", "bmp_1bit_65535x8100", bmp_head(1, 65535, 8100));
    // The height -30000, stored as an unsigned value, marks a top-down BMP.
    seed("picture_bound", "bmp_32bit_top_down_huge", bmp_head(32, 30000, static_cast<uint32_t>(-30000)));
    // The 12-byte core head, with 16-bit width and height of 65535 each.
    seed("picture_bound", "bmp_core_head", std::string("BM") + le(0, 8) + le(26, 4) + le(12, 4) + le(65535, 2) + le(65535, 2) + le(1, 2) + le(24, 2));
    seed("picture_bound", "jpeg_65520_square", std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\xff\xf0\xff\xf0\x03", 18));
    seed("picture_bound", "png_huge", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x7f\xff\xff\xff\x00\x01\x00\x00\x08\x02", 26));
    seed("picture_bound", "gif_huge", std::string("GIF89a\xff\xff\xff\xff\x00\x00", 12));
    // A real 64x16 8-bit file, which stays inside the bound.
    if (std::string bytes = bmp_file_bytes(8, 64, 16); !bytes.empty())
        seed("picture_bound", "bmp_small", bytes);
}

// Downloads of a shared file: whole, past their announced size, announced
// as text, and one cancelled before the next.
void file_download_seeds()
{
    const std::string ask = record(0, ""), end = record(4, ""), cancel = record(5, "");
    // Selector 1 with an empty body, then a u16 of size + 8, so begin(3000) writes 3008.
    auto begin = [](int size) { return record(1, "") + u16(static_cast<size_t>(size + 8)); };
    std::string data;
    for (int i = 0; i < 3; ++i)
        data += record(2, std::string(1000, static_cast<char>('a' + i)));
    seed("file_download", "whole", ask + begin(3000) + data + end);
    // Announces 10 bytes, then sends 6000.
    seed("file_download", "past_size", ask + begin(10) + data + data + end);
    // The size comes as text, under selector 0x81.
    seed("file_download", "size_text", ask + record(0x81, "2000") + data + end);
    // One byte of data, then a cancel, then a full download in the same input.
    seed("file_download", "cancelled", ask + begin(3000) + record(2, "x") + cancel + ask + begin(3000) + data + end);
}

int main(int argc, char** argv)
{
    // Exactly one folder argument is taken. Anything else prints the usage line and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_out = argv[1];
    // Each function writes its own target subfolders. The temporary files made in g_out are
    // removed once they have been read.
    head_reader_seeds();
    voice_seeds();
    talk_seeds();
    video_seeds();
    board_seeds();
    bitmap_seeds();
    server_seeds();
    chat_members_seeds();
    contact_file_seeds();
    playback_seeds();
    launch_link_seeds();
    web_request_seeds();
    picture_bound_seeds();
    file_download_seeds();
    // Reports how many seed() calls were made.
    std::printf("fuzz_seeds: %d seeds in %s\n", g_written, argv[1]);
    return 0;
}

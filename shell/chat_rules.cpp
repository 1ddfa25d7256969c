/*
 * Turns the chat dialogs' field texts into what is sent and what is shown. Text to send is cut to
 * a limit, dropped when empty, and has its line ends rewritten as "\r\n", while views strip every
 * '\r'. The file also maps the style boxes to an effect mask, size-list entries to point sizes,
 * swatch clicks and save choices to their results, and private lines to "writer: text".
 */
#include "shell/chat_rules.h"

#include "core/text_util.h"

namespace {

// Every '\r' is dropped and every '\n' becomes "\r\n", so "a\r\nb\n" and "a\nb\n" both give
// "a\r\nb\r\n".
std::string with_crlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

} // namespace

std::optional<std::string> chat_text_for_send(std::string_view field, size_t limit)
{
    std::string text = cut_copy(field, limit);
    if (text.empty())
        return std::nullopt;
    // The closing "\r\n" is added after conversion, so a field "hi\n" goes out as "hi\r\n\r\n".
    return with_crlf(text) + "\r\n";
}

std::optional<std::string> chat_text_for_typing(std::string_view field, bool send_on_return)
{
    if (!send_on_return)
        return std::nullopt;
    std::string text = cut_copy(field, chat_typed_limit);
    // Only a cut text that already ends in a line feed is sent, and that line feed is its last
    // line end: "hi\n" gives "hi\r\n" with nothing added.
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    return with_crlf(text);
}

std::string chat_text_for_view(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out.push_back(c);
    return out;
}

uint8_t chat_effects(bool bold, bool italic, bool underline, bool strike_out)
{
    return static_cast<uint8_t>((bold ? chat_effect_bold : 0) | (italic ? chat_effect_italic : 0) |
                                (underline ? chat_effect_underline : 0) | (strike_out ? chat_effect_strike_out : 0));
}

int chat_size_for_index(int index)
{
    // Any index outside the list gives the start entry: 6 + 2 = 8.
    if (index < 0 || index >= chat_size_count)
        return chat_size_first + chat_size_start_index;
    return chat_size_first + index;
}

bool chat_swatch_hit(int x, int y)
{
    // The +1 makes the area 16 pixels on a side: x and y from 15 to 30 inclusive.
    return x >= chat_swatch_x && x < chat_swatch_x + chat_swatch_size + 1 && y >= chat_swatch_y &&
           y < chat_swatch_y + chat_swatch_size + 1;
}

std::optional<ChatSaveFormat> chat_save_format(int choice)
{
    switch (choice) {
    case chat_save_rtf: return ChatSaveFormat { "Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||", "rtf" };
    case chat_save_text: return ChatSaveFormat { "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt" };
    default: return std::nullopt;
    }
}

std::string private_chat_shown_text(std::string_view writer, std::string_view text)
{
    return std::string(writer) + ": " + cut_copy(text, private_chat_line_limit);
}

/*
 * Converts chat styles to Qt character formats and back, appends styled lines to a conversation,
 * and saves a conversation as RTF or plain text. chat_char_format and chat_style_of map colour,
 * point size and the four effect bits in each direction. chat_runs walks a document block by block
 * into runs that rtf_document turns into bytes. save_chat_contents obtains a format choice and a
 * path, either from the real dialogs or from answers installed with set_chat_save_answers, and
 * write_chat_file writes the chosen form.
 */
#include "shell/ui/chat_rich_text.h"

#include "core/dbg_log.h"
#include "core/message_box.h"
#include "platform/ui/file_dialog.h"
#include "shell/ui/choose_save_format_dlg.h"
#include "shell/ui/text_box.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <fstream>

namespace {

// A function-local static, built on first use; while it holds no target, save_chat_contents runs
// the real format dialog instead.
std::function<int()>& choice_answer()
{
    static std::function<int()> answer;
    return answer;
}

std::function<std::string(const ChatSaveFormat&)>& path_answer()
{
    static std::function<std::string(const ChatSaveFormat&)> answer;
    return answer;
}

// The stream is truncated on open, and its state is read after close, so a failed open, write or
// flush all give false.
bool write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
}

} // namespace

QTextCharFormat chat_char_format(const ChatStyle& style)
{
    QTextCharFormat format;
    format.setForeground(QColor(style.red, style.green, style.blue));
    // A size of 0 in the style counts as unset and takes chat_default_style's size.
    format.setFontPointSize(style.size > 0 ? style.size : chat_default_style.size);
    // Any weight below QFont::Bold reads back as not bold, because chat_style_of tests for at
    // least QFont::Bold.
    format.setFontWeight((style.effects & chat_effect_bold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic((style.effects & chat_effect_italic) != 0);
    format.setFontUnderline((style.effects & chat_effect_underline) != 0);
    format.setFontStrikeOut((style.effects & chat_effect_strike_out) != 0);
    return format;
}

ChatStyle chat_style_of(const QTextCharFormat& format, int default_size_pt)
{
    ChatStyle s;
    QColor c = format.foreground().color();
    s.red = static_cast<uint8_t>(c.red());
    s.green = static_cast<uint8_t>(c.green());
    s.blue = static_cast<uint8_t>(c.blue());
    double size = format.fontPointSize();
    // The point size is rounded and kept in 1..255 so it fits the byte: 10.6 gives 11, 300 gives
    // 255, and a format without its own size (0) takes default_size_pt.
    s.size = static_cast<uint8_t>(std::clamp(size > 0 ? static_cast<int>(size + 0.5) : default_size_pt, 1, 255));
    s.effects = chat_effects(format.fontWeight() >= QFont::Bold, format.fontItalic(), format.fontUnderline(),
                             format.fontStrikeOut());
    return s;
}

void append_chat_line(QTextEdit& edit, const ChatLine& line)
{
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::End);
    // Each line is inserted at the end with its own format, so earlier lines keep their colours
    // and effects.
    cursor.insertText(QString::fromStdString(chat_text_for_view(line.text)), chat_char_format(line.style));
    edit.setTextCursor(cursor);
    // The last lines stay in sight.
    QScrollBar* bar = edit.verticalScrollBar();
    bar->setValue(bar->maximum());
}

std::vector<RtfRun> chat_runs(const QTextDocument& document)
{
    std::vector<RtfRun> runs;
    // The document's default size, rounded, stands in for fragments that carry no size of their
    // own.
    const int default_size = static_cast<int>(document.defaultFont().pointSizeF() + 0.5);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool any = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            // Qt's line separators become plain newlines so that the runs show the line breaks.
            text.replace(QChar::LineSeparator, '\n');
            // The run's font is the first of the fragment's font families, or empty when it names
            // none.
            runs.push_back({ text.toStdString(), format.fontFamilies().toStringList().value(0).toStdString(),
                             chat_style_of(format, default_size) });
            any = true;
        }
        // Every block but the last ends with a newline added to its last run; an empty block first
        // gets an empty run in the block's own format to carry it. For example, blocks "a", "" and
        // "b" give the runs "a\n", "\n" and "b".
        if (block.next().isValid()) {
            if (!any)
                runs.push_back({ "", "", chat_style_of(block.charFormat(), default_size) });
            runs.back().text += "\n";
        }
    }
    return runs;
}

bool write_chat_file(const QTextEdit& edit, const std::string& path, int choice)
{
    if (choice == chat_save_rtf)
        return write_bytes(path, rtf_document(chat_runs(*edit.document()), edit.document()->defaultFont().family().toStdString()));
    if (choice == chat_save_text)
        return write_bytes(path, edit.document()->toPlainText().toStdString());
    // A choice that is neither RTF nor text writes nothing and reports failure.
    return false;
}

void save_chat_contents(QWidget* parent, const QTextEdit& edit)
{
    int choice = 0;
    if (choice_answer()) {
        choice = choice_answer()();
    } else {
        CDlgChooseSaveFormat dlg(parent);
        if (dlg.exec() != IDOK)
            return;
        choice = dlg.choice();
    }
    // Choice 0 means nothing was chosen, so nothing is asked or written.
    if (choice == 0)
        return;
    // The choice is mapped to its file filter and extension; a choice without a mapping is
    // reported in a message box.
    std::optional<ChatSaveFormat> format = chat_save_format(choice);
    if (!format) {
        message_box_printf("%s", chat_save_bad_choice_text);
        return;
    }
    std::string path;
    if (path_answer()) {
        path = path_answer()(*format);
    } else {
        path = choose_save_file(parent, QString::fromUtf8(format->filter), QString::fromUtf8(format->extension))
                   .toStdString();
    }
    // An empty path means the file dialog was cancelled.
    if (path.empty())
        return;
    if (!write_chat_file(edit, path, choice)) {
        dbg_log("can not write the chat to %s in save_chat_contents.\n", path.c_str());
        show_text_box("Failed to open file to write");
    }
}

void set_chat_save_answers(std::function<int()> choice, std::function<std::string(const ChatSaveFormat&)> path)
{
    choice_answer() = std::move(choice);
    path_answer() = std::move(path);
}

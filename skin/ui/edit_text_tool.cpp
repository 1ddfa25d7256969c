/*
 * A borderless, non-wrapping text box that resizes itself to its lines. Every paste goes through
 * edit_text_tool_pasted, which keeps the text within edit_text_tool_limit characters and turns
 * each tab into up to four spaces.
 */
#include "skin/ui/edit_text_tool.h"

#include "platform/ui/control_id.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextBlock>

QString edit_text_tool_pasted(const QString& current, const QString& clipboard)
{
    // The pasted text is appended to the whole current text, not inserted at the cursor. With a
    // limit L and L - 2 characters already present, a tab adds only two spaces and the loop stops.
    QString text = current.left(edit_text_tool_limit);
    const QString pasted = clipboard.left(edit_text_tool_limit);
    for (QChar c : pasted) {
        if (c == '\t') {
            for (int i = 0; i < 4 && text.size() < edit_text_tool_limit; ++i)
                text += ' ';
        } else if (text.size() < edit_text_tool_limit) {
            text += c;
        }
        if (text.size() >= edit_text_tool_limit)
            break;
    }
    return text;
}

CEditTextTool::CEditTextTool(QWidget* parent) : QPlainTextEdit(parent)
{
    set_control_id(this, edit_text_tool_id);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The box stands at the text's position: its first line starts there, as
    // the text will be painted once sent, not a margin further in.
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
}

void CEditTextTool::fit_to_text()
{
    const QPoint top_left = geometry().topLeft();
    const QFontMetrics metrics(font());
    int widest_px = 0;
    int height_px = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Each line counts at most its first 1023 characters. For example, two lines, the widest
        // 100 px, with a font height of 12 give 100 + 20 = 120 by 2 × (12 + 3) + 30 = 60.
        widest_px = std::max(widest_px, metrics.horizontalAdvance(block.text().left(1023)));
        height_px += metrics.height() + 3;
    }
    setGeometry(top_left.x(), top_left.y(), widest_px + 20, height_px + 30);
}

void CEditTextTool::expand_for_typing()
{
    const QPoint top_left = geometry().topLeft();
    setGeometry(top_left.x(), top_left.y(), 2000, 2000);
}

void CEditTextTool::paste_clipboard_text()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString pasted = clipboard ? clipboard->text() : QString();
    QString text = edit_text_tool_pasted(toPlainText(), pasted);
    // fit_to_text runs last, after the cursor has moved to the end, so the final size follows the
    // new text.
    expand_for_typing();
    setPlainText(text);
    moveCursor(QTextCursor::End);
    fit_to_text();
}

void CEditTextTool::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+V is taken here so the keyboard paste obeys the same limit and tab rule.
    if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier)) {
        paste_clipboard_text();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // Keys with an empty text(), such as arrows, leave the size as it is.
    if (!event->text().isEmpty())
        fit_to_text();
}

void CEditTextTool::insertFromMimeData(const QMimeData*)
{
    // Every paste (menu, middle button) follows the same rule.
    paste_clipboard_text();
}

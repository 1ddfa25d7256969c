#include "platform/ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

namespace {

std::function<QString(const QString&, bool)>& answer()
{
    static std::function<QString(const QString&, bool)> a;
    return a;
}

// Qt's own dialog (where the desktop offers none) gives its detail columns
// fixed widths that cut sizes and dates: they take what their texts need and
// the name the rest. Its widgets exist once it shows.
void fit_columns_when_shown(QFileDialog& dialog)
{
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTreeView* tree = dialog.findChild<QTreeView*>("treeView");
        if (!tree)
            return;
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    });
}

QString documents_folder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString& last_folder()
{
    static QString folder;
    return folder;
}

// Where a dialog opens: a start with a folder as given; a bare name or
// nothing in the folder last used, else the user's documents, never the
// working folder (under a source tree that would collect recordings).
QString start_path(const QString& start)
{
    if (!start.isEmpty() && QFileInfo(start).isAbsolute())
        return start;
    QString folder = last_folder().isEmpty() ? documents_folder() : last_folder();
    return start.isEmpty() ? folder : QDir(folder).filePath(start);
}

// A name typed without a suffix takes the chosen filter's ("Jpeg Files
// (*.jpg)" gives "jpg"); a filter of every file keeps the default.
QString filter_suffix(const QString& filter, const QString& fallback)
{
    const int open = filter.indexOf("(*.");
    const int close = filter.indexOf(')', open);
    if (open < 0 || close < 0)
        return fallback;
    const QString suffix = filter.mid(open + 3, close - open - 3);
    if (suffix.isEmpty() || suffix.contains('*') || suffix.contains(' ') || suffix.contains(';'))
        return fallback;
    return suffix;
}

QString chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().first();
    last_folder() = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

QString qt_name_filters(const QString& program_filter)
{
    QStringList parts = program_filter.split('|');
    QStringList labels;
    // Pairs of label and pattern; the label already names the pattern.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt takes "*.*" as the suffix ".*" and would put it on the name
        // typed: every file matches "*".
        if (!parts[i].isEmpty())
            labels << QString(parts[i]).replace("(*.*)", "(*)");
    }
    return labels.join(";;");
}

QString choose_save_file(QWidget* parent, const QString& program_filter, const QString& default_suffix,
                         const QString& start)
{
    QString filters = qt_name_filters(program_filter);
    if (answer())
        return answer()(filters, true);
    QFileDialog dialog(parent, QString(), start_path(start));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filters);
    dialog.setDefaultSuffix(default_suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, default_suffix](const QString& filter) {
        dialog.setDefaultSuffix(filter_suffix(filter, default_suffix));
    });
    fit_columns_when_shown(dialog);
    return chosen(dialog);
}

QString choose_open_file(QWidget* parent, const QString& program_filter, const QString& start)
{
    QString filters = qt_name_filters(program_filter);
    if (answer())
        return answer()(filters, false);
    QFileDialog dialog(parent, QString(), start_path(start));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filters);
    fit_columns_when_shown(dialog);
    return chosen(dialog);
}

void set_file_dialog_answer(std::function<QString(const QString& filters, bool save)> a) { answer() = std::move(a); }

// The program's file dialogs shown for real and accepted as a user does:
// the name they return and the folder they open in.

#include "platform/ui/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the file dialog once it is up, noting the folder it shows.
void answer_when_shown(QString* shown_folder, const char* answer = "accept")
{
    QTimer::singleShot(0, [shown_folder, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answer_when_shown(shown_folder, answer);
            return;
        }
        *shown_folder = dialog->directory().absolutePath();
        QMetaObject::invokeMethod(dialog, answer);
    });
}

struct HomeGuard {
    QByteArray home = qgetenv("HOME");
    QByteArray config = qgetenv("XDG_CONFIG_HOME");
    ~HomeGuard()
    {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
    }
};

} // namespace

// QString comparisons read as text in failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(FileDialog, SavesUnderTheOfferedNameInTheDocumentsThenWhereLastLeft)
{
    HomeGuard guard;
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    ASSERT_TRUE(QDir(home.path()).mkpath("elsewhere"));
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QString documents = home.path() + "/Documents";

    QString shown;
    answer_when_shown(&shown);
    QString saved = choose_save_file(nullptr, "All Files (*.*)|*.*||", QString(), "report.txt");
    EXPECT_EQ(saved, documents + "/report.txt");
    EXPECT_EQ(shown, documents);

    answer_when_shown(&shown);
    QString elsewhere = home.path() + "/elsewhere/notes.txt";
    EXPECT_EQ(choose_save_file(nullptr, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "txt", elsewhere),
              elsewhere);

    // A dialog given no place opens where the last one was left.
    answer_when_shown(&shown, "reject");
    choose_save_file(nullptr, "Meeting Record Files (*.mrd)|*.mrd||", "mrd");
    EXPECT_EQ(shown, home.path() + "/elsewhere");
}

TEST(FileDialog, AllFilesIsAnyName)
{
    EXPECT_EQ(qt_name_filters("Word Files (*.doc)|*.doc|All Files (*.*)|*.*||"), "Word Files (*.doc);;All Files (*)");
    EXPECT_EQ(qt_name_filters(QString::fromUtf8("所有文件 (*.*)|*.*||")), QString::fromUtf8("所有文件 (*)"));
}

// A name typed without a suffix takes the suffix of the filter the user
// chose, and the default again under every file's filter.
TEST(FileDialog, ANameWithoutSuffixTakesTheChosenFiltersSuffix)
{
    HomeGuard guard;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    const char* filter = "Bmp Files (*.bmp)|*.bmp|Jpeg Files (*.jpg)|*.jpg|All Files (*.*)|*.*||";
    struct Case { int chosen; const char* want; };
    for (Case c : { Case { -1, "page.bmp" }, Case { 1, "page.jpg" }, Case { 2, "page.bmp" } }) {
        std::function<void()> answer = [&answer, c] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(0, answer);
                return;
            }
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(types, nullptr);
            ASSERT_NE(name, nullptr);
            if (c.chosen >= 0) {
                // As a click on the entry: both of the box's activation signals.
                types->setCurrentIndex(c.chosen);
                QMetaObject::invokeMethod(types, "activated", Q_ARG(int, c.chosen));
                QMetaObject::invokeMethod(types, "textActivated", Q_ARG(QString, types->itemText(c.chosen)));
            }
            name->setText("page");
            QMetaObject::invokeMethod(dialog, "accept");
        };
        QTimer::singleShot(0, answer);
        EXPECT_EQ(choose_save_file(nullptr, filter, "bmp", home.path() + "/"), home.path() + "/" + c.want) << c.chosen;
    }
}

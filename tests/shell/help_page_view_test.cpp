// The user's guide as a web browser shows it: each language's page loads
// from the data folder with every picture, and its picture is kept with the
// build's screenshots (help_page_en.png, help_page_zh.png).

#include "core/folders.h"
#include "shell/help_page.h"
#include "tests/skin/screenshots.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QImage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

void pump() { QApplication::processEvents(QEventLoop::AllEvents, 20); }

} // namespace

TEST(HelpPageView, EachGuideLoadsWithEveryPicture)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "WebEngine is not run under the sanitizers";
#endif
    std::string data;
    ASSERT_EQ(get_data_path(data), 0);
    struct Case {
        const char* language;
        bool chinese;
        const char* title;
    };
    for (const Case& c : { Case { "en", false, "Tamblo User's Guide" }, Case { "zh", true, "Tamblo 用户指南" } }) {
        SCOPED_TRACE(c.language);
        QWebEngineView view;
        view.resize(1000, 760);
        view.show();
        bool finished = false;
        bool loaded = false;
        QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
            finished = true;
            loaded = ok;
        });
        view.load(QUrl::fromLocalFile(QString::fromStdString(help_page_path(data, c.chinese))));
        ASSERT_TRUE(wait_until([&] { return finished; }, pump));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(view.title(), QString::fromUtf8(c.title));
        // Pictures may still arrive after the page: wait until each has, or has failed.
        QString state;
        auto ask = [&] {
            bool answered = false;
            view.page()->runJavaScript(
                "Array.from(document.images).filter(i => !i.complete).length + ':' + "
                "Array.from(document.images).filter(i => i.complete && i.naturalWidth == 0).length + ':' + "
                "document.images.length",
                [&](const QVariant& v) {
                    state = v.toString();
                    answered = true;
                });
            return wait_until([&] { return answered; }, pump) && state.startsWith("0:");
        };
        ASSERT_TRUE(wait_until(ask, pump)) << state.toStdString();
        QStringList counts = state.split(':');
        ASSERT_EQ(counts.size(), 3);
        EXPECT_EQ(counts[1], "0") << "pictures that did not load";
        EXPECT_GE(counts[2].toInt(), 10);
        // The first screen: the title, the contents and the first steps.
        QImage shot;
        ASSERT_TRUE(wait_until(
            [&] {
                shot = view.grab().toImage();
                return !shot.isNull() && shot.pixelColor(20, 20) != shot.pixelColor(100, 40);
            },
            pump));
        EXPECT_TRUE(shot.save(QString("%1/help_page_%2.png").arg(screenshot_dir(), c.language)));
    }
}

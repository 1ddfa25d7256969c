// What a page in the browser window can reach by a user's click: only web
// pages. Links and scripts that name another scheme (a registered desktop
// handler here, which records each run) go nowhere, however the user clicks.

#include "sharing/ui/web_browser2.h"
#include "tests/support/private_desktop.h"
#include "tests/support/temp_home.h"
#include "tests/support/web_server.h"

#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr int wait_ms = 30000;

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(BrowserSchemes, ClickedLinksToOtherSchemesNeverReachTheDesktopsHandlers)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "WebEngine is not run under the sanitizers";
#endif
    TempHome home;
    PrivateDesktop desktop(home.root());
    const std::string ran = home.root() + "/ran.txt";
    ASSERT_TRUE(desktop.install_recording_handler("tamblotest-handler", "x-scheme-handler/tamblotest", ran));
    // The handler is real: the desktop runs it for its scheme.
    ASSERT_EQ(std::system("xdg-open tamblotest:direct"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read_all(ran) == "tamblotest:direct\n"; }, wait_ms)) << read_all(ran);

    const std::string site = home.root() + "/site";
    std::filesystem::create_directories(site);
    // Three bands of 100 pixels: a link, a button whose script navigates, a web link.
    std::ofstream(site + "/links.html")
        << "<!DOCTYPE html><html><body style=\"margin:0\">"
           "<a href=\"tamblotest:link\" style=\"display:block;height:100px;background:#fcc\">link</a>"
           "<div onclick=\"location.href='tamblotest:script'\" style=\"height:100px;background:#cfc\">script</div>"
           "<a href=\"next.html\" style=\"display:block;height:100px;background:#ccf\">next</a>"
           "</body></html>";
    std::ofstream(site + "/next.html") << "<!DOCTYPE html><html><body>next</body></html>";
    LoggedWebServer web(site, home.root() + "/web.log");
    ASSERT_TRUE(web.up());
    const std::string base = "http://127.0.0.1:" + std::to_string(web.port()) + "/";

    {
        CWndWebBrowser2 browser(1, nullptr);
        browser.resize(400, 400);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        bool loaded = false;
        QObject::connect(browser.Application(), &QWebEnginePage::loadFinished, [&loaded](bool ok) { loaded = ok; });
        browser.Navigate(base + "links.html");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, wait_ms));
        QWidget* surface = browser.view()->focusProxy();
        ASSERT_NE(surface, nullptr);
        // Painted: the page's layout is in place before it is clicked.
        ASSERT_TRUE(QTest::qWaitFor([&] { return surface->grab().toImage().pixelColor(200, 50) == QColor(0xff, 0xcc, 0xcc); },
                                    wait_ms));
        for (int y : { 50, 150 })
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, y));
        // The clicks were taken in order: the web link after them is followed.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 250));
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser.LocationURL() == base + "next.html"; }, wait_ms))
            << browser.LocationURL();
    }
    // A handler started for the clicks would have been started before this one.
    ASSERT_EQ(std::system("xdg-open tamblotest:marker"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read_all(ran).find("tamblotest:marker") != std::string::npos; }, wait_ms));
    EXPECT_EQ(read_all(ran), "tamblotest:direct\ntamblotest:marker\n");
}

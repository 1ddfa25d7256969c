// Browser tests whose pages are clicked as a user clicks them: WebEngine
// prepared as the program does it, then a QApplication on an Xvfb of the
// test's own (xcb), so the desktop's services (xdg-open) are the real ones.
#include "platform/ui/window_bridge.h"
#include "sharing/ui/web_browser2.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<XvfbServer> xvfb;
    if (!listing) {
        xvfb = std::make_unique<XvfbServer>("1024x768x24");
        if (!xvfb->running()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
    }
    qputenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb");
    prepare_web_engine();
    int code = 0;
    {
        QApplication app(argc, argv);
        QtWindowMessageBridge::install();
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
        release_ie_browser_profile();
    }
    xvfb.reset();
    return code;
}

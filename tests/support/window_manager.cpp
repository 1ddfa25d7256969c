#include "tests/support/window_manager.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>

bool window_manager_took_screen(int wait_ms)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool managed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (!managed) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (data)
            XFree(data);
        managed = count == 1;
        if (managed || std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
    return managed;
}

WindowManager::WindowManager(int wait_ms)
{
    process_ = std::make_unique<ChildProcess>(std::vector<std::string> { "openbox", "--sm-disable" });
    managed_ = process_->started() && window_manager_took_screen(wait_ms);
}

WindowManager::~WindowManager() = default;

bool window_manager_wanted()
{
    const char* wanted = std::getenv("TAMBLO_TEST_WINDOW_MANAGER");
    return wanted && std::strcmp(wanted, "openbox") == 0;
}

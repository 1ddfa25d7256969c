#include "tests/support/xvfb.h"

#include "tests/support/window_manager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer(const char* screen, const std::vector<std::string>& extra)
{
    int fds[2] = { -1, -1 };
    if (::pipe(fds) != 0)
        return;
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // A test that dies (an X error's default handler exits) takes its
        // server along; openbox ends with the server it manages.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        ::close(fds[0]);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        std::string fd_text = std::to_string(fds[1]);
        // -noreset: when its last client leaves, an Xvfb that resets takes in
        // the next one only after the reset, and one that connects meanwhile
        // may wait unanswered (an office whose first instance restarts itself,
        // or that is started again after the last one ended).
        std::vector<std::string> args { "Xvfb", "-displayfd", fd_text, "-nolisten", "tcp", "-noreset", "-screen", "0", screen };
        bool shm_named = false;
        for (const std::string& a : extra)
            shm_named = shm_named || a == "MIT-SHM";
        if (!shm_named)
            args.insert(args.end(), { "+extension", "MIT-SHM" });
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("Xvfb", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd wait_for { fds[0], POLLIN, 0 };
    while (::poll(&wait_for, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty())
        return;
    display_ = ":" + number;
    const char* old = std::getenv("DISPLAY");
    had_display_ = old != nullptr;
    saved_display_ = old ? old : "";
    ::setenv("DISPLAY", display_.c_str(), 1);
    if (window_manager_wanted())
        window_manager_ = std::make_unique<WindowManager>();
}

bool XvfbServer::under_window_manager() const { return window_manager_ && window_manager_->running(); }

bool XvfbServer::window_manager_failed() const { return window_manager_ && !window_manager_->running(); }

XvfbServer::~XvfbServer()
{
    window_manager_.reset();
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!display_.empty()) {
        if (had_display_)
            ::setenv("DISPLAY", saved_display_.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
}

namespace {

bool wm_check_set(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    if (data)
        XFree(data);
    return count == 1;
}

// Maps a small window that takes no focus and waits until the window
// manager has framed it: the manager names itself before it handles
// requests, and a window mapped in between is never shown.
bool probe_window_managed(Display* display, int wait_ms)
{
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(display, probe, &hints);
    XMapWindow(display, probe);
    XSync(display, False);
    bool framed = false;
    for (int waited_ms = 0; !framed && waited_ms <= wait_ms; waited_ms += 20) {
        XWindowAttributes attrs {};
        framed = XGetWindowAttributes(display, probe, &attrs) && attrs.map_state == IsViewable;
        if (!framed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

} // namespace

bool wait_for_window_manager(int wait_ms)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    auto left_ms = [&] {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    };
    bool named = false;
    while (!(named = wm_check_set(display)) && left_ms() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A probe mapped too early is lost: a new one each time, until one is framed.
    bool handles_requests = false;
    while (named && !handles_requests && left_ms() > 0)
        handles_requests = probe_window_managed(display, std::min(1000, left_ms()));
    XCloseDisplay(display);
    return handles_requests;
}

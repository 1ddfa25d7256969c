// A foreign X client for the sharing tests: it makes windows and draws into
// them on command, one command a line on standard input, one answer a line
// on standard output ("ok [window]" or "error").
//   window TITLE X Y W H RGB [noinput] | fill ID X Y W H RGB | move ID X Y | resize ID W H
// ("noinput": WM_HINTS input False, a window that never takes the focus, as xclock's)
//   menu X Y W H RGB | icon ID RGB | focus ID | destroy ID | quit
// A blank in a title is written %20.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One connection, opened in main and shared by every command.
Display* g_display = nullptr;
// The last X error code reported since the previous done(); 0 means none.
int g_error = 0;

// Records the error instead of letting Xlib's default handler end the process.
int note_error(Display*, XErrorEvent* e)
{
    g_error = e->error_code;
    return 0;
}

bool done()
{
    // XSync sends the queued requests and waits until the server has handled them, so this
    // command's errors reach note_error before g_error is read; g_error is then reset for the next
    // command.
    XSync(g_display, False);
    bool ok = g_error == 0;
    g_error = 0;
    return ok;
}

Window make_window(int x, int y, int w, int h, unsigned long rgb, bool override_redirect)
{
    XSetWindowAttributes attrs {};
    attrs.background_pixel = rgb;
    // An override-redirect window is left alone by the window manager, as menus are; make_window
    // does not map it.
    attrs.override_redirect = override_redirect ? True : False;
    Window window = XCreateWindow(g_display, DefaultRootWindow(g_display), x, y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWOverrideRedirect, &attrs);
    return window;
}

void wait_mapped(Window window)
{
    // Polls up to 200 times, 10 ms apart (about two seconds), for the window to become viewable,
    // then returns either way.
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes attrs {};
        if (XGetWindowAttributes(g_display, window, &attrs) && attrs.map_state == IsViewable)
            return;
        usleep(10000);
    }
}

} // namespace

int main()
{
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        std::puts("error no display");
        return 1;
    }
    XSetErrorHandler(note_error);
    std::string line;
    // Each line is one command; an unknown command leaves ok false and writes "error".
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        bool ok = false;
        unsigned long answer = 0;
        if (command == "window") {
            std::string title;
            int x = 0, y = 0, w = 0, h = 0;
            unsigned long rgb = 0;
            std::string flag;
            in >> title >> x >> y >> w >> h >> std::hex >> rgb >> flag;
            // Blanks travel as %20.
            std::string plain;
            for (size_t i = 0; i < title.size(); ++i) {
                // Near the end of the title, compare checks only the shorter tail, which never
                // equals "%20". For example, "a%20b" becomes "a b".
                bool blank = title.compare(i, 3, "%20") == 0;
                plain += blank ? ' ' : title[i];
                i += blank ? 2 : 0;
            }
            title = plain;
            Window window = make_window(x, y, w, h, rgb, false);
            XStoreName(g_display, window, title.c_str());
            // Sets the UTF-8 _NET_WM_NAME alongside WM_NAME, so readers of either property see the
            // same title.
            XChangeProperty(g_display, window, XInternAtom(g_display, "_NET_WM_NAME", False),
                            XInternAtom(g_display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
            XSizeHints hints {};
            // Marks the position as chosen by the user and the program, so a window manager keeps
            // it at x, y.
            hints.flags = USPosition | PPosition;
            hints.x = x;
            hints.y = y;
            XSetWMNormalHints(g_display, window, &hints);
            if (flag == "noinput") {
                XWMHints wm {};
                wm.flags = InputHint;
                wm.input = False;
                XSetWMHints(g_display, window, &wm);
            }
            XMapRaised(g_display, window);
            // The answer depends only on errors up to here; wait_mapped can only delay it.
            ok = done();
            wait_mapped(window);
            answer = window;
        } else if (command == "menu") {
            int x = 0, y = 0, w = 0, h = 0;
            unsigned long rgb = 0;
            in >> x >> y >> w >> h >> std::hex >> rgb;
            Window window = make_window(x, y, w, h, rgb, true);
            XMapRaised(g_display, window);
            ok = done();
            answer = window;
        } else if (command == "fill") {
            unsigned long id = 0, rgb = 0;
            int x = 0, y = 0, w = 0, h = 0;
            in >> id >> x >> y >> w >> h >> std::hex >> rgb;
            // The id is used as a drawable without checks; a bad id raises an X error that done()
            // turns into "error".
            GC gc = XCreateGC(g_display, id, 0, nullptr);
            XSetForeground(g_display, gc, rgb);
            XFillRectangle(g_display, id, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
            XFreeGC(g_display, gc);
            ok = done();
        } else if (command == "move") {
            unsigned long id = 0;
            int x = 0, y = 0;
            in >> id >> x >> y;
            XMoveWindow(g_display, id, x, y);
            ok = done();
        } else if (command == "resize") {
            unsigned long id = 0;
            int w = 0, h = 0;
            in >> id >> w >> h;
            XResizeWindow(g_display, id, static_cast<unsigned>(w), static_cast<unsigned>(h));
            ok = done();
        } else if (command == "icon") {
            // A 16 x 16 _NET_WM_ICON: a square of the colour in a dark frame.
            unsigned long id = 0, rgb = 0;
            in >> id >> std::hex >> rgb;
            // The first two entries are the icon's width and height, followed by its 256 pixels.
            std::vector<long> icon { 16, 16 };
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    icon.push_back(static_cast<long>(0xff000000u | ((x == 0 || y == 0 || x == 15 || y == 15) ? 0x202020u : rgb)));
            // Format-32 property data is passed as an array of long, which is why the vector holds
            // long.
            XChangeProperty(g_display, id, XInternAtom(g_display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(icon.data()), static_cast<int>(icon.size()));
            ok = done();
        } else if (command == "focus") {
            unsigned long id = 0;
            in >> id;
            XRaiseWindow(g_display, id);
            // Raises the window before focusing it; if it later becomes unviewable, the focus
            // reverts to its parent.
            XSetInputFocus(g_display, id, RevertToParent, CurrentTime);
            ok = done();
        } else if (command == "destroy") {
            unsigned long id = 0;
            in >> id;
            XDestroyWindow(g_display, id);
            ok = done();
        } else if (command == "quit") {
            // quit ends the loop without writing an answer.
            break;
        }
        // Commands that made a window answer with its id, as "ok ID"; the others answer "ok" or
        // "error".
        if (ok && answer)
            std::printf("ok %lu\n", answer);
        else
            std::puts(ok ? "ok" : "error");
        // Flushes after each answer because standard output is a pipe and would otherwise be
        // buffered, leaving the test waiting.
        std::fflush(stdout);
    }
    XCloseDisplay(g_display);
    return 0;
}

#pragma once
// An Xvfb of the test's own, on a display number it picks itself, with
// MIT-SHM and without the reset when its last client leaves; DISPLAY points
// at it while it lives. Stopped by its process id. When the test program is
// asked to run under a window manager (window_manager_wanted), openbox
// manages its screen.

#include <memory>
#include <string>
#include <vector>

class WindowManager;

class XvfbServer {
public:
    // screen: Xvfb's "WxHxD" of screen 0.
    // extra: further arguments, e.g. "-extension", "DAMAGE" for a server without it.
    explicit XvfbServer(const char* screen = "800x600x24", const std::vector<std::string>& extra = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }
    // openbox was asked for and manages the screen.
    bool under_window_manager() const;
    // openbox was asked for and did not take the screen.
    bool window_manager_failed() const;

private:
    int pid_ = -1;
    std::string display_;
    std::string saved_display_;
    bool had_display_ = false;
    std::unique_ptr<WindowManager> window_manager_;
};

// True once a window manager has taken the screen of DISPLAY (the root's
// _NET_SUPPORTING_WM_CHECK names its window) and frames the windows mapped
// from then on, within wait_ms.
bool wait_for_window_manager(int wait_ms = 5000);

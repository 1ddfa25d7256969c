#pragma once
// openbox on the test's X server: windows that only behave on a bare server
// (where placement, stacking and focus always succeed) are tried under a real
// window manager too. Stopped by its process id when the object goes.

#include "tests/support/child_process.h"

#include <memory>

class WindowManager {
public:
    // Starts openbox on $DISPLAY and waits (up to wait_ms) until it has taken
    // the screen.
    explicit WindowManager(int wait_ms = 20000);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return managed_; }

private:
    std::unique_ptr<ChildProcess> process_;
    bool managed_ = false;
};

// The window manager a test program was asked to run its windows under (the
// ctest entries named "openbox:..." set TAMBLO_TEST_WINDOW_MANAGER=openbox).
bool window_manager_wanted();

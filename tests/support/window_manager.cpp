/*
 * Starts openbox without session management and records whether it took the screen in time;
 * window_manager_wanted() accepts exactly "openbox".
 */
#include "tests/support/window_manager.h"

#include "tests/support/xvfb.h"

#include <cstdlib>
#include <cstring>

WindowManager::WindowManager(int wait_ms)
{
    process_ = std::make_unique<ChildProcess>(std::vector<std::string> { "openbox", "--sm-disable" });
    managed_ = process_->started() && wait_for_window_manager(wait_ms);
}

WindowManager::~WindowManager() = default;

bool window_manager_wanted()
{
    const char* wanted = std::getenv("TAMBLO_TEST_WINDOW_MANAGER");
    return wanted && std::strcmp(wanted, "openbox") == 0;
}

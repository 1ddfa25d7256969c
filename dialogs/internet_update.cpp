/*
 * Builds where the update comes from and goes (package host, port, authority, the user folder's
 * "install/", keyring), runs the download into g_update_progress, and opens a downloaded package
 * with the desktop's installer after checking it again. The download thread reports a failure by
 * setting g_update_progress.state to failed.
 */
#include "dialogs/internet_update.h"

#include "core/build_config.h"
#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/message_box.h"
#include "core/web_host.h"
#include "platform/sys/process.h"
#include "platform/sys/threads.h"

#include <cstdlib>

UpdateProgress g_update_progress;

std::string update_keyring_path()
{
    // A non-empty environment value wins; an empty one counts as unset.
    const char* chosen = std::getenv("TAMBLO_UPDATE_KEYRING");
    return chosen && *chosen ? chosen : TAMBLO_UPDATE_KEYRING;
}

UpdateTarget update_target()
{
    UpdateTarget target;
    target.host = package_host_name();
    target.port = web_host_port();
    target.authority = package_authority();
    std::string user;
    // The folder stays empty when the user folder is unknown; g_update_thread stops on that.
    if (get_user_folder(user) == 0)
        target.folder = user + "install/";
    target.keyring = update_keyring_path();
    return target;
}

void g_update_thread()
{
    try {
        UpdateTarget target = update_target();
        if (target.folder.empty()) {
            message_box_printf("Open installation file failed.");
            g_update_progress.state = UpdateState::failed;
            return;
        }
        download_update_package(target, g_update_progress);
    } catch (...) {
        dbg_log("exception in g_update_thread.\n");
        g_update_progress.state = UpdateState::failed;
    }
}

std::string update_install_command(const std::string& path)
{
    // Each quote becomes '\'' (close, escaped quote, reopen), so "/tmp/it's.deb" gives
    // '/tmp/it'\''s.deb'.
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "sudo apt install " + quoted + "'";
}

namespace {

int say_install_by_hand(const std::string& path)
{
    message_box_printf("The package could not be opened for installation. Install it with:\n%s",
                       update_install_command(path).c_str());
    return -1;
}

} // namespace

int open_update_package_now(const std::string& path)
{
    // The file may have changed since its download was checked: it is checked again first.
    return install_checked_update(path, update_keyring_path(), [&path] {
        int opened = platform::run_program({ "xdg-open", path });
        if (opened == 0)
            return 0;
        dbg_log("xdg-open %s failed (%d).\n", path.c_str(), opened);
        return say_install_by_hand(path);
    });
}

void open_update_package(const std::string& path)
{
    // The path is captured by copy because the thread may outlive the caller's string.
    if (!platform::start_thread("update install", [path] { open_update_package_now(path); }))
        say_install_by_hand(path);
}

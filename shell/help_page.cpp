/*
 * Builds the guide's path in the data folder and opens it with xdg-open from a worker thread,
 * reporting each failure in a message box.
 */
#include "shell/help_page.h"

#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/message_box.h"
#include "platform/sys/process.h"
#include "platform/sys/threads.h"

#include <filesystem>

std::string help_page_path(const std::string& data_folder, bool chinese)
{
    return data_folder + (chinese ? "doc/html_ch/tamblo_ch.html" : "doc/html_en/tamblo_en.html");
}

bool open_help_page(bool chinese)
{
    std::string folder;
    if (get_data_path(folder) != 0) {
        message_box_printf("The help pages could not be found: the program's folder is unknown.");
        return false;
    }
    std::string page = help_page_path(folder, chinese);
    std::error_code error;
    // The error_code overload does not throw, so an unreadable path counts as missing.
    if (!std::filesystem::is_regular_file(page, error)) {
        dbg_log("open_help_page: %s is missing.\n", page.c_str());
        message_box_printf("The help page %s is missing.", page.c_str());
        return false;
    }
    // The lambda holds its own copy of page, since this function can return before xdg-open does.
    // Failures after this point are reported from the thread, not through the return value.
    bool started = platform::start_thread("help page", [page] {
        int status = platform::run_program({ "xdg-open", page });
        if (status == 0)
            return;
        dbg_log("open_help_page: xdg-open %s gave %d.\n", page.c_str(), status);
        if (status == platform::program_not_found)
            message_box_printf("The help page cannot be shown: xdg-open (xdg-utils) is not installed. "
                               "Open %s in a web browser.", page.c_str());
        else
            message_box_printf("No program on this computer could open the help page. Open %s in a web browser.",
                               page.c_str());
    });
    if (!started)
        message_box_printf("No program on this computer could open the help page. Open %s in a web browser.",
                           page.c_str());
    return started;
}

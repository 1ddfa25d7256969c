/*
 * Reads the launcher's command line into start-up globals. A line with fewer than four colons is
 * taken as the path of a whiteboard (.bod) or meeting record (.mrd) to open at start. A line with
 * exactly six colons is split into host, display name, port, room, wrapped access code, login name
 * and room password, and these are stored only after the port and the code pass their checks. Four
 * or five colons are ignored, and more than six are refused with a message.
 */
#include "shell/command_line.h"

#include "core/global_state.h"
#include "core/message_box.h"
#include "core/ui_text.h"
#include "shell/server_choice.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool ends_with(const std::string& text, const char* suffix)
{
    std::string_view s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

} // namespace

int open_recording_argument(const std::string& raw)
{
    std::string path = cut_copy(raw, command_line_limit);
    // A path under 3 bytes gives -1 with no message.
    if (path.size() < 3)
        return -1;
    // The shell hands the path over without the quotes it had on Windows.
    if (path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // The suffix test is case-sensitive. Any other suffix shows a message but still returns 0, so
    // start-up goes on with nothing to open.
    if (ends_with(path, ".bod")) {
        g_start_open_board = 1;
    } else if (ends_with(path, ".mrd")) {
        g_start_play_record = 1;
    } else {
        message_box_printf("file suffix not correct.");
        return 0;
    }
    g_start_file_path.set(path);
    return 0;
}

int parse_launch_command_line(const std::string& raw)
{
    std::string line = cut_copy(raw, command_line_limit);
    // The colon count picks the form: 0 to 3 is a recording path, 4 or 5 returns 0 with nothing
    // stored, 6 is launch parameters, 7 or more is refused.
    size_t colons = static_cast<size_t>(std::count(line.begin(), line.end(), ':'));
    if (line.empty() || colons < 4)
        return open_recording_argument(raw);
    if (colons > 6) {
        message_box_printf("Parameter not correct.");
        return -1;
    }
    if (colons < 6)
        return 0;

    std::vector<std::string> fields;
    size_t start = 0;
    // With exactly six colons this yields seven fields, and empty ones are kept:
    // "h:n::r:abXyz:u:p" gives an empty port.
    for (size_t colon = line.find(':'); colon != std::string::npos; colon = line.find(':', start)) {
        fields.push_back(line.substr(start, colon - start));
        start = colon + 1;
    }
    fields.push_back(line.substr(start));
    const std::string& port = fields[2];
    const std::string& code = fields[4];

    // Only digits and spaces pass. An empty or all-space port counts as not given and leaves
    // g_server_port as it was.
    if (port.find_first_not_of("0123456789 ") != std::string::npos) {
        message_box_printf("port num not correct.");
        return -1;
    }
    // Read before anything is stored: the connection holds 16 bits, so a
    // larger port would reach another one.
    long port_value = 0;
    const bool port_given = port.find_first_not_of(' ') != std::string::npos;
    if (port_given) {
        // strtol stops at the first space, so "80 1" reads as 80. port_refusal then decides
        // whether the value may be used.
        port_value = std::strtol(port.c_str(), nullptr, 10);
        if (std::string refusal = port_refusal(port_value); !refusal.empty()) {
            message_box_printf("%s", tr_text(refusal.c_str()).c_str());
            return -1;
        }
    }
    // The web page wraps the access code in 2 leading and 3 trailing fillers.
    if (code.size() < 5) {
        message_box_printf("Invalide c.");
        return -1;
    }

    // Nothing is stored before this point. Each field is cut to 63 bytes, and the password to 31.
    g_launch_params_given = 1;
    g_server_host.set(cut_copy(fields[0], 63));
    g_server_display_name.set(cut_copy(fields[1], 63));
    if (port_given)
        g_server_port = static_cast<int>(port_value);
    g_room_name.set(cut_copy(fields[3], 63));
    // The code's first 2 and last 3 bytes are dropped: "ab123xyz" (8 bytes) gives substr(2, 3) =
    // "123". A code of exactly 5 bytes gives an empty code.
    g_access_code.set(cut_copy(code.substr(2, code.size() - 5), 63));
    g_login_name.set(cut_copy(fields[5], 63));
    g_room_password.set(cut_copy(fields[6], 31));
    return 0;
}

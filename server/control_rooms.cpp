/*
 * Keeps the logins and rooms of a meeting server and answers each control message that a client
 * sends. read_control_config fills a ControlConfig from an INI file, and default_control_config
 * gives one open room instead. The ControlRooms constructor then opens the configured rooms
 * through ControlOutput. Every message enters through handle, which checks the number against
 * numbers() and passes it to handle_one; that gates it by login and room membership and calls one
 * handler, which checks the sender's role and answers through send or send_room. A Client's room
 * field is an index into rooms_, while Room::number is the number ControlOutput handed out.
 */
#include "server/control_rooms.h"

#include "core/messages.h"
#include "core/refusal_texts.h"
#include "core/text_util.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

// Caps the whole "name:code" login body, before it is split.
constexpr size_t login_body_limit = 64;
// Caps a room name for create, and the whole "name:password" body for join, kick and password
// changes.
constexpr size_t room_body_limit = 64;
// Caps an incoming chat body, and also the finished line: chat and private_chat cut the text so
// that the writer's prefix and style bytes still fit inside it.
constexpr size_t chat_body_limit = 8172;
// Caps the raw rest room body only; the "name: " prefix is added after the check.
constexpr size_t rest_room_chat_limit = 1000;
// Caps the name part of a login, which find_by_name later matches for kicks and private chat.
constexpr size_t name_limit_login = 31;

bool has_colon(std::string_view text) { return text.find(':') != std::string_view::npos; }

bool all_blank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

// Splits at the first ':'; false when there is none.
bool split_pair(std::string_view body, std::string_view& first, std::string_view& second)
{
    // Only the first colon splits, so "bob:a:b" gives "bob" and "a:b". This lets passwords and
    // chat text after the first field hold colons.
    size_t colon = body.find(':');
    if (colon == std::string_view::npos)
        return false;
    first = body.substr(0, colon);
    second = body.substr(colon + 1);
    return true;
}

std::string trim(std::string_view s)
{
    // Strips spaces, tabs and carriage returns from both ends, so lines from files with CRLF
    // endings read the same as plain ones.
    size_t b = s.find_first_not_of(" \t\r");
    // A string made only of blanks, or an empty one, trims to empty.
    if (b == std::string_view::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

bool parse_version(const std::string& text, std::array<int, 3>& out)
{
    std::array<int, 3> v {};
    char dot1 = 0, dot2 = 0;
    int used = 0;
    // %n is not counted in sscanf's return, so 5 means all three numbers and both separators were
    // read. Comparing used with the length rejects trailing text: "1.9.4" gives used 5 and passes,
    // while "1.9.4x" gives used 5 against a length of 6 and fails.
    if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &v[0], &dot1, &v[1], &dot2, &v[2], &used) != 5 || dot1 != '.'
        || dot2 != '.' || static_cast<size_t>(used) != text.size())
        return false;
    // Each part must lie in 0..9999, which keeps it within the four-digit fields that handle_one
    // prints with "%4d".
    for (int part : v)
        if (part < 0 || part > 9999)
            return false;
    // out is written only on success, so a failed parse leaves the previous version in place.
    out = v;
    return true;
}

bool valid_room_name(std::string_view name)
{
    // A room name must be non-empty, not all blanks, within control_name_limit, and free of ':'
    // and of zero bytes. The colon is refused because join bodies split "name:password" at the
    // first colon.
    return !name.empty() && !all_blank(name) && name.size() <= control_name_limit && !has_colon(name)
        && name.find('\0') == std::string_view::npos;
}

bool valid_password(std::string_view password)
{
    // An empty password is allowed and means no password. The colon is refused for the same reason
    // as in room names.
    return password.size() <= control_password_limit && !has_colon(password);
}

} // namespace

std::string control_help_text(int report_port)
{
    // A report port of 0 or less adds a line saying that no report datagrams are taken.
    std::string reports = report_port > 0
        ? format_text("  - Report datagrams to UDP port %d of the listening address are logged.\n", report_port)
        : std::string("  - No report datagrams are taken (--report-port 0).\n");
    return "\n"
           "Configuration (--config FILE, INI; without it one open room \"Lobby\"):\n"
           "  [general]   greeting = TEXT, newest_version = 1.9.4 (announced to clients),\n"
           "              company_text = TEXT, logo_file = NAME, access_code = CODE (every login must give it)\n"
           "  [room]      name = NAME, password = TEXT, chairman_password = TEXT (one section per room)\n"
           "  [servers]   server = NAME:HOST:PORT (one line each, handed to clients that ask)\n"
           "\n"
           "Rules:\n"
           "  - Login names are unique on the server; rooms need a login.\n"
           "  - The first member to enter a room becomes its chairman, unless the room has a\n"
           "    chairman password: then a member becomes chairman by asking with it.\n"
           "  - Only the chairman removes members, sets the room and chairman passwords, starts\n"
           "    the meeting, switches the talk mode, gives and stops the microphone in chairman\n"
           "    control mode, names or removes the presenter and answers presenter applications.\n"
           "  - In free mode anyone may stop the meeting, take the microphone and become presenter.\n"
           "  - Board navigation pushes come from the presenter only.\n"
           "  - Chat lines go to the whole room (the writer too), each headed by its writer's name;\n"
           "    private lines and every other relay stay inside the sender's room.\n"
           "  - Rooms that members create close when the last member leaves; configured rooms stay.\n"
           + reports;
}

ControlConfig default_control_config()
{
    ControlConfig config;
    // The default room has empty room and chairman passwords, so anyone logged in may enter, and
    // the first to enter becomes chairman.
    config.rooms.push_back({ "Lobby", "", "" });
    return config;
}

bool read_control_config(const std::string& path, ControlConfig& config, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // The config is reset only once the file has opened. After a later failure it holds whatever
    // was read up to the bad line.
    config = ControlConfig {};
    std::string section;
    std::string line;
    int line_number = 0;
    // Puts "path:line: reason" into error and returns false, so each check can end the parse with
    // a single return.
    auto fail = [&](const std::string& why) {
        error = format_text("%s:%d: %s", path.c_str(), line_number, why.c_str());
        return false;
    };
    while (std::getline(in, line)) {
        ++line_number;
        std::string l = trim(line);
        // Blank lines and lines starting with ';' or '#' are skipped after trimming.
        if (l.empty() || l[0] == ';' || l[0] == '#')
            continue;
        if (l.front() == '[') {
            if (l.back() != ']')
                return fail("section line without ']'");
            section = trim(std::string_view(l).substr(1, l.size() - 2));
            // Each [room] header starts a new entry. Keys that follow fill config.rooms.back()
            // until the next header.
            if (section == "room")
                config.rooms.push_back({});
            else if (section != "general" && section != "servers")
                return fail("unknown section [" + section + "]");
            continue;
        }
        size_t eq = l.find('=');
        // A key line before any section header fails, because section is still empty.
        if (eq == std::string::npos || section.empty())
            return fail("expected key = value inside a section");
        std::string key = trim(std::string_view(l).substr(0, eq));
        std::string value = trim(std::string_view(l).substr(eq + 1));
        if (section == "general") {
            if (key == "greeting")
                config.greeting = cut_copy(value, 2047);
            else if (key == "newest_version") {
                if (!parse_version(value, config.newest_version))
                    return fail("newest_version must read like 1.9.4");
            } else if (key == "company_text")
                config.company_text = cut_copy(value, 127);
            else if (key == "logo_file") {
                if (value.find('/') != std::string::npos || value.find('\\') != std::string::npos)
                    return fail("logo_file is a plain file name");
                config.logo_file = cut_copy(value, 127);
            } else if (key == "access_code") {
                // The access code is refused when too long rather than cut, because a cut code
                // could never match what a login sends.
                if (value.size() > 30)
                    return fail("access_code has at most 30 characters");
                config.access_code = value;
            } else
                return fail("unknown key " + key);
        } else if (section == "room") {
            // rooms is never empty here, because entering the room section pushed an entry.
            ControlRoomConfig& room = config.rooms.back();
            if (key == "name") {
                if (!valid_room_name(value))
                    return fail("a room name has 1 to 63 characters and no ':'");
                room.name = value;
            } else if (key == "password" || key == "chairman_password") {
                if (!valid_password(value))
                    return fail("a password has at most 16 characters and no ':'");
                (key == "password" ? room.password : room.chairman_password) = value;
            } else
                return fail("unknown key " + key);
        } else if (section == "servers") {
            if (key != "server")
                return fail("unknown key " + key);
            // For "east:hostA:5000", a is 4 and b is 10, giving name "east", host "hostA" and port
            // 5000.
            size_t a = value.find(':');
            size_t b = a == std::string::npos ? a : value.find(':', a + 1);
            int port = b == std::string::npos ? 0 : std::atoi(value.c_str() + b + 1);
            // The name and host must be non-empty and at most 127 characters, and the port must be
            // 1..65535. A line with only one colon fails through b being npos.
            if (b == std::string::npos || a == 0 || b == a + 1 || port < 1 || port > 65535 || a > 127 || b - a - 1 > 127)
                return fail("a server reads name:host:port");
            config.servers.push_back({ value.substr(0, a), value.substr(a + 1, b - a - 1), port });
        }
    }
    // Rooms are checked only after the whole file, since a name may come after other keys in its
    // section. Duplicates are found pairwise by comparing each room with those before it.
    for (size_t i = 0; i < config.rooms.size(); ++i) {
        if (config.rooms[i].name.empty()) {
            error = path + ": a [room] without a name";
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            if (config.rooms[j].name == config.rooms[i].name) {
                error = path + ": room " + config.rooms[i].name + " twice";
                return false;
            }
        }
    }
    // The counts are checked after parsing, so the whole file is read before a count error is
    // reported.
    if (config.rooms.size() > static_cast<size_t>(control_room_count)) {
        error = path + ": more than 100 rooms";
        return false;
    }
    if (config.servers.size() > 16) {
        error = path + ": more than 16 servers";
        return false;
    }
    return true;
}

ControlRooms::ControlRooms(ControlConfig config, ControlOutput& out, std::function<int64_t()> now_seconds)
    : config_(std::move(config))
    , out_(out)
    , now_seconds_(std::move(now_seconds))
{
    // Without a clock supplied, seconds on the steady clock are used. Only differences are ever
    // taken, for the meeting's elapsed time.
    if (!now_seconds_) {
        now_seconds_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    // Configured rooms beyond the capacity of rooms_ are not opened. Slot i holds configured room
    // i.
    for (size_t i = 0; i < config_.rooms.size() && i < rooms_.size(); ++i) {
        Room& r = rooms_[i];
        r.number = out_.room_opened(config_.rooms[i].name);
        // A room whose number is refused stays unused, and its slot can later be taken by a
        // created room.
        if (r.number < 0) {
            out_.log_line("no room number left for room " + config_.rooms[i].name);
            continue;
        }
        r.in_use = true;
        r.configured = true;
        r.name = config_.rooms[i].name;
        r.password = config_.rooms[i].password;
        r.chairman_password = config_.rooms[i].chairman_password;
    }
}

ControlRooms::Client* ControlRooms::find(int id)
{
    // A linear search by customer id. The pointer stays valid only until clients_ next grows or
    // shrinks.
    for (Client& c : clients_)
        if (c.id == id)
            return &c;
    return nullptr;
}

const ControlRooms::Client* ControlRooms::find(int id) const
{
    for (const Client& c : clients_)
        if (c.id == id)
            return &c;
    return nullptr;
}

ControlRooms::Client* ControlRooms::find_by_name(std::string_view name)
{
    // Only logged-in clients have names that count, so a client that logged out can't be found by
    // its old name.
    for (Client& c : clients_)
        if (c.logged_in && c.name == name)
            return &c;
    return nullptr;
}

ControlRooms::Client* ControlRooms::member_in_room(int room, int id)
{
    Client* c = find(id);
    // The client must exist and sit in the same room index. A negative room never matches, even
    // for clients in no room.
    return c && room >= 0 && c->room == room ? c : nullptr;
}

// Returns null for a client in no room. The handlers after handle_one's room gate dereference it
// without checking, relying on that gate.
ControlRooms::Room* ControlRooms::room_for(Client& c) { return c.room >= 0 ? &rooms_[static_cast<size_t>(c.room)] : nullptr; }

int ControlRooms::find_room(std::string_view name) const
{
    for (size_t i = 0; i < rooms_.size(); ++i)
        if (rooms_[i].in_use && rooms_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int ControlRooms::room_of(int customer_id) const
{
    const Client* c = find(customer_id);
    // Gives ControlOutput's room number, not the index into rooms_, and -1 for an unknown client
    // or one in no room.
    return c && c->room >= 0 ? rooms_[static_cast<size_t>(c->room)].number : -1;
}

bool ControlRooms::logged_in(int customer_id) const
{
    const Client* c = find(customer_id);
    return c && c->logged_in;
}

std::string ControlRooms::login_name(int customer_id) const
{
    const Client* c = find(customer_id);
    return c && c->logged_in ? c->name : std::string();
}

bool ControlRooms::is_chairman(int customer_id) const
{
    const Client* c = find(customer_id);
    return c && c->room >= 0 && rooms_[static_cast<size_t>(c->room)].chairman == customer_id;
}

bool ControlRooms::is_presenter(int customer_id) const
{
    const Client* c = find(customer_id);
    return c && c->room >= 0 && rooms_[static_cast<size_t>(c->room)].presenter == customer_id;
}

bool ControlRooms::in_chairman_control(int customer_id) const
{
    const Client* c = find(customer_id);
    return c && c->room >= 0 && rooms_[static_cast<size_t>(c->room)].chairman_control;
}

// ControlOutput takes field2 before the number, so the order here differs from the arguments'
// order.
void ControlRooms::send(int id, int number, std::string_view body, int field2) { out_.send_to(id, field2, number, body); }

// except is a client id to skip. The default is unshown, and callers that pass a member's id leave
// that member out.
void ControlRooms::send_room(int room, int number, std::string_view body, int field2, int except)
{
    if (room < 0)
        return;
    // A copy: a send may not change the list, but the list must not be read while it could.
    std::vector<int> members = rooms_[static_cast<size_t>(room)].members;
    // Iterates the copied ids; members that leave during the loop are still sent to.
    for (int id : members)
        if (id != except)
            send(id, number, body, field2);
}

void ControlRooms::send_logged_in(int number)
{
    // Broadcasts an empty message to every logged-in client, whether or not it is in a room.
    for (const Client& c : clients_)
        if (c.logged_in)
            send(c.id, number);
}

void ControlRooms::refuse(const Client& c, int number, const char* why)
{
    // Refusals are always logged. Only refuse_told also sends the client a refusal text.
    out_.log_line(format_text("refused %d from %d: %s", number, c.id, why));
}

void ControlRooms::refuse_told(const Client& c, int number, const char* why, const char* text)
{
    refuse(c, number, why);
    send(c.id, MSG_SERVER_REFUSAL, text);
}

void ControlRooms::set_flags(Client& c, int flags)
{
    // Only a change is broadcast. MSG_MEMBER_STATE carries the new flags as text and the member's
    // id in field2, and it goes to the whole room, the member included.
    if (c.flags == flags)
        return;
    c.flags = flags;
    send_room(c.room, MSG_MEMBER_STATE, std::to_string(flags), c.id);
}

void ControlRooms::client_identified(int customer_id)
{
    // A second identification of the same id is ignored, so an existing login and room are kept.
    if (find(customer_id))
        return;
    Client c;
    c.id = customer_id;
    clients_.push_back(c);
}

void ControlRooms::client_gone(int customer_id)
{
    // While a handler runs, it may hold a Client reference into clients_. Erasing now would leave
    // that reference dangling, so the id is queued and removed once handle has finished.
    if (handling_depth_ > 0) {
        gone_after_handling_.push_back(customer_id);
        return;
    }
    Client* c = find(customer_id);
    if (!c)
        return;
    // Leaving with notice 0 tells the remaining members, closes an emptied created room, and sends
    // nothing to the client that has gone.
    if (c->room >= 0)
        leave_room(*c, 0);
    clients_.erase(std::find_if(clients_.begin(), clients_.end(), [&](const Client& x) { return x.id == customer_id; }));
}

const std::vector<int>& ControlRooms::numbers()
{
    // Only these numbers are handled by this class. handle returns false for any other, so a
    // caller can pass the message on elsewhere.
    static const std::vector<int> family = {
        MSG_LOGIN, MSG_LOGOUT, MSG_ROOM_LIST_REFRESH, MSG_ROOM_CREATE, MSG_ROOM_JOIN, MSG_ROOM_LEAVE, MSG_581,
        MSG_MEMBER_LIST_REFRESH, MSG_KICK_MEMBER, MSG_ROOM_SET_PASSWORD, MSG_SET_CHAIRMAN_PASSWORD, MSG_MEETING_START,
        MSG_MEETING_STOP, MSG_REQUEST_CHAIRMAN, MSG_GIVE_UP_CHAIRMAN, MSG_REQUEST_PRESENTER, MSG_GIVE_UP_PRESENTER,
        MSG_SET_PRESENTER, MSG_REMOVE_PRESENTER, MSG_APPLY_PRESENTER, MSG_PRESENTER_ACCEPT, MSG_PRESENTER_DENIED,
        MSG_RAISE_HAND, MSG_LOWER_HAND, MSG_TALK_START, MSG_TALK_STOP, MSG_MODE_FREE, MSG_MODE_CHAIRMAN,
        MSG_DISALLOW_TALK, MSG_ALLOW_TALK, MSG_PRIVATE_VOICE_REQUEST, MSG_TAKE_OVER_MIC, MSG_PRIVATE_VOICE_85,
        MSG_CHAT_TEXT, MSG_CHAT_RELOAD, MSG_PRIVATE_CHAT_SEND, MSG_REST_ROOM_REFRESH, MSG_REST_ROOM_CHAT_SEND,
        MSG_SHOW_POINTER, MSG_HIDE_POINTER, MSG_BOARD_NUMBER, MSG_BOARD_SELECT, MSG_BOARD_ZOOM_IN, MSG_BOARD_ZOOM_OUT,
        MSG_FULL_SCREEN_VIEW, MSG_FULL_SCREEN_VIEW_OFF, MSG_BOARD_VIEW, MSG_BOARD_NOTICE, MSG_ZOOM_ONE_PERSON,
        MSG_RESTORE_ZOOM, MSG_PROBE_ANSWER, MSG_SERVER_LIST_REQUEST, MSG_990, MSG_SERVER_VERSION_REQUEST, MSG_790,
        MSG_ROOM_OPTION_781,
    };
    return family;
}

bool ControlRooms::handle(int customer_id, int field2, int number, std::string_view body)
{
    const std::vector<int>& family = numbers();
    if (std::find(family.begin(), family.end(), number) == family.end())
        return false;
    // The depth counts nested handling. A client_gone that arrives while it is above zero is
    // queued instead of erasing.
    ++handling_depth_;
    handle_one(customer_id, field2, number, body);
    --handling_depth_;
    // The queue is drained one id at a time from the front. Each client_gone runs at depth 0, so
    // it erases at once, and its own sends can't reorder the queue.
    while (handling_depth_ == 0 && !gone_after_handling_.empty()) {
        int id = gone_after_handling_.front();
        gone_after_handling_.erase(gone_after_handling_.begin());
        client_gone(id);
    }
    return true;
}

void ControlRooms::handle_one(int customer_id, int field2, int number, std::string_view body)
{
    // A client that was never identified gets no reply at all, only a log line.
    Client* found = find(customer_id);
    if (!found) {
        out_.log_line(format_text("refused %d from %d: not identified", number, customer_id));
        return;
    }
    Client& c = *found;

    // What a client may ask before it logs in.
    switch (number) {
    // These cases are answered before the login check, so a client can log in and ask about
    // servers and versions first.
    case MSG_LOGIN: login(c, body); return;
    case MSG_SERVER_LIST_REQUEST: server_list(c); return;
    case MSG_990:
        // Each part of the version is padded to four places, so 1.9.4 is sent as "   1:   9:   4".
        send(c.id, MSG_NEW_VERSION,
             format_text("%4d:%4d:%4d", config_.newest_version[0], config_.newest_version[1], config_.newest_version[2]));
        return;
    case MSG_SERVER_VERSION_REQUEST:
        send(c.id, MSG_SERVER_VERSION,
             format_text("%8d:%8d:%8d", config_.server_version[0], config_.server_version[1], config_.server_version[2]));
        send(c.id, MSG_SERVER_VERSION_TEXT, config_.server_version_text);
        return;
    case MSG_PROBE_ANSWER:
        out_.log_line(format_text("probe answered by %d", c.id));
        return;
    default: break;
    }
    // Every other number needs a login. The client is told MSG_NOT_LOGGED_IN, the same message
    // logout sends.
    if (!c.logged_in) {
        refuse(c, number, "not logged in");
        send(c.id, MSG_NOT_LOGGED_IN);
        return;
    }

    switch (number) {
    case MSG_LOGOUT: logout(c); return;
    case MSG_790:
        // Empty company text or an empty logo name is not sent, so a client may get either, both
        // or neither.
        if (!config_.company_text.empty())
            send(c.id, MSG_SERVER_TEXT_792, config_.company_text);
        if (!config_.logo_file.empty())
            send(c.id, MSG_COMPANY_LOGO, config_.logo_file);
        return;
    case MSG_ROOM_LIST_REFRESH: room_list(c); return;
    case MSG_ROOM_CREATE: create_room(c, body); return;
    case MSG_ROOM_JOIN: join_room(c, body); return;
    case MSG_REST_ROOM_REFRESH: rest_room_list(c); return;
    case MSG_REST_ROOM_CHAT_SEND: rest_room_chat(c, body); return;
    default: break;
    }
    // From here on the sender must be in a room. Every handler below relies on c.room being a
    // valid index.
    if (c.room < 0) {
        // What a user asks from the members page is answered; what a client
        // sends by itself on its way out of a room is only logged.
        static const std::vector<int> asked = { MSG_ROOM_LEAVE, MSG_KICK_MEMBER, MSG_MEETING_START, MSG_MEETING_STOP,
            MSG_REQUEST_CHAIRMAN, MSG_REQUEST_PRESENTER, MSG_SET_PRESENTER, MSG_REMOVE_PRESENTER, MSG_RAISE_HAND,
            MSG_LOWER_HAND, MSG_ALLOW_TALK, MSG_PRIVATE_VOICE_REQUEST, MSG_CHAT_TEXT, MSG_PRIVATE_CHAT_SEND };
        // Only numbers in this list also send the refusal text to the client.
        if (std::find(asked.begin(), asked.end(), number) != asked.end())
            refuse_told(c, number, "in no room", refusal_not_in_room);
        else
            refuse(c, number, "in no room");
        return;
    }

    switch (number) {
    case MSG_ROOM_LEAVE: leave_room(c, MSG_LEAVE_ROOM_OK); break;
    case MSG_581: send(c.id, MSG_PROBE); break;
    case MSG_MEMBER_LIST_REFRESH: member_list(c); break;
    case MSG_KICK_MEMBER: kick(c, body); break;
    case MSG_ROOM_SET_PASSWORD: set_password(c, body, false); break;
    case MSG_SET_CHAIRMAN_PASSWORD: set_password(c, body, true); break;
    case MSG_MEETING_START: meeting(c, true); break;
    case MSG_MEETING_STOP: meeting(c, false); break;
    case MSG_REQUEST_CHAIRMAN: request_chairman(c, body); break;
    case MSG_GIVE_UP_CHAIRMAN: give_up_chairman(c); break;
    case MSG_REQUEST_PRESENTER: request_presenter(c); break;
    case MSG_GIVE_UP_PRESENTER: give_up_presenter(c); break;
    case MSG_SET_PRESENTER: set_presenter(c, field2, true); break;
    case MSG_REMOVE_PRESENTER: set_presenter(c, field2, false); break;
    case MSG_APPLY_PRESENTER: apply_presenter(c); break;
    case MSG_PRESENTER_ACCEPT: answer_application(c, field2, true); break;
    case MSG_PRESENTER_DENIED: answer_application(c, field2, false); break;
    case MSG_RAISE_HAND: hand(c, true); break;
    case MSG_LOWER_HAND: hand(c, false); break;
    // Each member starts and stops its own part in the room's talk.
    case MSG_TALK_START: send(c.id, MSG_TALK_START); break;
    case MSG_TALK_STOP: send(c.id, MSG_TALK_STOP); break;
    case MSG_MODE_FREE: talk_mode(c, false); break;
    case MSG_MODE_CHAIRMAN: talk_mode(c, true); break;
    case MSG_ALLOW_TALK: allow_talk(c, field2); break;
    case MSG_DISALLOW_TALK: disallow_talk(c, field2); break;
    case MSG_TAKE_OVER_MIC:
        // A talker that gives up the microphone is stopped with notice 0, so it gets no
        // MSG_DISALLOW_TALK. The room still hears MSG_TALKER_GAVE_UP.
        if (rooms_[static_cast<size_t>(c.room)].talker == c.id)
            stop_talker(rooms_[static_cast<size_t>(c.room)], 0);
        else
            refuse(c, number, "not the talker");
        break;
    case MSG_PRIVATE_VOICE_REQUEST:
    case MSG_PRIVATE_VOICE_85: private_voice(c, number, field2); break;
    case MSG_CHAT_TEXT: chat(c, body); break;
    case MSG_CHAT_RELOAD: chat_reload(c); break;
    case MSG_PRIVATE_CHAT_SEND: private_chat(c, body); break;
    case MSG_ROOM_OPTION_781: room_option(c, field2); break;
    // Every family number without its own case ends up here, including the pointer and board
    // messages.
    default: board_push(c, number, field2, body); break;
    }
    return;
}

void ControlRooms::login(Client& c, std::string_view body)
{
    std::string_view name, code;
    const char* why = nullptr;
    // The checks run in order, and the first failure is the reason that gets logged. The body
    // "alice:code" splits into name "alice" and code "code"; with an empty access code, any code
    // passes.
    if (body.size() > login_body_limit)
        why = "login body too long";
    else if (!split_pair(body, name, code))
        why = "login without ':'";
    else if (name.empty() || all_blank(name) || name.size() > name_limit_login || name.find('\0') != std::string_view::npos)
        why = "bad login name";
    else if (!config_.access_code.empty() && code != config_.access_code)
        why = "wrong access code";
    else if (c.logged_in && c.name != name)
        why = "logged in under another name";
    else if (Client* other = find_by_name(name); other && other != &c)
        why = "login name in use";
    if (why) {
        refuse(c, MSG_LOGIN, why);
        send(c.id, MSG_LOGIN_FAILED);
        return;
    }
    c.logged_in = true;
    c.name = std::string(name);
    out_.log_line(format_text("login %s as %d", c.name.c_str(), c.id));
    send(c.id, MSG_LOGIN_OK, c.name);
}

void ControlRooms::logout(Client& c)
{
    // The client leaves its room before its name is cleared, so the room's MSG_MEMBER_LEFT still
    // carries the name.
    if (c.room >= 0)
        leave_room(c, 0);
    out_.log_line(format_text("logout %s (%d)", c.name.c_str(), c.id));
    c.logged_in = false;
    c.name.clear();
    send(c.id, MSG_NOT_LOGGED_IN);
}

void ControlRooms::room_list(Client& c)
{
    bool first = true;
    for (const Room& r : rooms_) {
        if (!r.in_use)
            continue;
        // The first room uses MSG_ROOM_LIST_FIRST and the rest MSG_ROOM_LIST_ADD. With no room in
        // use, nothing is sent.
        send(c.id, first ? MSG_ROOM_LIST_FIRST : MSG_ROOM_LIST_ADD, r.name);
        first = false;
    }
}

void ControlRooms::create_room(Client& c, std::string_view body)
{
    const char* why = nullptr;
    // The free slot is found before the checks, so it is only used when every check passes.
    auto free_room = std::find_if(rooms_.begin(), rooms_.end(), [](const Room& r) { return !r.in_use; });
    if (body.size() > room_body_limit || !valid_room_name(body))
        why = "bad room name";
    else if (find_room(body) >= 0)
        why = "room exists";
    else if (free_room == rooms_.end())
        why = "no free room";
    // A number is asked of ControlOutput only after all other checks pass, so a refused create
    // never takes one.
    int number = why ? -1 : out_.room_opened(std::string(body));
    if (!why && number < 0)
        why = "no room number left";
    if (why) {
        refuse(c, MSG_ROOM_CREATE, why);
        send(c.id, MSG_CREATE_ROOM_FAILED);
        return;
    }
    *free_room = Room {};
    free_room->in_use = true;
    free_room->number = number;
    free_room->name = std::string(body);
    out_.log_line(format_text("room %d %s created by %d", number, free_room->name.c_str(), c.id));
    // The creator is not put into the room. Every logged-in client is told that the list changed
    // and may ask for it again.
    send_logged_in(MSG_ROOM_LIST_CHANGED);
}

void ControlRooms::join_room(Client& c, std::string_view body)
{
    std::string_view name, password;
    int index = -1;
    int refusal = -1;
    const char* why = nullptr;
    // The body "Lobby:secret" splits into the room name and the password. A room without a
    // password needs "Lobby:" with nothing after the colon.
    if (body.size() > room_body_limit || !split_pair(body, name, password)) {
        why = "bad join body";
    } else if ((index = find_room(name)) < 0) {
        why = "no such room";
    } else if (rooms_[static_cast<size_t>(index)].password != password) {
        why = "wrong room password";
        refusal = -2;
    } else if (c.room != index && rooms_[static_cast<size_t>(index)].members.size() >= control_room_member_limit) {
        why = "room full";
        refusal = -3;
    }
    // The name is shown cut to the name limit, even when the room does not exist.
    std::string shown = cut_copy(name, control_name_limit);
    if (why) {
        refuse(c, MSG_ROOM_JOIN, why);
        // A refused entry leaves the client in no room, so the server must
        // not keep it in the room it came from either.
        if (c.room >= 0)
            leave_room(c, 0);
        // The entry answer carries the room number, or a refusal code, in four places: -2 for a
        // wrong password, -3 for a full room, and -1 for anything else, for example "  -2:Lobby".
        send(c.id, MSG_ROOM_ENTERED, format_text("%4d:%s", refusal, shown.c_str()));
        return;
    }
    Room& r = rooms_[static_cast<size_t>(index)];
    int number = r.number;
    // Joining the room one is already in only repeats the entry answer; flags and roles are kept.
    if (c.room == index) {
        send(c.id, MSG_ROOM_ENTERED, format_text("%4d:%s", number, shown.c_str()));
        return;
    }
    // Moving between rooms: leave quietly, the entry below tells the client.
    if (c.room >= 0)
        leave_room(c, 0);
    c.room = index;
    // Flags are reset on every entry, so any hand or role from an earlier room is dropped.
    c.flags = 0;
    r.members.push_back(c.id);
    out_.member_entered(c.id, number);
    // The first member becomes chairman only when the room has no chairman password; otherwise the
    // chairman must be asked for with request_chairman.
    bool becomes_chairman = r.chairman < 0 && r.chairman_password.empty();
    if (becomes_chairman) {
        r.chairman = c.id;
        c.flags |= member_flag_chairman;
    }
    out_.log_line(format_text("%s (%d) entered room %d %s", c.name.c_str(), c.id, number, r.name.c_str()));
    // A room number of 7 is sent as "   7:Lobby". The newcomer learns the room's state before the
    // others hear of it.
    send(c.id, MSG_ROOM_ENTERED, format_text("%4d:%s", number, r.name.c_str()));
    if (becomes_chairman)
        send(c.id, MSG_CHAIRMAN_APPROVED, c.name);
    if (r.meeting_started) {
        send(c.id, MSG_MEETING_STARTED);
        // The elapsed time is in seconds since the meeting was first started.
        send(c.id, MSG_MEETING_ELAPSED_TIME, std::to_string(now_seconds_() - r.meeting_start_seconds));
    }
    if (r.chairman_control)
        send(c.id, MSG_MODE_CHAIRMAN);
    // MSG_784 carries the option in field2 with an empty body, the same form room_option
    // broadcasts.
    if (r.full_screen_option != 0)
        send(c.id, MSG_784, {}, r.full_screen_option);
    send_room(index, MSG_MEMBER_JOINED, c.name, 0, c.id);
    // The others' pages ask for the list again; the newcomer's asks on entering.
    send_room(index, MSG_MEMBERS_NOTICE_116, {}, 0, c.id);
    // A late joiner gets the room's recent chat.
    if (!r.chat.empty())
        chat_reload(c);
}

void ControlRooms::leave_room(Client& c, int notice)
{
    // The precondition is that c.room >= 0; callers check it first.
    int index = c.room;
    Room& r = rooms_[static_cast<size_t>(index)];
    // The talker is stopped while the member is still listed, so its MSG_TALKER_GAVE_UP reaches
    // the leaver too.
    if (r.talker == c.id)
        stop_talker(r, 0);
    if (r.chairman == c.id)
        r.chairman = -1;
    if (r.presenter == c.id)
        r.presenter = -1;
    // The member is removed before the room is told, so MSG_MEMBER_LEFT goes only to those who
    // remain.
    r.members.erase(std::remove(r.members.begin(), r.members.end(), c.id), r.members.end());
    c.room = -1;
    c.flags = 0;
    out_.member_left(c.id);
    out_.log_line(format_text("%s (%d) left room %d %s", c.name.c_str(), c.id, r.number, r.name.c_str()));
    // notice 0 means the leaver is told nothing: on moving rooms, on logout and on disconnect.
    if (notice != 0)
        send(c.id, notice);
    send_room(index, MSG_MEMBER_LEFT, c.name);
    send_room(index, MSG_MEMBERS_NOTICE_116);
    // This must come last, since it may reset the Room that r refers to.
    delete_if_empty(index);
}

void ControlRooms::delete_if_empty(int index)
{
    Room& r = rooms_[static_cast<size_t>(index)];
    if (!r.members.empty())
        return;
    // A configured room keeps its number, name and passwords. Its chairman, presenter, talker,
    // meeting state, options and chat history are reset.
    if (r.configured) {
        // A configured room stays, with its passwords, for the next meeting.
        Room kept;
        kept.in_use = true;
        kept.configured = true;
        kept.number = r.number;
        kept.name = r.name;
        kept.password = r.password;
        kept.chairman_password = r.chairman_password;
        r = kept;
        return;
    }
    out_.log_line(format_text("room %d %s closed", r.number, r.name.c_str()));
    // A created room gives its number back to ControlOutput and frees its slot for create_room.
    out_.room_closed(r.number);
    r = Room {};
    send_logged_in(MSG_ROOM_LIST_CHANGED);
}

void ControlRooms::member_list(Client& c)
{
    const Room& r = rooms_[static_cast<size_t>(c.room)];
    bool first = true;
    // Each record is the name, a zero byte, then the id in four places, for example "ann", zero, "
    // 12", with the member's flags in field2.
    for (int id : std::vector<int>(r.members)) {
        const Client* m = find(id);
        if (!m)
            continue;
        std::string record = m->name;
        record.push_back('\0');
        record += format_text("%4d", m->id);
        send(c.id, first ? MSG_MEMBER_LIST_FIRST : MSG_MEMBER_LIST_ADD, record, m->flags);
        first = false;
    }
    // The video windows' member choices follow the list the page now holds.
    send(c.id, MSG_MEMBERS_NOTICE_780);
}

void ControlRooms::kick(Client& c, std::string_view body)
{
    // Only the chairman may remove a member. The target is named in the body and found by login
    // name.
    Room& r = *room_for(c);
    if (r.chairman != c.id)
        return refuse_told(c, MSG_KICK_MEMBER, "not the chairman", refusal_not_chairman);
    // A body longer than the room limit is treated as naming no member.
    Client* target = body.size() <= room_body_limit ? find_by_name(body) : nullptr;
    if (target == &c)
        return refuse_told(c, MSG_KICK_MEMBER, "removing oneself", refusal_boost_self);
    if (!target || target->room != c.room)
        return refuse_told(c, MSG_KICK_MEMBER, "no such member to remove", refusal_member_gone);
    out_.log_line(format_text("%s (%d) removed from room %d by %d", target->name.c_str(), target->id, room_of(c.id), c.id));
    // The removed member gets MSG_KICKED_OUT, and the rest of the room hears MSG_MEMBER_LEFT.
    leave_room(*target, MSG_KICKED_OUT);
}

void ControlRooms::set_password(Client& c, std::string_view body, bool chairman_password)
{
    Room& r = *room_for(c);
    int ok = chairman_password ? MSG_SET_CHAIRMAN_PASSWORD_OK : MSG_SET_ROOM_PASSWORD_OK;
    int failed = chairman_password ? MSG_SET_CHAIRMAN_PASSWORD_FAILED : MSG_SET_ROOM_PASSWORD_FAILED;
    int number = chairman_password ? MSG_SET_CHAIRMAN_PASSWORD : MSG_ROOM_SET_PASSWORD;
    // current refers to the room's own field, so assigning it below changes the room directly.
    std::string& current = chairman_password ? r.chairman_password : r.password;
    std::string_view old_password, new_password;
    const char* why = nullptr;
    if (r.chairman != c.id)
        why = "not the chairman";
    else if (body.size() > room_body_limit || !split_pair(body, old_password, new_password))
        why = "bad password body";
    else if (old_password != current)
        why = "old password wrong";
    else if (!valid_password(new_password))
        why = "bad new password";
    if (why) {
        refuse(c, number, why);
        send(c.id, failed);
        return;
    }
    current = std::string(new_password);
    send(c.id, ok);
}

void ControlRooms::meeting(Client& c, bool start)
{
    Room& r = *room_for(c);
    if (start) {
        if (r.chairman != c.id)
            return refuse_told(c, MSG_MEETING_START, "not the chairman", refusal_not_chairman);
        // Starting again while a meeting runs keeps the first start time, and only repeats the
        // notices.
        if (!r.meeting_started) {
            r.meeting_started = true;
            r.meeting_start_seconds = now_seconds_();
        }
        send_room(c.room, MSG_MEETING_STARTED);
        // The elapsed time goes to the whole room, including the chairman who started it.
        send_room(c.room, MSG_MEETING_ELAPSED_TIME, std::to_string(now_seconds_() - r.meeting_start_seconds));
        return;
    }
    // In free mode any member may stop the meeting. The start time is kept but is replaced by the
    // next start.
    if (r.chairman_control && r.chairman != c.id)
        return refuse_told(c, MSG_MEETING_STOP, "not the chairman in chairman control mode", refusal_not_chairman);
    r.meeting_started = false;
    send_room(c.room, MSG_MEETING_STOPPED);
}

void ControlRooms::request_chairman(Client& c, std::string_view body)
{
    Room& r = *room_for(c);
    // A chairman asking again is approved again, with no broadcast and no change to the flags.
    if (r.chairman == c.id) {
        send(c.id, MSG_CHAIRMAN_APPROVED, c.name);
        return;
    }
    const char* why = nullptr;
    if (r.chairman >= 0)
        why = "room has a chairman";
    else if (!r.chairman_password.empty() && body != r.chairman_password)
        why = "wrong chairman password";
    if (why) {
        refuse(c, MSG_REQUEST_CHAIRMAN, why);
        send(c.id, MSG_CHAIRMAN_DENIED);
        return;
    }
    r.chairman = c.id;
    send(c.id, MSG_CHAIRMAN_APPROVED, c.name);
    send_room(c.room, MSG_BECOME_CHAIRMAN, c.name, 0, c.id);
    set_flags(c, c.flags | member_flag_chairman);
}

void ControlRooms::give_up_chairman(Client& c)
{
    Room& r = *room_for(c);
    if (r.chairman != c.id)
        return refuse(c, MSG_GIVE_UP_CHAIRMAN, "not the chairman");
    // The chairman's place is left empty, and the room does not hear of it except through
    // MSG_MEMBER_STATE.
    r.chairman = -1;
    send(c.id, MSG_CHAIRMAN_GIVEN_UP, c.name);
    set_flags(c, c.flags & ~member_flag_chairman);
}

void ControlRooms::drop_presenter(Room& r, int notice)
{
    // The presenter is cleared before the old presenter is looked up, so the room ends up without
    // a presenter even when that client has gone.
    Client* old = find(r.presenter);
    r.presenter = -1;
    if (!old)
        return;
    send(old->id, notice, old->name);
    set_flags(*old, old->flags & ~member_flag_presenter);
}

void ControlRooms::make_presenter(Room& r, Client& target)
{
    // Naming the current presenter again changes nothing and sends nothing.
    if (r.presenter == target.id)
        return;
    // An existing presenter is told MSG_PRESENTER_CLEAR and loses its flag before the new one is
    // named.
    if (r.presenter >= 0)
        drop_presenter(r, MSG_PRESENTER_CLEAR);
    r.presenter = target.id;
    // The new presenter is left out of this broadcast. Callers send it its own message afterwards.
    send_room(target.room, MSG_BECOME_PRESENTER, target.name, 0, target.id);
    set_flags(target, target.flags | member_flag_presenter);
}

void ControlRooms::request_presenter(Client& c)
{
    Room& r = *room_for(c);
    // In chairman control mode, only the chairman may simply take the presenter role; the others
    // must apply.
    if (r.chairman_control && r.chairman != c.id) {
        refuse(c, MSG_REQUEST_PRESENTER, "chairman control mode: apply instead");
        send(c.id, MSG_PRESENTER_DENIED);
        return;
    }
    make_presenter(r, c);
    send(c.id, MSG_PRESENTER_APPROVED, c.name);
}

void ControlRooms::give_up_presenter(Client& c)
{
    Room& r = *room_for(c);
    if (r.presenter != c.id)
        return refuse(c, MSG_GIVE_UP_PRESENTER, "not the presenter");
    drop_presenter(r, MSG_PRESENTER_GIVEN_UP);
}

void ControlRooms::set_presenter(Client& c, int target, bool set)
{
    Room& r = *room_for(c);
    int number = set ? MSG_SET_PRESENTER : MSG_REMOVE_PRESENTER;
    // The target comes in field2 as a customer id and must be in the chairman's room.
    if (r.chairman != c.id)
        return refuse_told(c, number, "not the chairman", refusal_not_chairman);
    Client* t = member_in_room(c.room, target);
    if (!t)
        return refuse_told(c, number, "no such member in the room", refusal_member_gone);
    if (set) {
        make_presenter(r, *t);
        send(t->id, MSG_PRESENTER_SET);
    } else if (r.presenter == t->id) {
        drop_presenter(r, MSG_PRESENTER_CLEAR);
    }
}

void ControlRooms::apply_presenter(Client& c)
{
    Room& r = *room_for(c);
    if (r.chairman < 0) {
        refuse(c, MSG_APPLY_PRESENTER, "no chairman to ask");
        send(c.id, MSG_PRESENTER_DENIED);
        return;
    }
    // The applicant's id travels in field2, so the chairman's accept or deny can return it for
    // answer_application.
    send(r.chairman, MSG_PRESENTER_APPLY, c.name, c.id);
}

void ControlRooms::answer_application(Client& c, int target, bool accept)
{
    Room& r = *room_for(c);
    int number = accept ? MSG_PRESENTER_ACCEPT : MSG_PRESENTER_DENIED;
    if (r.chairman != c.id)
        return refuse(c, number, "not the chairman");
    Client* t = member_in_room(c.room, target);
    if (!t)
        return refuse_told(c, number, "no such member in the room", refusal_member_gone);
    if (accept) {
        make_presenter(r, *t);
        send(t->id, MSG_PRESENTER_APPROVED, t->name);
    } else {
        // The denial names the chairman who answered.
        send(t->id, MSG_PRESENTER_DENIED, c.name);
    }
}

void ControlRooms::hand(Client& c, bool raise)
{
    // The hand button is always echoed. The room and the flags change only when the state really
    // changes.
    send(c.id, raise ? MSG_HAND_BUTTON_422 : MSG_HAND_BUTTON_423, c.name);
    if (((c.flags & member_flag_hand) != 0) == raise)
        return;
    send_room(c.room, raise ? MSG_HAND_RAISED : MSG_HAND_LOWERED, c.name, 0, c.id);
    set_flags(c, raise ? c.flags | member_flag_hand : c.flags & ~member_flag_hand);
}

void ControlRooms::talk_mode(Client& c, bool chairman_control)
{
    Room& r = *room_for(c);
    int number = chairman_control ? MSG_MODE_CHAIRMAN : MSG_MODE_FREE;
    if (r.chairman != c.id)
        return refuse_told(c, number, "not the chairman", refusal_not_chairman);
    // Switching the mode does not touch the current talker or presenter.
    r.chairman_control = chairman_control;
    send_room(c.room, number);
}

void ControlRooms::stop_talker(Room& r, int notice)
{
    // The talker is cleared first, so the room has no talker even when the old talker is missing.
    Client* old = find(r.talker);
    r.talker = -1;
    if (!old)
        return;
    if (notice != 0)
        send(old->id, notice);
    send_room(old->room, MSG_TALKER_GAVE_UP, old->name);
    set_flags(*old, old->flags & ~member_flag_talking);
}

void ControlRooms::allow_talk(Client& c, int target)
{
    Room& r = *room_for(c);
    Client* t = member_in_room(c.room, target);
    if (!t)
        return refuse_told(c, MSG_ALLOW_TALK, "no such member in the room", refusal_member_gone);
    // Taking the microphone oneself is free in free mode.
    bool may = r.chairman == c.id || (t == &c && !r.chairman_control);
    if (!may)
        return refuse_told(c, MSG_ALLOW_TALK, "not the chairman", refusal_talk_not_chairman);
    // Allowing the current talker again sends nothing.
    if (r.talker == t->id)
        return;
    // One talker per room: the previous one is told MSG_DISALLOW_TALK and the room hears
    // MSG_TALKER_GAVE_UP before the new talker is named.
    if (r.talker >= 0)
        stop_talker(r, MSG_DISALLOW_TALK);
    r.talker = t->id;
    send(t->id, MSG_ALLOW_TALK);
    send_room(c.room, MSG_TALKER_CHANGED, t->name);
    set_flags(*t, t->flags | member_flag_talking);
}

void ControlRooms::disallow_talk(Client& c, int target)
{
    Room& r = *room_for(c);
    // The chairman may stop anyone, and a member may stop itself, in either mode.
    if (r.chairman != c.id && target != c.id)
        return refuse(c, MSG_DISALLOW_TALK, "not the chairman");
    if (r.talker != target || !member_in_room(c.room, target))
        return refuse(c, MSG_DISALLOW_TALK, "member is not talking");
    stop_talker(r, MSG_DISALLOW_TALK);
}

void ControlRooms::private_voice(Client& c, int number, int target)
{
    Client* t = member_in_room(c.room, target);
    // A target outside the room, or the sender itself, is refused.
    if (!t || t == &c) {
        // 85 goes by itself with every request and answer: only a request is the user's.
        if (number == MSG_PRIVATE_VOICE_REQUEST)
            return refuse_told(c, number, "no such member in the room", refusal_member_gone);
        return refuse(c, number, "no such member in the room");
    }
    // The message is forwarded with the sender's id in field2, so the partner knows who is asking.
    send(t->id, number, {}, c.id);
    // The requester sends 85 with 39, the partner answers with 85: once both
    // have, each hears where the other is, links to it and accepts its link
    // (a client accepts links only from the partner named to it). The
    // requester hears first: it is the one likely to be connected to.
    if (number == MSG_PRIVATE_VOICE_85) {
        // Each client remembers only its latest MSG_PRIVATE_VOICE_85 partner. A second exchange
        // with someone else replaces the first.
        c.private_voice_to = t->id;
        if (t->private_voice_to == c.id) {
            out_.private_voice_agreed(t->id, c.id);
            out_.private_voice_agreed(c.id, t->id);
            c.private_voice_to = -1;
            // Both marks are cleared once agreed, so a new exchange needs both 85 messages again.
            t->private_voice_to = -1;
        }
    }
}

void ControlRooms::chat(Client& c, std::string_view body)
{
    if (body.size() > chat_body_limit)
        return refuse(c, MSG_CHAT_TEXT, "chat line too long");
    // Every line names its writer; the style bytes behind the zero stay as sent.
    size_t nul = body.find('\0');
    // With no zero byte the whole body is text and the style is empty. Otherwise the style keeps
    // the zero and at most five bytes after it.
    std::string_view text = body.substr(0, nul);
    std::string_view style = nul == std::string_view::npos ? std::string_view() : body.substr(nul);
    std::string prefix = c.name + ": ";
    // For "bob", the prefix "bob: " is 5 bytes; with a 4-byte style, 8172 - 5 - 4 = 8163 bytes of
    // text are kept.
    size_t room_for_text = chat_body_limit - prefix.size() - std::min<size_t>(style.size(), 6);
    std::string line = prefix + cut_copy(text, room_for_text);
    line.append(style.substr(0, 6));
    Room& r = *room_for(c);
    r.chat_bytes += line.size();
    r.chat.push_back(line);
    // The oldest lines are dropped until both the line count and the byte total are within their
    // limits. chat_bytes must follow every push and pop to stay exact.
    while (r.chat.size() > control_chat_history_lines || r.chat_bytes > control_chat_history_bytes) {
        r.chat_bytes -= r.chat.front().size();
        r.chat.pop_front();
    }
    // The writer gets its own line back, with the name already in front.
    send_room(c.room, MSG_CHAT_TEXT, line);
}

void ControlRooms::chat_reload(Client& c)
{
    const Room& r = *room_for(c);
    bool first = true;
    // Replays the history to this client only, oldest line first. Nothing is sent when it is
    // empty.
    for (const std::string& line : std::deque<std::string>(r.chat)) {
        send(c.id, first ? MSG_CHAT_RELOAD_FIRST : MSG_CHAT_RELOAD_ADD, line);
        first = false;
    }
}

void ControlRooms::private_chat(Client& c, std::string_view body)
{
    std::string_view target_name, rest;
    // The body is "target:text". The target is matched by login name and must be in the writer's
    // room; the writer may name itself.
    if (body.size() > chat_body_limit || !split_pair(body, target_name, rest))
        return refuse(c, MSG_PRIVATE_CHAT_SEND, "bad private chat body");
    Client* t = find_by_name(target_name);
    if (!t || t->room != c.room) {
        refuse_told(c, MSG_PRIVATE_CHAT_SEND, "no such member in the room", refusal_member_gone);
        // After a refusal, MSG_MAIN_FRAME_NOTICE_128 also goes to the writer.
        send(c.id, MSG_MAIN_FRAME_NOTICE_128);
        return;
    }
    size_t nul = rest.find('\0');
    std::string_view text = rest.substr(0, nul);
    // Unlike chat, the style is cut to six bytes, zero included, before the text room is worked
    // out.
    std::string_view style = nul == std::string_view::npos ? std::string_view() : rest.substr(nul, 6);
    // Private lines are headed "name:" with no space. Only the target receives the line; the
    // writer gets no copy.
    std::string line = c.name + ":";
    line += cut_copy(text, chat_body_limit - line.size() - style.size());
    line.append(style);
    send(t->id, MSG_PRIVATE_CHAT, line);
}

// The rest room is the lobby beside the rooms: everyone logged in is in it,
// those in a meeting room too, so a member can look out and be answered.
void ControlRooms::rest_room_list(Client& c)
{
    bool first = true;
    // Every logged-in client is listed, whether or not it is in a room, in the order of clients_.
    for (const Client& m : std::vector<Client>(clients_)) {
        if (!m.logged_in)
            continue;
        send(c.id, first ? MSG_REST_ROOM_LIST_FIRST : MSG_REST_ROOM_LIST_ADD, m.name);
        first = false;
    }
}

void ControlRooms::rest_room_chat(Client& c, std::string_view body)
{
    if (body.size() > rest_room_chat_limit)
        return refuse(c, MSG_REST_ROOM_CHAT_SEND, "rest room line too long");
    // The line goes to every logged-in client, the writer too, with no history kept.
    std::string line = c.name + ": " + std::string(body);
    for (const Client& m : std::vector<Client>(clients_))
        if (m.logged_in)
            send(m.id, MSG_REST_ROOM_CHAT, line);
}

void ControlRooms::board_push(Client& c, int number, int field2, std::string_view body)
{
    const Room& r = *room_for(c);
    // Showing and hiding the pointer is allowed to any member; every other board message needs the
    // presenter.
    bool pointer = number == MSG_SHOW_POINTER || number == MSG_HIDE_POINTER;
    if (!pointer && r.presenter != c.id)
        return refuse(c, number, "not the presenter");
    if (body.size() > 1024)
        return refuse(c, number, "body too long");
    // The sender is left out, and the body and field2 are relayed unchanged.
    send_room(c.room, number, body, field2, c.id);
}

void ControlRooms::room_option(Client& c, int field2)
{
    Room& r = *room_for(c);
    if (r.chairman != c.id)
        return refuse_told(c, MSG_ROOM_OPTION_781, "not the chairman", refusal_not_chairman);
    // Only bit 0 of field2 is kept, so the option is always 0 or 1, and members who join later get
    // it when it is 1.
    r.full_screen_option = field2 & 1;
    send_room(c.room, MSG_784, {}, r.full_screen_option);
}

void ControlRooms::server_list(Client& c)
{
    // Without servers to hand out the end of the list still comes, so a
    // client waiting for the list knows there is nothing more.
    for (size_t i = 0; i < config_.servers.size(); ++i) {
        const ControlServerEntry& s = config_.servers[i];
        // The first entry goes as MSG_SERVER_LIST and the rest as MSG_SERVER_ADDRESS, each as
        // "name:host:port".
        send(c.id, i == 0 ? MSG_SERVER_LIST : MSG_SERVER_ADDRESS,
             format_text("%s:%s:%d", s.show_name.c_str(), s.host.c_str(), s.port));
    }
    // Sent even with no servers configured, so it ends every answer.
    send(c.id, MSG_SERVER_LIST_SAVE);
}

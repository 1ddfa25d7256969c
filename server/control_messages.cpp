/*
 * Connects the server core to ControlRooms, which handles the control messages. The handlers
 * registered here pass each control message from the main connection to one ControlRooms per
 * server. CoreOutput carries its sends, log lines and room and member changes back to the core.
 * rooms_of makes that ControlRooms and its output on first use and keeps them in the server's
 * state. Client-ready and leaving events are passed on too, and the query functions read login,
 * chairman and presenter status from it.
 */
#include "server/control_messages.h"

#include "core/messages.h"

#include "server/message_table.h"
#include "server/server_core.h"
#include "server/server_families.h"
#include "server/server_log.h"

#include <memory>

namespace {

ControlConfig& configured()
{
    // A single process-wide configuration that starts as default_control_config() until
    // set_control_config replaces it.
    static ControlConfig config = default_control_config();
    return config;
}

// ControlRooms speaks to clients and rooms of the core through this.
class CoreOutput : public ControlOutput {
public:
    explicit CoreOutput(ServerCore& server) : server_(server) {}

    void send_to(int customer_id, int field2, int number, std::string_view body) override
    {
        // A customer who is no longer found is skipped without a log line.
        if (Client* client = server_.find_client(customer_id))
            server_.send_data(*client, number, body, field2);
    }
    void send_to_each(const std::vector<int>& customer_ids, int field2, int number, std::string_view body) override
    {
        // The message is prepared once, and that same prepared message goes to every recipient
        // found, on the main connection.
        ServerCore::PreparedMessage message = ServerCore::prepare(WireHead { 0, field2, number, 0 }, body);
        for (int id : customer_ids) {
            if (Client* client = server_.find_client(id))
                server_.send_prepared(*client, Channel::main, message);
        }
    }
    void log_line(const std::string& line) override { server_log("%s", line.c_str()); }
    int room_opened(const std::string& name) override
    {
        // A room that already has this name is reused; the result is -1 only when none exists and
        // creating one fails.
        Room* room = server_.find_room_by_name(name);
        if (!room)
            room = server_.create_room(name);
        return room ? room->number() : -1;
    }
    void room_closed(int room_number) override
    {
        if (Room* room = server_.find_room(room_number))
            server_.remove_room(*room);
    }
    void member_entered(int customer_id, int room_number) override
    {
        Client* client = server_.find_client(customer_id);
        Room* room = server_.find_room(room_number);
        // If either id is not found, nothing happens.
        if (client && room)
            server_.join_room(*client, *room);
    }
    void member_left(int customer_id) override
    {
        // A client being dropped is no longer found; the core takes it out of its room itself.
        if (Client* client = server_.find_client(customer_id); client && client->room())
            server_.leave_room(*client);
    }

    void private_voice_agreed(int customer_id, int partner_id) override
    {
        Client* client = server_.find_client(customer_id);
        Client* partner = server_.find_client(partner_id);
        if (!client || !partner)
            return;
        // The partner's address as this server sees it, and its peer port when
        // its 84 named one ("a.b.c.d:port"); without one the client uses 8199.
        std::string address = partner->peer_address().substr(0, partner->peer_address().rfind(':'));
        const std::string& identity = partner->identity();
        if (size_t colon = identity.rfind(':'); colon != std::string::npos)
            address += identity.substr(colon);
        server_.send_data(*client, MSG_PEER_OPEN, address, partner_id);
        server_log("voice: %d links to %d at %s", customer_id, partner_id, address.c_str());
    }

private:
    ServerCore& server_;
};

struct ControlServerState {
    std::unique_ptr<CoreOutput> out;
    std::unique_ptr<ControlRooms> rooms;
};

ControlRooms& rooms_of(ServerCore& server)
{
    ControlServerState& state = server.state<ControlServerState>();
    // The output is made before ControlRooms, which is given a reference to it; with the member
    // order, rooms is destroyed before the output it refers to.
    if (!state.rooms) {
        state.out = std::make_unique<CoreOutput>(server);
        state.rooms = std::make_unique<ControlRooms>(configured(), *state.out);
    }
    return *state.rooms;
}

} // namespace

void set_control_config(ControlConfig config) { configured() = std::move(config); }

const ControlConfig& control_config() { return configured(); }

// Each query builds the ControlRooms first if this server has none yet.
bool control_client_logged_in(ServerCore& server, int customer_id) { return rooms_of(server).logged_in(customer_id); }

bool control_client_is_chairman(ServerCore& server, int customer_id) { return rooms_of(server).is_chairman(customer_id); }

bool control_client_is_presenter(ServerCore& server, int customer_id) { return rooms_of(server).is_presenter(customer_id); }

bool control_client_in_chairman_control(ServerCore& server, int customer_id)
{
    return rooms_of(server).in_chairman_control(customer_id);
}

std::string control_client_name(ServerCore& server, int customer_id) { return rooms_of(server).login_name(customer_id); }

void install_control_messages(MessageTable& table)
{
    // Every number that ControlRooms lists gets the same handler, under the family name "control".
    for (int number : ControlRooms::numbers()) {
        table.add_handler(number, [](ServerCore& server, Client& sender, const IncomingMessage& message) {
            // A control message on any other connection, such as the file one, is logged and
            // dropped.
            if (message.channel != Channel::main) {
                server_log("client %d: control message %d on the %s connection: ignored", sender.customer_id(),
                           message.head.number, channel_name(message.channel));
                return;
            }
            rooms_of(server).handle(sender.customer_id(), message.head.address, message.head.number, message.body);
        }, "control");
    }
    // The ready and leaving events keep ControlRooms' record of clients in step with the core.
    table.on_client_ready([](ServerCore& server, Client& client) { rooms_of(server).client_identified(client.customer_id()); });
    table.on_client_leaving([](ServerCore& server, Client& client) { rooms_of(server).client_gone(client.customer_id()); });
}

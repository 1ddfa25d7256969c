#pragma once
// Direct peer links: TCP links between two clients that carry private voice
// without passing through the server. The server names the partner of a
// private voice conversation to both of them (message 86) and each connects
// to the other; every client also listens for peers (port 8199, or the
// setting "general" / "peer_port"). Ten slots.
//
// Anyone may reach the listening port, so a link serves only the partner
// the server named: an accepted link is bound when its hello 89 names that
// partner and comes from the partner's announced address, and talk is
// played only while the conversation with that partner stands.

#include "core/shared_text.h"
#include "core/wf_socket.h"
#include "core/wire_head.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr int peer_slot_count = 10;
inline constexpr uint16_t peer_default_port = 8199;
inline constexpr int peer_connect_wait_ms = 3000;
// A link that brings no whole message for this long is closed: the longest
// gap between two keep-alives of the server connections (sleep 6 s, then
// send when idle over 6 s).
inline constexpr int peer_idle_timeout_ms = 12000;
// How long the hello of the partner may wait for the server's 86 that names
// it: the partner reacts to its own 86, which may be read before this one.
inline constexpr int peer_hello_wait_ms = 3000;

struct Cpeer_slot {
    Cpeer_slot();
    Cwf_socket sock;
    std::atomic<int32_t> customer_id { -1 };  // -1: not known yet
    std::atomic<int32_t> in_use { 0 };
    std::atomic<int32_t> connected { 0 };
    std::atomic<int32_t> reader_busy { 0 };
    std::atomic<uint32_t> created_tick { 0 };
    std::atomic<uint32_t> last_activity_tick { 0 };
    // When the link last brought a whole message that counts: any message
    // from the bound partner, nothing before the link is bound.
    std::atomic<uint32_t> last_receive_tick { 0 };
    // 1 for a link the peer server accepted: it serves nobody until its hello
    // names the announced partner.
    std::atomic<int32_t> accepted { 0 };
    SharedText<63> address;  // at most 28 characters stored
    std::atomic<int32_t> port { 0 };
    // Counts the links the slot has held, so that the reader of a replaced
    // link never frees the slot of the link that replaced it.
    std::atomic<uint32_t> generation { 0 };
};

extern std::array<Cpeer_slot, peer_slot_count> g_peer_slots;

void peer_slot_reset(Cpeer_slot& slot);
int peer_slot_exists(int customer_id);
int peer_slot_index(int customer_id);

// Handler of message 86: field 2 is the peer's id, the body its address,
// "a.b.c.d" or "a.b.c.d:port" (a peer listening elsewhere than 8199). The
// peer becomes the announced partner (the one whose links are accepted),
// also when the connection fails: the partner may still link to us.
int peer_connect(int customer_id, const char* address, int address_len);

// Who the user's private voice conversation is with: the partner's customer
// id, or -1 when none stands. The voice parts install it; without one, no
// conversation stands.
using PeerPartnerSource = std::function<int()>;
void set_peer_partner_source(PeerPartnerSource source);
// Forgets the announced partner and closes its links (end of a session).
// The links also go by themselves when a conversation that stood ends.
void peer_forget_partner();
// The idle limit of the links; tests shorten it. Keep-alives go out on a
// bound link that sent nothing for a quarter of it.
void set_peer_idle_timeout_ms(int timeout_ms);

// The host and port of a peer address: the port follows the last ':' when
// digits follow it (8199 when none or out of range); an IPv4-mapped IPv6
// address ("::ffff:a.b.c.d", as a dual-stack server sees a client) becomes
// its dotted IPv4 form, which the client's IPv4 connections can use.
struct PeerAddress {
    std::string host;
    int port = peer_default_port;
};
PeerAddress peer_address_split(std::string_view text);

// Sends a whole message on the link to the peer: 0 when sent, 1 when there is
// no link, -1 when the send failed (the link is then closed and its slot freed).
int peer_link_send(int customer_id, char* message, int length);

// Talk messages read from a bound link (613, 615, 617) whose talker (field 2)
// is the partner of the standing conversation, with the head and the
// unscrambled body.
using PeerTalkHandler = std::function<void(const WireHead& head, const char* body, int length)>;
void set_peer_talk_handler(PeerTalkHandler handler);

// The port this client listens on; the environment variable
// TAMBLO_PEER_PORT overrides the setting (tests run many clients at once).
int peer_listen_port();
// The port of the setting alone (8199 when it names none): what the 84 tells the server.
int peer_port_setting();

void g_peer_server_thread();
void g_peer_recv_thread();
// Reads one link; generation is the slot's when its reader was started.
int g_peer_one_client_thread(int index, uint32_t generation);
// Starts the peer server and the peer receiver (program start).
int start_peer_threads();

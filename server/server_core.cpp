/*
 * Runs the server's network side on one single-threaded asio loop: it accepts TCP connections,
 * cuts the byte stream into 20-byte heads plus bodies, and hands each message to the built-in
 * handling or to the message table's handlers and relay rules. A connection becomes a client with
 * a main hello, and then its other channels join it by sending the id from the same address. Sends
 * go into per-connection queues that are flushed once per loop turn with gathered writes. When a
 * queue overflows, the member filling it is held back until the reader shows whether it reads. A
 * dropped client's leaving events are deferred until no handler is running.
 */
#include "server/server_core.h"

#include "core/messages.h"
#include "core/text_util.h"
#include "server/server_log.h"

#include <asio.hpp>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <deque>
#include <optional>

namespace {

constexpr size_t read_buffer_bytes = 32 * 1024;  // holds one whole message (at most 10019 bytes) and then some
constexpr size_t write_batch_limit = 64;         // buffers handed to one gathered write
constexpr size_t identity_limit = 28;
constexpr size_t client_body_limit = 8172;       // a client's receive buffer: 8192 bytes with the head
constexpr int first_customer_id = 1000;          // ids fill field 2, so they stay in 1000..9999
constexpr int last_customer_id = wire_field_max;
constexpr int last_room_number = wire_field_max;
constexpr size_t unhandled_kinds_logged = 16;    // per client

// The head check the client makes (a ':' at 4, 9, 14, 19) plus what the
// client's lenient parse lets through: each field must be blanks, an
// optional '-', then digits only. Returns the first bad position, or -1.
int strict_head_error(const char* head20)
{
    // A nonzero result from the colon check is already the bad position, and 0 means all four
    // colons are in place.
    int colon = check_wire_head(head20);
    if (colon != 0)
        return colon;
    // Each field is four characters wide. For example, "  -7" passes, while "   -" and "    " both
    // fail at the field's last character, so a field that is all blanks or holds a lone sign is
    // refused.
    for (int start : { 0, 5, 10, 15 }) {
        int i = start;
        while (i < start + 4 && head20[i] == ' ')
            ++i;
        if (i < start + 4 && head20[i] == '-')
            ++i;
        if (i == start + 4)
            return i - 1;
        for (; i < start + 4; ++i) {
            if (head20[i] < '0' || head20[i] > '9')
                return i;
        }
    }
    return -1;
}

// The body in the result is scrambled, and the buffer is shared, so relay can queue one buffer to
// every target. When the head cannot be formatted the result is nullptr, which enqueue refuses.
std::shared_ptr<const std::string> make_wire(const WireHead& head, std::string_view body)
{
    auto wire = std::make_shared<std::string>(wire_head_len + body.size(), '\0');
    if (!format_wire_head(wire->data(), head))
        return nullptr;
    if (!body.empty()) {
        std::memcpy(wire->data() + wire_head_len, body.data(), body.size());
        // The same call is applied to received bodies in on_read before they are handled.
        scramble_message_body(wire->data() + wire_head_len, static_cast<int>(body.size()));
    }
    return wire;
}

// The body of 81/82/83: the customer id in six characters, blank-padded.
std::optional<int> parse_identification(std::string_view body)
{
    // Leading blanks are skipped and from_chars must consume all the rest. "  1234" gives 1234,
    // while an empty or all-blank body, or one with trailing text, gives nullopt. A negative id
    // parses, and find_client then rejects it.
    size_t i = 0;
    while (i < body.size() && body[i] == ' ')
        ++i;
    int id = 0;
    auto [end, error] = std::from_chars(body.data() + i, body.data() + body.size(), id);
    if (error != std::errc() || end != body.data() + body.size() || i == body.size())
        return std::nullopt;
    return id;
}

// Listening on an IPv6 address, IPv4 clients arrive as "::ffff:a.b.c.d";
// the peer-link address handed to other clients must be the IPv4 one.
asio::ip::address plain_address(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

// Only the three hellos of the secondary channels name a channel; the main hello is handled on its
// own in handle_unidentified.
std::optional<Channel> identification_channel(int number)
{
    switch (number) {
    case MSG_HELLO_APP: return Channel::app;
    case MSG_HELLO_VOICE: return Channel::voice;
    case MSG_HELLO_FILE: return Channel::file;
    default: return std::nullopt;
    }
}

} // namespace

struct ServerCore::Impl {
    // The concurrency hint of 1 matches the single thread that calls run or poll, so no handler
    // here takes a lock.
    asio::io_context io { 1 };
    asio::ip::tcp::acceptor acceptor { io };
    std::optional<asio::signal_set> signals;
    asio::steady_timer idle_timer { io };
    asio::steady_timer accept_retry_timer { io };
    // The set keeps each live connection owned; pending async handlers also hold shared_ptrs, so
    // erasing from the set alone does not destroy a connection.
    std::unordered_set<std::shared_ptr<ServerConnection>> connections;
    // Connections with something queued since the last flush, and the spare
    // list the flush goes through (kept, so neither allocates in the end).
    std::vector<std::shared_ptr<ServerConnection>> to_flush;
    std::vector<std::shared_ptr<ServerConnection>> flushing;
    bool stopped = false;
};

// One accepted TCP connection: reads whole messages into its buffer and
// writes its queue with gathered writes.
class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    ServerConnection(ServerCore& core, asio::ip::tcp::socket socket)
        : core_(core), socket_(std::move(socket)), identify_timer_(socket_.get_executor())
    {
        asio::error_code ec;
        // The peer may already be gone. Then peer reads "?" and source keeps its default value.
        asio::ip::tcp::endpoint remote = socket_.remote_endpoint(ec);
        if (!ec)
            source = plain_address(remote.address());
        peer = ec ? std::string("?") : source.to_string() + ":" + std::to_string(remote.port());
        socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    }

    // A zero or negative timeout leaves unidentified connections open. Otherwise the timer closes
    // the connection unless it has been identified or closed by then; identified() cancels the
    // wait, and the callback then sees an error and returns.
    void start(int identify_timeout_ms)
    {
        if (identify_timeout_ms > 0) {
            identify_timer_.expires_after(std::chrono::milliseconds(identify_timeout_ms));
            identify_timer_.async_wait([self = shared_from_this(), identify_timeout_ms](const asio::error_code& ec) {
                if (ec || self->closed_ || self->client)
                    return;
                server_log("connection from %s named no client within %d ms: closed", self->peer.c_str(), identify_timeout_ms);
                self->core_.connection_closed(*self, "");
            });
        }
        read_more();
    }

    void identified() { identify_timer_.cancel(); }

    // Calling close again does nothing. Pending drain callbacks are discarded without running, and
    // queued bytes are thrown away unsent.
    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        asio::error_code ec;
        identify_timer_.cancel();
        hold_timer_.cancel();
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        out_.clear();
        queued_bytes_ = 0;
        origin_bytes_.clear();
        drain_waiters_.clear();
    }

    bool closed() const { return closed_; }
    size_t queued_bytes() const { return queued_bytes_; }

    // origin: the client whose message caused this one (0: the server's own).
    void queue(std::shared_ptr<const std::string> wire, int origin)
    {
        // Once closed, queued messages are dropped, so callers need not check first.
        if (closed_)
            return;
        queued_bytes_ += wire->size();
        if (origin != 0)
            count_origin(origin, wire->size());
        out_.push_back(Queued { std::move(wire), origin });
        // At most one flush is pending per connection. While it waits for the socket to become
        // writable, that wait's callback does the flush instead of flush_queues.
        if (!flush_due_ && !waiting_writable_) {
            flush_due_ = true;
            core_.flush_soon(*this);
        }
    }

    // Writes what waits, as much as the socket takes now, in as few writes
    // as it can: everything queued while one turn of the loop ran goes out
    // together, and the next turn writes again once the socket takes more.
    void flush()
    {
        // The flag is cleared before writing so that a message queued by code this flush triggers
        // schedules a new flush.
        flush_due_ = false;
        if (closed_ || waiting_writable_)
            return;
        size_t written_now = 0;
        while (!out_.empty()) {
            // Each sendmsg carries at most 64 messages. The first one skips what an earlier
            // partial write already sent: a 100-byte message with 40 bytes written contributes 60.
            std::array<iovec, write_batch_limit> pieces;
            size_t count = 0;
            size_t asked = 0;
            for (auto it = out_.begin(); it != out_.end() && count < pieces.size(); ++it, ++count) {
                size_t skip = count == 0 ? front_offset_ : 0;
                pieces[count].iov_base = const_cast<char*>(it->wire->data() + skip);
                pieces[count].iov_len = it->wire->size() - skip;
                asked += pieces[count].iov_len;
            }
            msghdr message {};
            message.msg_iov = pieces.data();
            message.msg_iovlen = count;
            // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a
            // SIGPIPE, and MSG_DONTWAIT keeps the loop from blocking.
            ssize_t n = ::sendmsg(socket_.native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                wait_writable();
                break;
            }
            if (n < 0) {
                core_.connection_closed(*this, "write error: " + asio::error_code(errno, asio::system_category()).message());
                return;
            }
            consume(static_cast<size_t>(n));
            written_now += static_cast<size_t>(n);
            // A short write means the kernel buffer is full, so retrying at once would only get
            // EAGAIN. The connection waits for writability instead.
            if (static_cast<size_t>(n) < asked) {
                wait_writable();
                break;
            }
        }
        if (written_now == 0)
            return;
        // Drain callbacks can drop the client and close this connection, hence the check that
        // follows.
        wake_drain_waiter();
        if (closed_)
            return;
        // A reader that takes anything while a flood is held back reads:
        // the one who filled its queue is flooding.
        if (held_origin_ != 0 && drained_bytes_ > drained_at_hold_)
            core_.hold_ended(*this, true);
    }

    // The client with the most bytes waiting here, and how many (0, 0: none).
    std::pair<int, size_t> top_origin() const
    {
        // Ties keep the first entry found, because only a strictly larger count replaces the top.
        std::pair<int, size_t> top { 0, 0 };
        for (const OriginBytes& entry : origin_bytes_) {
            if (entry.bytes > top.second)
                top = { entry.origin, entry.bytes };
        }
        return top;
    }

    // Holding back: the messages of one client that filled this queue are
    // thrown out and no more are taken, until the reader shows whether it
    // reads at all (then that client is flooding) or not within wait_ms.
    int held_origin() const { return held_origin_; }
    size_t held_at_bytes() const { return held_at_bytes_; }
    // This records the queue size and the drained count at the start of the hold, so that
    // hold_ended can later tell whether anything was written since. The timer reports that when no
    // write ended the hold first.
    void hold_back(int origin, int wait_ms)
    {
        held_origin_ = origin;
        held_at_bytes_ = queued_bytes_;
        drained_at_hold_ = drained_bytes_;
        evict(origin);
        hold_timer_.expires_after(std::chrono::milliseconds(wait_ms));
        hold_timer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec || self->closed_ || self->held_origin_ == 0)
                return;
            self->core_.hold_ended(*self, self->drained_bytes_ > self->drained_at_hold_);
        });
    }
    void end_hold()
    {
        // Cancelling makes the timer callback see an error, so hold_ended is not called a second
        // time.
        held_origin_ = 0;
        hold_timer_.cancel();
    }

    // Throws out what a client caused that is still waiting (not what is
    // being written now).
    void evict(int origin)
    {
        // A partly written first message is never removed, because the peer already has its start
        // and dropping the rest would break the stream. Only whole waiting messages from origin
        // go.
        size_t keep = front_offset_ > 0 ? 1 : 0;
        std::deque<Queued> kept;
        for (size_t i = 0; i < out_.size(); ++i) {
            if (i >= keep && out_[i].origin == origin)
                forget(out_[i]);
            else
                kept.push_back(std::move(out_[i]));
        }
        out_.swap(kept);
    }

    std::string label() const
    {
        if (client)
            return format_text("client %d %s connection", client->customer_id(), channel_name(channel));
        return "connection from " + peer;
    }

    Client* client = nullptr;
    Channel channel = Channel::main;
    asio::ip::address source;  // the peer's address, IPv4 where it is one
    std::string peer;          // source:port

private:
    void read_more()
    {
        // The read fills the space after the kept bytes. After compaction only one partial message
        // stays, under 10019 bytes, so there is always room in the 32 KiB buffer.
        socket_.async_read_some(asio::buffer(in_.get() + in_len_, read_buffer_bytes - in_len_),
            [self = shared_from_this()](const asio::error_code& ec, size_t bytes) { self->on_read(ec, bytes); });
    }

    void on_read(const asio::error_code& ec, size_t bytes)
    {
        // Reads aborted by close still complete here and must not report the connection closed a
        // second time.
        if (closed_)
            return;
        if (ec) {
            std::string why;
            if (ec == asio::error::eof)
                why = in_len_ ? format_text("closed by the peer in the middle of a message (%zu bytes pending)", in_len_) : "closed by the peer";
            else
                why = "read error: " + ec.message();
            core_.connection_closed(*this, why);
            return;
        }
        in_len_ += bytes;
        acknowledge_now();
        size_t pos = 0;
        // A handler can drop this client and close the connection in the middle of the loop, and
        // then the rest of the buffer is not handled.
        while (!closed_ && in_len_ - pos >= wire_head_len) {
            const char* head20 = in_.get() + pos;
            int bad = strict_head_error(head20);
            WireHead head;
            if (bad >= 0 || !parse_wire_head(head20, head)) {
                protocol_error(format_text("malformed head at %d: \"%s\"", bad, printable(std::string_view(head20, wire_head_len)).c_str()));
                return;
            }
            // The strict head check lets a '-' through, so a negative length can parse and is
            // refused here.
            if (head.length < 0) {
                protocol_error(format_text("negative body length %d in message %d", head.length, head.number));
                return;
            }
            size_t total = wire_head_len + static_cast<size_t>(head.length);
            if (in_len_ - pos < total)
                break;
            char* body = in_.get() + pos + wire_head_len;
            // The body is unscrambled in place. The view given to handlers is valid only during
            // handle_message, because the buffer is compacted and overwritten afterwards.
            scramble_message_body(body, head.length);
            core_.handle_message(*this, head, std::string_view(body, static_cast<size_t>(head.length)));
            pos += total;
        }
        if (closed_)
            return;
        if (pos > 0) {
            // The unfinished tail moves to the front. For example, 150 bytes read with one
            // 120-byte message handled leaves 30 bytes at offset 0.
            std::memmove(in_.get(), in_.get() + pos, in_len_ - pos);
            in_len_ -= pos;
        }
        read_more();
    }

    // Clients keep Nagle's algorithm on: each small message waits for the
    // acknowledgement of the one before, so acknowledging at once (rather
    // than after the delayed-ACK timer, up to 40 ms) keeps the next one
    // from waiting. The kernel clears the flag again, hence after each read.
    void acknowledge_now()
    {
        // Errors are ignored, because a missed quick acknowledgement only delays the peer.
        int on = 1;
        ::setsockopt(socket_.native_handle(), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }

    void protocol_error(const std::string& what)
    {
        // Once identified, a protocol error on any channel drops the whole client with all its
        // connections. Before that, only this connection closes.
        if (client) {
            core_.drop_client(*client, std::string(channel_name(channel)) + " connection: " + what);
        } else {
            server_log("connection from %s: %s: closed", peer.c_str(), what.c_str());
            core_.connection_closed(*this, "");
        }
    }

    struct Queued {
        std::shared_ptr<const std::string> wire;
        int origin = 0;
    };

    void forget(const Queued& entry)
    {
        // A counter that reaches zero is removed by moving the last entry into its place, so the
        // order of origin_bytes_ does not matter.
        queued_bytes_ -= entry.wire->size();
        if (entry.origin == 0)
            return;
        for (size_t i = 0; i < origin_bytes_.size(); ++i) {
            if (origin_bytes_[i].origin != entry.origin)
                continue;
            if ((origin_bytes_[i].bytes -= entry.wire->size()) == 0) {
                origin_bytes_[i] = origin_bytes_.back();
                origin_bytes_.pop_back();
            }
            return;
        }
    }

    void count_origin(int origin, size_t bytes)
    {
        for (OriginBytes& entry : origin_bytes_) {
            if (entry.origin == origin) {
                entry.bytes += bytes;
                return;
            }
        }
        origin_bytes_.push_back({ origin, bytes });
    }

    // Takes written bytes off the front of the queue.
    void consume(size_t written)
    {
        // For example, with queued messages of 100 and 50 bytes and offset 0, a 120-byte write
        // pops the first and leaves an offset of 20 in the second. drained_bytes_ counts every
        // byte ever written, which is what the hold tests compare.
        drained_bytes_ += written;
        while (written > 0 && !out_.empty()) {
            size_t rest = out_.front().wire->size() - front_offset_;
            if (written < rest) {
                front_offset_ += written;
                break;
            }
            written -= rest;
            front_offset_ = 0;
            forget(out_.front());
            out_.pop_front();
        }
    }

    void wait_writable()
    {
        // While this flag is set, queue() schedules no flush and flush() returns at once, so only
        // this callback resumes writing.
        waiting_writable_ = true;
        socket_.async_wait(asio::socket_base::wait_write, [self = shared_from_this()](const asio::error_code& ec) {
            self->waiting_writable_ = false;
            if (self->closed_)
                return;
            if (ec) {
                self->core_.connection_closed(*self, "write error: " + ec.message());
                return;
            }
            self->flush();
        });
    }

    ServerCore& core_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer identify_timer_;
    // Not zeroed: only what was read is ever looked at, and a connection
    // that lives for a message or two would otherwise pay for all of it.
    std::unique_ptr<char[]> in_ { new char[read_buffer_bytes] };
    size_t in_len_ = 0;
    std::deque<Queued> out_;
    // front_offset_ is bytes of out_.front() already sent; it is always less than that message's
    // size and is 0 when the queue is empty.
    size_t front_offset_ = 0;  // of the first message, already written
    size_t queued_bytes_ = 0;
    // Bytes waiting per client that caused them: few at a time, so a list.
    struct OriginBytes {
        int origin;
        size_t bytes;
    };
    std::vector<OriginBytes> origin_bytes_;
    bool flush_due_ = false;
    bool waiting_writable_ = false;
    // drained_bytes_ is never reset, and only increases from drained_at_hold_ show that the reader
    // took data during a hold.
    uint64_t drained_bytes_ = 0;
    // A held_origin_ of 0 means no hold; otherwise it is the customer id whose messages enqueue
    // refuses for this reader.
    int held_origin_ = 0;
    size_t held_at_bytes_ = 0;
    uint64_t drained_at_hold_ = 0;
    asio::steady_timer hold_timer_ { socket_.get_executor() };
    bool closed_ = false;
    // Families that send much wait here, each for its own mark: a picture
    // and a file may stream to one reader at once.
    struct DrainWaiter {
        size_t mark = 0;
        std::function<void()> fn;
    };
    std::vector<DrainWaiter> drain_waiters_;

public:
    // This is reached through when_drained, which has already checked that the queue is above
    // low_mark.
    void wait_drained(size_t low_mark, std::function<void()> fn) { drain_waiters_.push_back({ low_mark, std::move(fn) }); }

private:
    // After a write: each waiter runs once the queue is down to its mark.
    void wake_drain_waiter()
    {
        // Due callbacks are collected before any runs, because a callback can call when_drained
        // again and add to drain_waiters_ while it would be walked.
        std::vector<std::function<void()>> due;
        for (auto it = drain_waiters_.begin(); it != drain_waiters_.end();) {
            if (queued_bytes_ <= it->mark) {
                due.push_back(std::move(it->fn));
                it = drain_waiters_.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& fn : due) {
            if (closed_)
                return;
            core_.run_server_event("a drained send queue", fn);
        }
    }
};

bool Client::has_channel(Channel channel) const
{
    // A slot can still hold a closed connection, which counts as no channel.
    const auto& connection = connections_[static_cast<size_t>(channel)];
    return connection && !connection->closed();
}

Client* Room::member(int customer_id) const
{
    for (Client* client : members_) {
        if (client->customer_id() == customer_id)
            return client;
    }
    return nullptr;
}

ServerCore::ServerCore(ServerConfig config, MessageTable table)
    : config_(std::move(config)), table_(std::move(table)), impl_(std::make_unique<Impl>())
{
}

ServerCore::~ServerCore()
{
    // Clients are destroyed only after every connection is closed, so no connection still points
    // at a live client.
    close_all();
    clients_.clear();
}

int ServerCore::start()
{
    try {
        asio::ip::tcp::resolver resolver(impl_->io);
        // The passive resolve lets an empty or wildcard host bind to all addresses. Only the first
        // endpoint found is used.
        auto found = resolver.resolve(config_.listen_host, std::to_string(config_.listen_port), asio::ip::resolver_base::passive);
        if (found.empty()) {
            server_log("cannot resolve %s", config_.listen_host.c_str());
            return -1;
        }
        asio::ip::tcp::endpoint endpoint = found.begin()->endpoint();
        impl_->acceptor.open(endpoint.protocol());
        impl_->acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        impl_->acceptor.bind(endpoint);
        impl_->acceptor.listen(asio::socket_base::max_listen_connections);
        // The port actually bound is read back, so a configured port of 0 gives the one the system
        // chose.
        bound_port_ = impl_->acceptor.local_endpoint().port();
        server_log("listening on %s:%u", endpoint.address().to_string().c_str(), static_cast<unsigned>(bound_port_));
    } catch (const std::exception& e) {
        server_log("cannot listen on %s:%u: %s", config_.listen_host.c_str(), static_cast<unsigned>(config_.listen_port), e.what());
        return -1;
    }
    accept_next();
    watch_idle_clients();
    return 0;
}

void ServerCore::watch_idle_clients()
{
    if (config_.idle_timeout_ms <= 0)
        return;
    // The check runs four times per timeout, bounded to 50..5000 ms. A 60000 ms timeout checks
    // every 5000 ms and a 100 ms one every 50 ms, so a silent client goes at most one period past
    // its limit.
    int period_ms = std::clamp(config_.idle_timeout_ms / 4, 50, 5000);
    impl_->idle_timer.expires_after(std::chrono::milliseconds(period_ms));
    impl_->idle_timer.async_wait([this](const asio::error_code& ec) {
        if (ec || impl_->stopped)
            return;
        auto limit = std::chrono::milliseconds(config_.idle_timeout_ms);
        auto now = std::chrono::steady_clock::now();
        // Clients are collected first so that the walk over clients_ is not interleaved with the
        // leaving events that each drop_client runs at once here.
        std::vector<Client*> silent;
        for (auto& [id, client] : clients_) {
            if (!client->dropping() && now - client->last_heard_ > limit)
                silent.push_back(client.get());
        }
        for (Client* client : silent)
            drop_client(*client, format_text("nothing heard for %d ms", config_.idle_timeout_ms));
        watch_idle_clients();
    });
}

void ServerCore::run(bool handle_signals)
{
    if (handle_signals) {
        impl_->signals.emplace(impl_->io, SIGINT, SIGTERM);
        impl_->signals->async_wait([this](const asio::error_code& ec, int signal_number) {
            if (ec)
                return;
            server_log("signal %d: stopping", signal_number);
            close_all();
            impl_->io.stop();
        });
    }
    for (;;) {
        try {
            // An exception thrown by a handler is logged and the loop resumes. Only a normal
            // return from run, after stop or when no work is left, ends it.
            impl_->io.run();
            break;
        } catch (const std::exception& e) {
            server_log("exception in the server loop: %s", e.what());
        } catch (...) {
            server_log("exception in the server loop");
        }
    }
    server_log("stopped");
}

size_t ServerCore::poll()
{
    try {
        return impl_->io.poll();
    } catch (const std::exception& e) {
        server_log("exception in the server loop: %s", e.what());
    } catch (...) {
        server_log("exception in the server loop");
    }
    // Returning 1 after an exception tells a polling caller that work ran, so loops such as
    // reset's keep polling.
    return 1;
}

void ServerCore::stop()
{
    // The stop is posted, so calling stop from inside a handler lets that handler finish before
    // the connections are closed.
    asio::post(impl_->io, [this] {
        server_log("stopping");
        close_all();
        impl_->io.stop();
    });
}

void ServerCore::reset(ServerConfig config)
{
    // Each round drops every client, closes the connections and polls so that aborted operations
    // and the posted erasures run. A round repeats only when events created new clients or
    // connections. After 100 rounds whatever is left stays in place.
    for (int round = 0; round < 100; ++round) {
        std::vector<Client*> clients;
        for (const auto& [id, client] : clients_)
            clients.push_back(client.get());
        for (Client* client : clients)
            drop_client(*client, "reset");
        for (const auto& connection : std::vector(impl_->connections.begin(), impl_->connections.end()))
            connection->close();
        impl_->connections.clear();
        // Aborted reads and writes end, and the dropped clients are erased.
        for (int step = 0; step < 10000 && poll() > 0; ++step) {
        }
        if (clients_.empty() && impl_->connections.empty())
            break;
    }
    for (Room* room : rooms())
        remove_room(*room);
    family_state_ = FamilyState {};
    last_customer_id_ = first_customer_id - 1;
    last_room_number_ = 0;
    // The acceptor stays bound, so the new config keeps the old listen host and port.
    config.listen_host = config_.listen_host;
    config.listen_port = config_.listen_port;
    config_ = std::move(config);
}

void ServerCore::close_all()
{
    // The stopped flag makes this run once. The accept, idle and signal callbacks test it, so none
    // of them rearms afterwards.
    if (impl_->stopped)
        return;
    impl_->stopped = true;
    asio::error_code ec;
    impl_->acceptor.close(ec);
    impl_->idle_timer.cancel();
    impl_->accept_retry_timer.cancel();
    if (impl_->signals)
        impl_->signals->cancel(ec);
    for (const auto& connection : impl_->connections)
        connection->close();
    impl_->connections.clear();
}

void ServerCore::accept_next()
{
    impl_->acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (impl_->stopped)
            return;
        // A failed accept does not end accepting: the next attempt waits 100 ms. A successful one
        // re-arms at once.
        if (ec) {
            // Out of descriptors, most likely: retrying at once would spin
            // and fill the log, so wait a little for connections to close.
            server_log("accept failed: %s", ec.message().c_str());
            impl_->accept_retry_timer.expires_after(std::chrono::milliseconds(100));
            impl_->accept_retry_timer.async_wait([this](const asio::error_code& wait_error) {
                if (!wait_error && !impl_->stopped)
                    accept_next();
            });
            return;
        }
        auto connection = std::make_shared<ServerConnection>(*this, std::move(socket));
        impl_->connections.insert(connection);
        server_log("connection from %s", connection->peer.c_str());
        connection->start(config_.identify_timeout_ms);
        accept_next();
    });
}

void ServerCore::connection_closed(ServerConnection& connection, const std::string& why)
{
    // The local shared_ptr keeps the connection alive after it leaves the set, since the set may
    // have held the last owner while the caller still uses it.
    auto keep = connection.shared_from_this();
    connection.close();
    impl_->connections.erase(keep);
    Client* client = connection.client;
    if (!client) {
        if (!why.empty())
            server_log("connection from %s %s", connection.peer.c_str(), why.c_str());
        return;
    }
    if (connection.channel == Channel::main) {
        drop_client(*client, "main connection " + why);
        return;
    }
    auto& slot = client->connections_[static_cast<size_t>(connection.channel)];
    // The slot is cleared only when it still holds this connection; a replaced connection is no
    // longer in its slot.
    if (slot.get() == &connection)
        slot.reset();
    connection.client = nullptr;
    server_log("client %d: %s connection %s", client->customer_id(), channel_name(connection.channel), why.c_str());
}

void ServerCore::handle_message(ServerConnection& connection, const WireHead& head, std::string_view body)
{
    Client* client = connection.client;
    // Whatever the handler sends, to anyone, this client caused.
    current_origin_ = client ? client->customer_id() : 0;
    // With the depth above zero, drop_client only marks the client and queues its id. The leaving
    // events run in finish_drops after the handler has returned.
    ++handler_depth_;
    try {
        if (!client)
            handle_unidentified(connection, head, body);
        else
            handle_from_client(*client, connection, head, body);
    } catch (const std::exception& e) {
        server_log("exception in handling message %d from %s: %s", head.number, connection.label().c_str(), e.what());
        if (client)
            drop_client(*client, "its message caused an error");
    } catch (...) {
        server_log("exception in handling message %d from %s", head.number, connection.label().c_str());
        if (client)
            drop_client(*client, "its message caused an error");
    }
    --handler_depth_;
    current_origin_ = 0;
    finish_drops();
}

int ServerCore::next_customer_id()
{
    // Ids are handed out round-robin after the last one, wrapping to 1000, with at most one try
    // per id in the range. Ids of dropped clients stay in clients_ until their posted erase, so
    // they are not reused before then.
    for (int tries = first_customer_id; tries <= last_customer_id; ++tries) {
        last_customer_id_ = last_customer_id_ >= last_customer_id ? first_customer_id : last_customer_id_ + 1;
        if (!clients_.count(last_customer_id_))
            return last_customer_id_;
    }
    return -1;
}

void ServerCore::handle_unidentified(ServerConnection& connection, const WireHead& head, std::string_view body)
{
    if (head.number == MSG_HELLO_MAIN) {
        int id = next_customer_id();
        if (id < 0) {
            server_log("connection from %s: no customer id left: closed", connection.peer.c_str());
            connection_closed(connection, "");
            return;
        }
        auto owned = std::make_unique<Client>();
        Client& client = *owned;
        client.customer_id_ = id;
        client.peer_address_ = connection.peer;
        // The main connection is stored in the client and the client in the connection, and the
        // lookup array is indexed by id so that find_client needs no map search.
        client.connections_[static_cast<size_t>(Channel::main)] = connection.shared_from_this();
        client_at_[static_cast<size_t>(id)] = owned.get();
        clients_[id] = std::move(owned);
        connection.client = &client;
        connection.channel = Channel::main;
        connection.identified();
        server_log("client %d: main connection from %s", id, connection.peer.c_str());
        greet(client);
        return;
    }
    if (auto channel = identification_channel(head.number)) {
        std::optional<int> id = parse_identification(body);
        Client* client = id ? find_client(*id) : nullptr;
        if (!client) {
            server_log("connection from %s: identification %d with unknown id \"%s\": closed", connection.peer.c_str(),
                head.number, printable(body).c_str());
            connection_closed(connection, "");
            return;
        }
        // Ids are seen by every member of a room: without this, anyone could
        // take over a member's voice, application or file connection. The
        // four connections of a client all come from its one machine.
        const auto& main = client->connections_[static_cast<size_t>(Channel::main)];
        // Comparing the source address rejects identification from any machine other than the one
        // holding the main connection.
        if (!main || main->source != connection.source) {
            server_log("connection from %s: identification %d for client %d refused: its main connection comes from %s: closed",
                connection.peer.c_str(), head.number, client->customer_id(),
                main ? main->source.to_string().c_str() : "nowhere");
            connection_closed(connection, "");
            return;
        }
        auto& slot = client->connections_[static_cast<size_t>(*channel)];
        // The old connection's client pointer is cleared first, so connection_closed only closes
        // it and neither drops the client nor touches the slot.
        if (slot) {
            // A reconnect (the client's watchdog) replaces the old connection.
            server_log("client %d: %s connection replaced", client->customer_id(), channel_name(*channel));
            slot->client = nullptr;
            auto old = slot;
            slot.reset();
            connection_closed(*old, "");
        }
        slot = connection.shared_from_this();
        connection.client = client;
        connection.channel = *channel;
        connection.identified();
        server_log("client %d: %s connection from %s", client->customer_id(), channel_name(*channel), connection.peer.c_str());
        // Each channel-bound event runs on its own, so one that throws does not stop the others or
        // the identification.
        for (const ChannelEvent& event : table_.channel_bound_events()) {
            try {
                event(*this, *client, *channel);
            } catch (...) {
                server_log("exception in a channel-bound event of client %d", client->customer_id());
            }
        }
        return;
    }
    // A keep-alive is accepted before identification but does not cancel the identify timer.
    if (head.number == MSG_KEEP_ALIVE)
        return;
    server_log("connection from %s: message %d before identification: closed", connection.peer.c_str(), head.number);
    connection_closed(connection, "");
}

void ServerCore::greet(Client& client)
{
    send_data(client, MSG_HELLO_MAIN, std::to_string(client.customer_id()));
    send_data(client, MSG_SERVER_HELLO, config_.greeting);
    for (int query : { MSG_QUERY_621, MSG_QUERY_627, MSG_QUERY_635, MSG_QUERY_645 })
        send_cmd(client, query);
    // The ready events stop as soon as one of them has dropped the client.
    for (const ClientEvent& event : table_.client_ready_events()) {
        if (client.dropping())
            return;
        event(*this, client);
    }
}

void ServerCore::handle_from_client(Client& client, ServerConnection& connection, const WireHead& head, std::string_view body)
{
    // Every message, keep-alives included, resets the idle clock that watch_idle_clients checks.
    client.last_heard_ = std::chrono::steady_clock::now();
    switch (head.number) {
    case MSG_KEEP_ALIVE:
        return;
    case MSG_HELLO_MAIN:
        if (connection.channel == Channel::main)
            send_data(client, MSG_HELLO_MAIN, std::to_string(client.customer_id()));
        return;
    case MSG_HELLO_APP:
    case MSG_HELLO_VOICE:
    case MSG_HELLO_FILE:
        server_log("client %d: repeated identification %d on its %s connection: ignored", client.customer_id(), head.number,
            channel_name(connection.channel));
        return;
    case MSG_CLIENT_IDENTITY:
        if (connection.channel == Channel::main) {
            // The identity is cut to 28 characters and made printable before it is stored and
            // logged. It is accepted only from the main connection.
            client.identity_ = printable(cut_copy(body, identity_limit));
            server_log("client %d: identity %s", client.customer_id(), client.identity_.c_str());
        }
        return;
    case MSG_ANSWER_622:
    case MSG_ANSWER_628:
    case MSG_ANSWER_636:
    case MSG_ANSWER_646:
        server_log("client %d: answer %d", client.customer_id(), head.number);
        return;
    default:
        break;
    }
    const MessageTable::Entry* entry = table_.find(head.number);
    if (!entry) {
        // One line per kind and client, for a few kinds: a client must not flood the log.
        if (client.unhandled_logged_.size() < unhandled_kinds_logged && client.unhandled_logged_.insert(head.number).second) {
            server_log("client %d: message %d on its %s connection has no handler: dropped", client.customer_id(), head.number,
                channel_name(connection.channel));
            if (client.unhandled_logged_.size() == unhandled_kinds_logged)
                server_log("client %d: further messages without a handler are not logged", client.customer_id());
        }
        return;
    }
    IncomingMessage message { head, body, connection.channel };
    // An entry either has a handler or is relayed by its rule. Its followers then run in order,
    // unless the first step dropped the sender.
    if (entry->handler)
        entry->handler(*this, client, message);
    else
        relay(client, message, *entry->relay);
    for (const MessageHandler& follower : entry->followers) {
        if (client.dropping())
            break;
        follower(*this, client, message);
    }
}

Client* ServerCore::find_client(int customer_id)
{
    // Out-of-range or negative ids give nullptr, and so does a client that is being dropped, even
    // though it is still listed.
    if (customer_id < 0 || static_cast<size_t>(customer_id) >= client_at_.size())
        return nullptr;
    Client* client = client_at_[static_cast<size_t>(customer_id)];
    return client && !client->dropping() ? client : nullptr;
}

size_t ServerCore::client_count() const
{
    return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c.second->dropping(); }));
}

Room* ServerCore::find_room(int number)
{
    auto it = rooms_.find(number);
    return it == rooms_.end() ? nullptr : it->second.get();
}

Room* ServerCore::find_room_by_name(std::string_view name)
{
    for (auto& [number, room] : rooms_) {
        if (room->name() == name)
            return room.get();
    }
    return nullptr;
}

Room* ServerCore::create_room(std::string_view name)
{
    int number = last_room_number_;
    do {
        // The search walks on from the last number given out and wraps from the maximum to 1. With
        // last 5, 6 taken and 7 free, room 7 is created. If it comes back to the last number
        // without a free one, creation fails.
        number = number >= last_room_number ? 1 : number + 1;
    } while (rooms_.count(number) && number != last_room_number_);
    if (rooms_.count(number)) {
        server_log("no room number left for %s", printable(name).c_str());
        return nullptr;
    }
    last_room_number_ = number;
    auto room = std::make_unique<Room>();
    room->number_ = number;
    room->name_ = std::string(name);
    Room& created = *room;
    rooms_[number] = std::move(room);
    server_log("room %d created: %s", number, printable(created.name()).c_str());
    return &created;
}

void ServerCore::remove_room(Room& room)
{
    // Each member leaves through leave_room, so its leaving events run while the room still
    // exists. The room object is destroyed at the erase, and the caller's reference dangles
    // afterwards.
    while (!room.members_.empty())
        leave_room(*room.members_.front());
    for (const RoomEvent& event : table_.room_removing_events()) {
        try {
            event(*this, room);
        } catch (...) {
            server_log("exception in a room-removing event of room %d", room.number());
        }
    }
    server_log("room %d removed", room.number());
    rooms_.erase(room.number());
}

std::vector<Room*> ServerCore::rooms()
{
    std::vector<Room*> out;
    out.reserve(rooms_.size());
    for (auto& [number, room] : rooms_)
        out.push_back(room.get());
    return out;
}

void ServerCore::join_room(Client& client, Room& room)
{
    // Joining the room the client is already in does nothing; otherwise the client first leaves
    // its old room, which runs that room's leaving events.
    if (client.room_ == &room)
        return;
    leave_room(client);
    room.members_.push_back(&client);
    client.room_ = &room;
    server_log("client %d joined room %d", client.customer_id(), room.number());
    for (const ClientEvent& event : table_.room_joined_events()) {
        try {
            event(*this, client);
        } catch (...) {
            server_log("exception in a room-joined event of client %d", client.customer_id());
        }
    }
}

void ServerCore::leave_room(Client& client)
{
    Room* room = client.room_;
    if (!room)
        return;
    // The leaving events run while the client is still a member and still points at the room, so
    // they can read the room's state.
    for (const ClientEvent& event : table_.room_leaving_events()) {
        try {
            event(*this, client);
        } catch (...) {
            server_log("exception in a room-leaving event of client %d", client.customer_id());
        }
    }
    std::erase(room->members_, &client);
    client.room_ = nullptr;
    server_log("client %d left room %d", client.customer_id(), room->number());
}

void ServerCore::flush_soon(ServerConnection& connection)
{
    impl_->to_flush.push_back(connection.shared_from_this());
    // Only the first connection added since the last flush posts flush_queues, so a whole turn's
    // sends go out in one pass.
    if (impl_->to_flush.size() == 1)
        asio::post(impl_->io, [this] { flush_queues(); });
}

void ServerCore::flush_queues()
{
    // Swapping hands connections queued during the pass to a fresh to_flush, whose first entry
    // posts another pass. Both vectors keep their capacity.
    impl_->flushing.swap(impl_->to_flush);
    for (const auto& connection : impl_->flushing)
        connection->flush();
    impl_->flushing.clear();
}

int ServerCore::enqueue(Client& to, Channel channel, std::shared_ptr<const std::string> wire)
{
    // The result is 0 when the message is queued and -1 when it is refused; a refused message is
    // simply lost.
    if (to.dropping() || !wire)
        return -1;
    auto& connection = to.connections_[static_cast<size_t>(channel)];
    if (!connection || connection->closed())
        return -1;
    int origin = current_origin_;
    // While a hold is on, messages caused by the held member are refused for this reader without
    // any further check.
    if (origin != 0 && origin == connection->held_origin())
        return -1;
    size_t limit = config_.send_queue_limit_bytes;
    if (connection->queued_bytes() + wire->size() > limit) {
        // Mostly one member's messages: either this reader does not read, or
        // that member sends faster than anyone could read. Hold them back
        // and let the reader show which (see hold_ended).
        auto [top, top_bytes] = connection->top_origin();
        // The hold is taken only when one other member caused more than half of the queue.
        // Example: with a limit of 1,000,000 and 990,000 queued, 600,000 of them from 1234, a
        // 20,000-byte message holds 1234 back and evicts its share, leaving 390,000. A message
        // from 1234 is then refused; any other message fits.
        if (connection->held_origin() == 0 && top != 0 && top != to.customer_id() && top_bytes * 2 > connection->queued_bytes()) {
            server_log("client %d: its %s send queue is full (%zu bytes, %zu of them from client %d): that client's messages to it are held back",
                to.customer_id(), channel_name(channel), connection->queued_bytes(), top_bytes, top);
            connection->hold_back(top, config_.hold_back_ms);
            if (origin == top)
                return -1;
        }
        if (connection->queued_bytes() + wire->size() > limit) {
            // If the queue is still full after any hold, the reader itself is taken as not
            // reading.
            drop_client(to, format_text("its %s send queue is full (%zu bytes): it does not read", channel_name(channel),
                connection->queued_bytes()));
            return -1;
        }
    }
    connection->queue(std::move(wire), origin);
    return 0;
}

size_t ServerCore::queued_bytes(const Client& client, Channel channel) const
{
    const auto& connection = client.connections_[static_cast<size_t>(channel)];
    // A missing or closed channel reports 0 bytes queued.
    return connection && !connection->closed() ? connection->queued_bytes() : 0;
}

void ServerCore::when_drained(Client& client, Channel channel, size_t low_mark, std::function<void()> fn)
{
    auto& connection = client.connections_[static_cast<size_t>(channel)];
    // When the channel is gone or the client is dropping, fn never runs.
    if (!connection || connection->closed() || client.dropping())
        return;
    if (connection->queued_bytes() > low_mark) {
        connection->wait_drained(low_mark, std::move(fn));
        return;
    }
    // Even when the queue is already low, fn runs from the loop later rather than inside the
    // caller. The weak_ptr skips it if the connection has closed meanwhile.
    asio::post(impl_->io, [this, weak = std::weak_ptr<ServerConnection>(connection), fn = std::move(fn)] {
        auto alive = weak.lock();
        if (alive && !alive->closed())
            run_server_event("a drained send queue", fn);
    });
}

// Work of the server's own (not caused by a client's message) runs like a
// handler: a client it drops leaves only afterwards.
void ServerCore::run_server_event(const char* what, const std::function<void()>& fn)
{
    ++handler_depth_;
    // Origin 0 means sends made here are charged to no client, so a hold never refuses them. The
    // previous origin is restored because this can run while a handler is active.
    int origin = current_origin_;
    current_origin_ = 0;
    try {
        fn();
    } catch (...) {
        server_log("exception in %s", what);
    }
    current_origin_ = origin;
    --handler_depth_;
    finish_drops();
}

void ServerCore::hold_ended(ServerConnection& connection, bool reader_reads)
{
    int flooder = connection.held_origin();
    size_t held_at_bytes = connection.held_at_bytes();
    connection.end_hold();
    Client* reader = connection.client;
    if (!reader || flooder == 0)
        return;
    // No write since the hold started means the reader does not read, so the reader is dropped and
    // the queue size at the hold is reported.
    if (!reader_reads) {
        drop_client(*reader, format_text("its %s send queue is full (%zu bytes): it does not read", channel_name(connection.channel),
            held_at_bytes));
        return;
    }
    // The flooder may already be gone. Its messages are still evicted from every connection, not
    // only from this reader's.
    if (Client* sender = find_client(flooder))
        drop_client(*sender, format_text("it sends faster than client %d reads", reader->customer_id()));
    // What it sent is waiting nowhere any more.
    for (const auto& other : impl_->connections)
        other->evict(flooder);
}

ServerCore::PreparedMessage ServerCore::prepare(const WireHead& head, std::string_view body)
{
    WireHead out = head;
    out.length = static_cast<int>(body.size());
    // A body longer than the head's length field can carry gives nullptr, which enqueue turns into
    // -1.
    if (body.size() > static_cast<size_t>(wire_field_max))
        return nullptr;
    return make_wire(out, body);
}

int ServerCore::send_prepared(Client& to, Channel channel, const PreparedMessage& message)
{
    return enqueue(to, channel, message);
}

int ServerCore::send(Client& to, Channel channel, const WireHead& head, std::string_view body)
{
    return enqueue(to, channel, prepare(head, body));
}

int ServerCore::send_cmd(Client& to, int number, int field2)
{
    return send(to, Channel::main, WireHead { 0, field2, number, 0 });
}

int ServerCore::send_data(Client& to, int number, std::string_view body, int field2, Channel channel)
{
    return send(to, channel, WireHead { 0, field2, number, 0 }, body);
}

int ServerCore::relay(Client& sender, const IncomingMessage& message, const RelayRule& rule)
{
    Room* room = sender.room();
    // Messages from a sender in no room are dropped; each message number is logged only once per
    // sender.
    if (!room) {
        if (sender.roomless_logged_.insert(message.head.number).second)
            server_log("client %d: message %d dropped: the sender is in no room", sender.customer_id(), message.head.number);
        return 0;
    }
    // A copy: a full queue may drop a member while we go through the list.
    std::vector<Client*> targets;
    // An address of wire_to_all, or the all-members rule, goes to every member except the sender,
    // while whole_room also includes the sender. Any other address must be a member of the
    // sender's room.
    if (rule.to == RelayTo::field2 && message.head.address != wire_to_all) {
        Client* target = room->member(message.head.address);
        if (!target) {
            if (sender.misaddressed_logged_.insert(message.head.number).second)
                server_log("client %d: message %d to %d dropped: no such member in room %d (logged once per kind)",
                    sender.customer_id(), message.head.number, message.head.address, room->number());
            return 0;
        }
        targets.push_back(target);
    } else {
        targets.reserve(room->members().size());
        for (Client* member : room->members()) {
            if (member != &sender || rule.to == RelayTo::whole_room)
                targets.push_back(member);
        }
    }
    // The size check comes after the targets are resolved, so a misaddressed message is logged as
    // misaddressed even when it is also too long.
    if (message.body.size() > client_body_limit) {
        if (sender.oversize_logged_.insert(message.head.number).second)
            server_log("client %d: message %d of %zu bytes dropped: longer than a client can take", sender.customer_id(),
                message.head.number, message.body.size());
        return 0;
    }
    WireHead out = message.head;
    // With sender_id, receivers read in field 2 who sent the message, whatever address the sender
    // put there.
    if (rule.field2 == Field2Out::sender_id)
        out.address = sender.customer_id();
    // A single scrambled buffer is shared by all targets, and the result counts those whose queues
    // accepted it.
    std::shared_ptr<const std::string> wire = make_wire(out, message.body);
    int relayed = 0;
    for (Client* target : targets) {
        if (enqueue(*target, message.channel, wire) == 0)
            ++relayed;
    }
    return relayed;
}

void ServerCore::drop_client(Client& client, const std::string& reason)
{
    // Dropping a client twice does nothing. The connections close at once, but the client object
    // stays in clients_, marked as dropping, until finish_drops and its posted erase.
    if (client.dropping_)
        return;
    client.dropping_ = true;
    int id = client.customer_id();
    server_log("client %d dropped: %s", id, reason.c_str());
    // From here on nothing is sent to it or read from it.
    for (auto& connection : client.connections_) {
        if (!connection)
            continue;
        connection->client = nullptr;
        connection->close();
        impl_->connections.erase(connection);
        connection.reset();
    }
    drops_pending_.push_back(id);
    finish_drops();
}

// The leaving events of dropped clients, once no handler is running: a
// handler may hold the client, its room or the room's state. The events
// run at a depth of their own, so a client their sends drop waits its turn
// in the same loop.
void ServerCore::finish_drops()
{
    // Inside a handler this returns at once, and the outermost handler's finish_drops does the
    // work.
    if (handler_depth_ > 0)
        return;
    ++handler_depth_;
    while (!drops_pending_.empty()) {
        int id = drops_pending_.front();
        // Ids are handled in the order of their drops. A drop caused by a leaving event is
        // appended and handled by this same loop, because the raised depth keeps drop_client from
        // entering it again.
        drops_pending_.erase(drops_pending_.begin());
        auto found = clients_.find(id);
        if (found == clients_.end())
            continue;
        Client& client = *found->second;
        for (const ClientEvent& event : table_.client_leaving_events()) {
            try {
                event(*this, client);
            } catch (...) {
                server_log("exception in a leaving event of client %d", id);
            }
        }
        leave_room(client);
        // Whatever posted work still names the client finds it until then.
        asio::post(impl_->io, [this, id] {
            auto it = clients_.find(id);
            // Only an entry still marked as dropping is erased. Clearing client_at_ and clients_
            // here frees the id for next_customer_id.
            if (it != clients_.end() && it->second->dropping()) {
                client_at_[static_cast<size_t>(id)] = nullptr;
                clients_.erase(it);
            }
        });
    }
    --handler_depth_;
}

/*
 * Exercises Cwf_socket against a loopback listener in the same process: connecting, sending with
 * the body scrambling and retry rules, exact and single reads, closing from another thread, and
 * connect failures. Each test gets a fixture that owns a temporary home, a log capture, scripted
 * message boxes and the listener. connect_to_listener joins sock_ to the listener and keeps the
 * accepted far end in peer_, which helpers such as read_bytes and write_bytes then drive. Tests
 * that check time install a ManualClock, so retry sleeps advance its tick rather than wall time.
 * The fixture routes message boxes into boxes_ and clears both the presenter and the clock
 * afterwards, so nothing carries into the next test.
 */
#include "core/wf_socket.h"

#include "core/global_state.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "platform/sys/clock.h"
#include "tests/core/loopback.h"
#include "tests/support/temp_home.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class WfSocketTest : public ::testing::Test {
protected:
    // Every message box a test triggers lands in boxes_.texts(), which tests compare with exact
    // lists of expected texts.
    WfSocketTest() { set_message_box_presenter(&boxes_); }
    ~WfSocketTest() override
    {
        // The socket is closed while boxes_ is still the presenter, because the presenter is
        // cleared just below.
        sock_.close_socket();
        // Tests that reset or hand over the far end set peer_ to -1, so only a descriptor still
        // held is closed here.
        if (peer_ >= 0)
            ::close(peer_);
        set_message_box_presenter(nullptr);
        // Tests install a ManualClock that lives on their stack; clearing it here keeps the next
        // test from using a clock that no longer exists.
        platform::set_clock(nullptr);
    }
    // Connects sock_ directly to the listener and takes the far end.
    void connect_to_listener()
    {
        sock_.name.set("main_sock");
        sock_.host.set("127.0.0.1");
        // The listener is bound by the fixture, so its port is known before the connect.
        sock_.port = listener_.port();
        // In a void helper, a failed ASSERT returns only from the helper, so the calling test goes
        // on with the next line.
        ASSERT_EQ(sock_.connect_server(), 0);
        peer_ = listener_.accept_one();
        ASSERT_GE(peer_, 0);
    }
    // rfind(prefix, 0) == 0 is a starts-with test; each true result adds 1 to the count.
    int log_count_starting(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& line : log_.lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }

    TempHome home_;
    LogCapture log_;
    ScriptedMessageBoxes boxes_;
    LoopbackListener listener_;
    Cwf_socket sock_;
    // -1 means no far end is held; the destructor closes only values of 0 or more.
    int peer_ = -1;
};

TEST_F(WfSocketTest, ConstructedUnconnectedWithDefaults)
{
    Cwf_socket s;
    EXPECT_EQ(s.name.get(), "noname");
    EXPECT_EQ(s.show_errors, 1);
    EXPECT_EQ(s.retry, 1);
    EXPECT_EQ(s.retry_count, 0);
    EXPECT_EQ(s.failure_count, 0);
    EXPECT_EQ(s.connected, 0);
    EXPECT_EQ(s.last_send_tick, 0u);
    EXPECT_EQ(s.m_sock, 0);
    EXPECT_TRUE(s.local_address.empty());
    EXPECT_EQ(s.use_proxy, 0);
    // start_winsock returns 0 on this platform.
    EXPECT_EQ(Cwf_socket::start_winsock(), 0);
    char byte = 0;
    EXPECT_EQ(s.my_send_fixed_len(&byte, 1), -1);
    EXPECT_EQ(s.my_send_fixed_len_raw(&byte, 1), -1);
    EXPECT_EQ(s.my_recv_fixed_len(&byte, 1), -1);
    // Closing a socket that was never connected still returns 0.
    EXPECT_EQ(s.close_socket(), 0);
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(WfSocketTest, DirectConnectSetsBuffersAndLocalAddress)
{
    connect_to_listener();
    EXPECT_EQ(sock_.connected, 1);
    EXPECT_NE(sock_.m_sock, 0);
    EXPECT_EQ(sock_.local_address.get(), "127.0.0.1");
    // The kernel may report more than was asked for, so each buffer is checked as at least
    // socket_buffer_bytes rather than equal to it.
    for (int option : { SO_RCVBUF, SO_SNDBUF }) {
        int bytes = 0;
        socklen_t len = sizeof bytes;
        ASSERT_EQ(::getsockopt(sock_.m_sock, SOL_SOCKET, option, &bytes, &len), 0);
        EXPECT_GE(bytes, socket_buffer_bytes);
    }
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(WfSocketTest, SendScramblesTheBodyOnceAndLeavesTheHead)
{
    connect_to_listener();
    // The manual clock starts at 5000, so the send tick can be checked exactly.
    platform::ManualClock clock(5000);
    platform::set_clock(&clock);
    std::string body = "hello over the wire, longer than the key";
    // The head fields are spare, address, number and length. Length is the body size, and the body
    // is longer than the 23-byte key so the key wraps within it.
    std::string message = format_wire_head({ 0, 999, 41, static_cast<int>(body.size()) }) + body;
    std::string sent_copy = message;
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
    EXPECT_EQ(sock_.last_send_tick, 5000u);

    std::string got = read_bytes(peer_, sent_copy.size());
    ASSERT_EQ(got.size(), sent_copy.size());
    // Only the body is scrambled: the first 20 bytes, the head, arrive as they were given.
    EXPECT_EQ(got.substr(0, 20), sent_copy.substr(0, 20));
    EXPECT_EQ(got, message) << "the caller's buffer holds what went out";
    std::string received_body = got.substr(20);
    // The scramble is an XOR, so applying it again to what arrived restores the plain body.
    scramble_message_body(received_body.data(), static_cast<int>(received_body.size()));
    EXPECT_EQ(received_body, body);

    // A head-only message and the raw send go out unchanged.
    std::string head_only = format_wire_head({ 0, 0, 1000, 0 });
    // A length of 20 is a head with no body, so nothing is scrambled.
    EXPECT_EQ(sock_.my_send_fixed_len(head_only.data(), 20), 20);
    std::string raw = "CONNECT a:1 HTTP/1.0\r\n\r\n";
    EXPECT_EQ(sock_.my_send_fixed_len_raw(raw.data(), static_cast<int>(raw.size())), static_cast<int>(raw.size()));
    // Both messages reach the peer in order, the raw request byte for byte.
    EXPECT_EQ(read_bytes(peer_, 20 + raw.size()), format_wire_head({ 0, 0, 1000, 0 }) + raw);
}

TEST_F(WfSocketTest, AConnectionAwaitingItsIdentificationCarriesNothingElseFirst)
{
    // Set before connecting: until send_identification succeeds, ordinary sends are refused.
    sock_.await_identification();
    connect_to_listener();
    std::string early = format_wire_head({ 0, 0, 760, 0 });
    // The early send gives -1, and the socket keeps waiting for its identification.
    EXPECT_EQ(sock_.my_send_fixed_len(early.data(), 20), -1);
    EXPECT_TRUE(sock_.awaiting_identification());
    std::string hello = format_wire_head({ 0, 0, 82, 6 }) + "  1000";
    const std::string hello_copy = hello;
    // send_identification returns the length it sent and ends the waiting state, after which the
    // same early message goes out.
    EXPECT_EQ(sock_.send_identification(hello.data(), static_cast<int>(hello.size())), static_cast<int>(hello.size()));
    EXPECT_FALSE(sock_.awaiting_identification());
    EXPECT_EQ(sock_.my_send_fixed_len(early.data(), 20), 20);
    // The identification is the first thing on the wire.
    std::string got = read_bytes(peer_, hello_copy.size() + 20);
    ASSERT_EQ(got.size(), hello_copy.size() + 20);
    EXPECT_EQ(got.substr(0, 20), hello_copy.substr(0, 20));
    // The refused early message never reached the wire: the only 760 head after the identification
    // is the one sent after it.
    EXPECT_EQ(got.substr(hello_copy.size()), format_wire_head({ 0, 0, 760, 0 }));
}

TEST_F(WfSocketTest, LengthsOfZeroOrLessAreProgrammingFaults)
{
    connect_to_listener();
    char byte = 0;
    // Zero or negative lengths give -1 without touching the connection. Only three of these raise
    // a box: the exact read of -1 stays silent, and an exact read of 0 returns 0.
    EXPECT_EQ(sock_.my_send_fixed_len(&byte, 0), -1);
    EXPECT_EQ(sock_.my_send_fixed_len_raw(&byte, -3), -1);
    EXPECT_EQ(sock_.my_recv(&byte, 0), -1);
    EXPECT_EQ(sock_.my_recv_fixed_len(&byte, -1), -1);
    EXPECT_EQ(sock_.my_recv_fixed_len(&byte, 0), 0);
    EXPECT_EQ(boxes_.texts(),
              (std::vector<std::string> { "send len<=0 at Cwf_socket::my_send!",
                                          "send len<=0 at Cwf_socket::my_send_fixed_len_raw!",
                                          "recv max_len<=0 at Cwf_socket::my_recv!" }));
    EXPECT_EQ(sock_.connected, 1) << "a programming fault leaves the connection alone";
}

TEST_F(WfSocketTest, ExactReadAssemblesPiecesAndFailsWhenThePeerCloses)
{
    connect_to_listener();
    // The writer sends in pieces with pauses, so the exact read has to join several partial
    // receives.
    std::thread writer([&] {
        for (const char* piece : { "abc", "defg", "hij" }) {
            write_bytes(peer_, piece);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        write_bytes(peer_, "kl");
        ::shutdown(peer_, SHUT_WR);
    });
    char buffer[16] = {};
    // 10 bytes are 3 + 4 + 3, one piece after another.
    EXPECT_EQ(sock_.my_recv_fixed_len(buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    // Five bytes are asked for, but only "kl" remains before the writer shuts its side, so the
    // exact read fails.
    EXPECT_EQ(sock_.my_recv_fixed_len(buffer, 5), -1) << "two bytes, then the peer closed";
    writer.join();
    // After end of stream, a single read returns 0 rather than -1.
    EXPECT_EQ(sock_.my_recv(buffer, 16), 0);
    EXPECT_TRUE(boxes_.texts().empty());
}

TEST_F(WfSocketTest, OneReadReturnsWhatArrived)
{
    connect_to_listener();
    write_bytes(peer_, "12345");
    char buffer[64] = {};
    // The pause lets all five bytes arrive, so the second read gets the two that are left.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One read returns at most the length asked for, even when more is waiting.
    EXPECT_EQ(sock_.my_recv(buffer, 3), 3);
    EXPECT_EQ(sock_.my_recv(buffer, 64), 2);
    EXPECT_EQ(std::string(buffer, 2), "45");
}

TEST_F(WfSocketTest, FailedReadShowsItsMessageOnlyInMyRecv)
{
    connect_to_listener();
    // Resetting the far end makes the next read fail with an error instead of reading end of
    // stream.
    close_with_reset(peer_);
    peer_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char buffer[8];
    // my_recv_some fails without a box; only my_recv raises one, as the second half of this test
    // shows.
    EXPECT_EQ(sock_.my_recv_some(buffer, 8), -1);
    EXPECT_TRUE(boxes_.texts().empty());
    // The same object connects again to the same listener.
    ASSERT_EQ(sock_.connect_server(), 0);
    peer_ = listener_.accept_one();
    close_with_reset(peer_);
    peer_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sock_.my_recv(buffer, 8), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "Receiving data from server failed, may need reconnect." });
}

TEST_F(WfSocketTest, FullSendBufferWaitsLogsTheTimeOutAndThenCompletes)
{
    connect_to_listener();
    // 200 messages of 8020 bytes, about 1.6 MB, are more than the socket buffers hold while the
    // far end does not read, so the sends block.
    constexpr int messages = 200;
    constexpr int body_len = 8000;
    std::atomic<int> sent { 0 };
    std::thread sender([&] {
        for (int i = 0; i < messages; ++i) {
            std::string message = format_wire_head({ 0, i, 41, body_len }) + std::string(body_len, static_cast<char>(i));
            if (sock_.my_send_fixed_len(message.data(), static_cast<int>(message.size())) == static_cast<int>(message.size()))
                ++sent;
        }
    });
    // Polls up to 1000 × 10 ms, about ten seconds, for the timeout line.
    for (int i = 0; i < 1000 && !log_.contains("wait time out in Cwf_socket::my_send_fixed_len!!!!!!\n"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(log_.contains("wait time out in Cwf_socket::my_send_fixed_len!!!!!!\n"));
    // No read has happened yet, so the sends have not all finished.
    EXPECT_LT(sent.load(), messages) << "the far end has not read yet";

    FdByteSource fd_source(peer_);
    // Reading through a buffered source over the far end's descriptor drains the connection while
    // the sender is still blocked.
    BufferedByteSource source(fd_source);
    std::vector<char> buffer(wire_recv_buffer_len);
    const HeadReaderLines lines { "test", "test format error at:%d.\n", "content is:%s.\n" };
    for (int i = 0; i < messages; ++i) {
        WireHead head;
        // Each message's address carries its loop index, so order and completeness are checked
        // together.
        ASSERT_EQ(read_wire_message(source, buffer.data(), buffer.size(), lines, head), HeadReadResult::message);
        ASSERT_EQ(head.address, i);
        // The buffer holds the head and then the body. The body is compared with the plain fill,
        // so what read_wire_message leaves there is already unscrambled.
        ASSERT_EQ(std::string(buffer.data() + 20, body_len), std::string(body_len, static_cast<char>(i)));
    }
    sender.join();
    // The timeout is only logged: every send completes once the far end drains, and the connection
    // stays up.
    EXPECT_EQ(sent.load(), messages);
    EXPECT_EQ(sock_.connected, 1);
}

TEST_F(WfSocketTest, CloseFromAnotherThreadEndsASendBlockedOnAFullBuffer)
{
    connect_to_listener();
    std::atomic<int> last_result { 1 };
    std::atomic<int> sent { 0 };
    std::thread sender([&] {
        for (int i = 0; i < 1000; ++i) {
            // The far end never reads, so the buffers fill and one send eventually blocks.
            std::string message = format_wire_head({ 0, 0, 41, 8000 }) + std::string(8000, 'f');
            int result = sock_.my_send_fixed_len(message.data(), static_cast<int>(message.size()));
            last_result = result;
            if (result < 0)
                return;
            ++sent;
        }
    });
    int seen = -1;
    // The loop ends when the count has not moved for 300 ms, which means a send is blocked.
    while (sent.load() != seen) { // the far end never reads: wait until the sends stop moving
        seen = sent.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Fewer than 1000 sends shows that the sender really was stuck.
    ASSERT_LT(seen, 1000);
    auto start = std::chrono::steady_clock::now();
    sock_.close_socket();
    sender.join();
    // Closing from this thread has to end the blocked send within two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(last_result, -1);
    // The failed send records a status text that names the socket.
    EXPECT_EQ(g_status_text.get(), "trying to send data through null socket at main_sock");
}

TEST_F(WfSocketTest, CloseFromAnotherThreadWakesABlockedReader)
{
    connect_to_listener();
    int result = 1;
    std::thread reader([&] {
        char buffer[20];
        result = sock_.my_recv_fixed_len(buffer, 20);
    });
    // 100 ms gives the reader time to be inside its blocking receive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A nonzero retry_count shows that close_socket resets it to 0.
    sock_.retry_count = 4;
    EXPECT_EQ(sock_.close_socket(), 0);
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(sock_.m_sock, 0);
    EXPECT_EQ(sock_.connected, 0);
    EXPECT_EQ(sock_.retry_count, 0);
    // read_bytes waits up to 1000 and returns nothing, because the far end sees end of stream.
    EXPECT_EQ(read_bytes(peer_, 1, 1000), "") << "the far end sees the close";
}

TEST_F(WfSocketTest, SendErrorsAreRetriedFifteenTimesThenTheConnectionCloses)
{
    connect_to_listener();
    platform::ManualClock clock(1000);
    platform::set_clock(&clock);
    close_with_reset(peer_);
    peer_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::string message = format_wire_head({ 0, 0, 41, 3 }) + "abc";
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), static_cast<int>(message.size())), -1);
    // Each retry logs its count, starting at 1, together with the socket name.
    for (int i = 1; i <= send_retry_limit; ++i)
        EXPECT_TRUE(log_.contains("sleep in my_send_fixed_len, tried_times:" + std::to_string(i) + " (main_sock)\n")) << i;
    EXPECT_EQ(log_count_starting("sleep in my_send_fixed_len"), send_retry_limit);
    EXPECT_TRUE(log_.contains("tried too many times in send_fixed_len(main_sock), closing\n"));
    EXPECT_TRUE(log_.contains("Sending data to server failed in main_sock, may need reconnect.\n"));
    EXPECT_EQ(g_status_text.get(), "Sending data to server failed in main_sock, may need reconnect.");
    EXPECT_EQ(clock.tick_ms(), 1000u + send_retry_limit * send_retry_sleep_ms);
    EXPECT_EQ(sock_.m_sock, 0);
    EXPECT_EQ(sock_.connected, 0);
    EXPECT_EQ(sock_.retry_count, 0);
    // failure_count keeps the number of failed tries, while the close resets retry_count to 0.
    EXPECT_EQ(sock_.failure_count, send_retry_limit);
    EXPECT_TRUE(boxes_.texts().empty()) << "a lost connection is no message box";
}

TEST_F(WfSocketTest, WithoutRetryTheFirstSendErrorCloses)
{
    connect_to_listener();
    // With retry 0 the first error closes at once, with no sleep logged.
    sock_.retry = 0;
    close_with_reset(peer_);
    peer_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string message = format_wire_head({ 0, 0, 41, 0 });
    // Either 0 or -1 is accepted as the failed result here.
    EXPECT_LT(sock_.my_send_fixed_len(message.data(), 20), 1);
    EXPECT_EQ(log_count_starting("sleep in my_send_fixed_len"), 0);
    EXPECT_TRUE(log_.contains("Sending data to server failed in main_sock, may need reconnect.\n"));
    EXPECT_EQ(sock_.m_sock, 0);
}

TEST_F(WfSocketTest, RawSendNeverRetriesNeverScramblesAndLeavesTheTick)
{
    connect_to_listener();
    const std::string request = format_wire_head({ 0, 0, 41, 5 }) + "hello";
    // The tick is preset to 77 to show that a raw send leaves it alone.
    sock_.last_send_tick = 77;
    EXPECT_EQ(sock_.my_send_fixed_len_raw(request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    std::string got(request.size(), '\0');
    // MSG_WAITALL makes the receive wait until the whole request has arrived.
    ASSERT_EQ(::recv(peer_, got.data(), got.size(), MSG_WAITALL), static_cast<ssize_t>(got.size()));
    EXPECT_EQ(got, request) << "sent as given";
    EXPECT_EQ(sock_.last_send_tick, 77u);

    // retry is 1, yet the first error closes.
    close_with_reset(peer_);
    peer_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(sock_.my_send_fixed_len_raw(request.data(), static_cast<int>(request.size())), -1);
    EXPECT_EQ(log_count_starting("sleep in my_send_fixed_len"), 0);
    // A raw send changes neither counter, even when it fails.
    EXPECT_EQ(sock_.retry_count, 0);
    EXPECT_EQ(sock_.failure_count, 0);
    EXPECT_TRUE(log_.contains("Sending data to server failed in main_sock, may need reconnect.\n"));
    EXPECT_EQ(sock_.m_sock, 0);
    EXPECT_EQ(sock_.connected, 0);
}

TEST_F(WfSocketTest, SuccessResetsBothCounters)
{
    connect_to_listener();
    // Nonzero counters show that one successful send sets both back to 0.
    sock_.retry_count = 7;
    sock_.failure_count = 9;
    std::string message = format_wire_head({ 0, 0, 1000, 0 });
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), 20), 20);
    EXPECT_EQ(sock_.retry_count, 0);
    EXPECT_EQ(sock_.failure_count, 0);
}

TEST_F(WfSocketTest, SendLockTimeOutFailsTheSendAndKeepsTheConnection)
{
    connect_to_listener();
    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
    // The holder keeps send_lock until release is set, so both send paths time out waiting for the
    // lock.
    std::thread holder([&] {
        sock_.send_lock.lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sock_.send_lock.unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string message = format_wire_head({ 0, 0, 41, 5 }) + "plain";
    const std::string given = message;
    // Length 25 is the 20-byte head plus "plain".
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), 25), -1);
    EXPECT_EQ(message, given) << "a send that never began leaves the body unscrambled";
    std::string raw = "raw";
    EXPECT_EQ(sock_.my_send_fixed_len_raw(raw.data(), 3), -1);
    release = true;
    holder.join();
    // Each send that timed out on the lock logs one line.
    EXPECT_EQ(log_count_starting("wait failed in my_send."), 2);
    EXPECT_EQ(sock_.connected, 1);
    EXPECT_NE(sock_.m_sock, 0);
    // With a 100 ms wait nothing arrives, so neither send wrote anything.
    EXPECT_EQ(read_bytes(peer_, 1, 100), "") << "nothing went out";
    // Once the lock is free, the same unscrambled message sends normally.
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), 25), 25);
}

TEST_F(WfSocketTest, ConcurrentSendersNeverInterleave)
{
    connect_to_listener();
    constexpr int senders = 4;
    constexpr int messages_each = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t) {
        // Thread t sends with number 41 + t and fills its body with 'a' + t.
        threads.emplace_back([&, t] {
            for (int i = 0; i < messages_each; ++i) {
                std::string body(4000, static_cast<char>('a' + t));
                std::string message = format_wire_head({ 0, 0, 41 + t, 4000 }) + body;
                sock_.my_send_fixed_len(message.data(), static_cast<int>(message.size()));
            }
        });
    }
    FdByteSource source(peer_);
    std::vector<char> buffer(wire_recv_buffer_len);
    const HeadReaderLines lines { "test", "test format error at:%d.\n", "content is:%s.\n" };
    // All 4 × 200 messages are read from the far end.
    for (int n = 0; n < senders * messages_each; ++n) {
        WireHead head;
        ASSERT_EQ(read_wire_message(source, buffer.data(), buffer.size(), lines, head), HeadReadResult::message);
        // The number maps back to its sender's letter; a body mixed from two senders would fail
        // the comparison.
        char want = static_cast<char>('a' + head.number - 41);
        ASSERT_EQ(std::string(buffer.data() + 20, 4000), std::string(4000, want));
    }
    for (std::thread& t : threads)
        t.join();
}

TEST_F(WfSocketTest, DescriptorZeroIsNeverTakenForNoConnection)
{
    // Closing stdin frees descriptor 0, so the next new socket could receive it, while m_sock 0
    // means no connection.
    int saved_stdin = ::dup(0);
    ASSERT_GE(saved_stdin, 0);
    ::close(0);
    sock_.host.set("127.0.0.1");
    sock_.port = listener_.port();
    int result = sock_.connect_server();
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    // The result is checked only after stdin is restored, so a failed assert cannot leave it
    // closed.
    ASSERT_EQ(result, 0);
    // The connected socket's descriptor is above 0 even though 0 was free.
    EXPECT_GT(sock_.m_sock, 0);
    peer_ = listener_.accept_one();
    std::string message = format_wire_head({ 0, 0, 1000, 0 });
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), 20), 20);
    EXPECT_EQ(read_bytes(peer_, 20), message);
}

TEST_F(WfSocketTest, ConnectFailures)
{
    sock_.name.set("main_sock");
    // Nothing listens on this port, so the connect is refused.
    sock_.port = unused_loopback_port();
    sock_.host.set("127.0.0.1");
    EXPECT_EQ(sock_.connect_server(), -1) << "refused";
    // A refused connect gives -1 with no box.
    EXPECT_TRUE(boxes_.texts().empty()) << "the caller reports a refused connect";
    EXPECT_EQ(sock_.m_sock, 0);
    EXPECT_EQ(sock_.connected, 0);

    // An empty host fails to resolve and does raise a box.
    sock_.host.set("");
    EXPECT_EQ(sock_.connect_server(), -1);
    EXPECT_EQ(boxes_.texts(), std::vector<std::string> { "error resolving hostname.." });
    // show_errors 0 keeps the box back; the failure still returns -1.
    sock_.show_errors = 0;
    EXPECT_EQ(sock_.connect_server(), -1);
    EXPECT_EQ(boxes_.texts().size(), 1u) << "show errors 0 keeps the box back";
    EXPECT_EQ(sock_.m_sock, 0);

    // A name that needs a resolver: only where no packet can leave the machine.
    if (const char* netns = std::getenv("TAMBLO_NETNS"); netns && std::string(netns) == "1") {
        // In that case a name that cannot resolve adds a second box.
        sock_.show_errors = 1;
        sock_.host.set("no-such-host.invalid");
        EXPECT_EQ(sock_.connect_server(), -1);
        EXPECT_EQ(boxes_.texts().size(), 2u);
    }
}

TEST_F(WfSocketTest, ConnectReplacesThePreviousConnection)
{
    connect_to_listener();
    // A second connect on a connected socket closes the first connection.
    ASSERT_EQ(sock_.connect_server(), 0);
    int second = listener_.accept_one();
    ASSERT_GE(second, 0);
    EXPECT_EQ(read_bytes(peer_, 1, 1000), "") << "the first connection was closed";
    std::string message = format_wire_head({ 0, 0, 1000, 0 });
    EXPECT_EQ(sock_.my_send_fixed_len(message.data(), 20), 20);
    EXPECT_EQ(read_bytes(second, 20), message);
    ::close(second);
}

TEST_F(WfSocketTest, ProxySettingsAreReloadedAtEveryConnect)
{
    // The proxy is off: its address is only formatted, never connected to. A
    // first byte above 127 makes the stored integer negative.
    reg_write_int("proxy", "use_proxy", 0);
    reg_write_int("proxy", "proxy_ip", static_cast<int>((192u << 24) | (168u << 16) | (1u << 8) | 20u));
    reg_write_int("proxy", "proxy_port", 3128);
    reg_write_int("proxy", "proxy_type", 2);
    // A 200-character user name is read back cut to 127 characters.
    reg_write("proxy", "proxy_user_name", std::string(200, 'u'));
    reg_write("proxy", "proxy_password", "secret");
    connect_to_listener();
    EXPECT_EQ(sock_.proxy_host, "192.168.1.20");
    EXPECT_EQ(sock_.proxy_port, 3128);
    EXPECT_EQ(sock_.proxy_type, 2);
    EXPECT_EQ(sock_.use_proxy, 0);
    EXPECT_EQ(sock_.proxy_user_name, std::string(127, 'u'));
    EXPECT_EQ(sock_.proxy_password, "secret");

    // Changing the stored address between connects shows that it is read again at each connect.
    reg_write_int("proxy", "proxy_ip", static_cast<int>((127u << 24) | 1u));
    ASSERT_EQ(sock_.connect_server(), 0);
    EXPECT_EQ(sock_.proxy_host, "127.0.0.1");
}

// EBADF and ENOTSOCK give one text, and ENOMEM and ENOBUFS another; ECONNRESET, which has no case
// of its own, gives the unknown-error line.
TEST(SocketErrorText, NamesTheErrorAndTheConnection)
{
    struct Case {
        int error;
        const char* line;
    } cases[] = {
        { EBADF, "WSAENOTSOCK in main_sock sock\n" },
        { ENOTSOCK, "WSAENOTSOCK in main_sock sock\n" },
        { EINVAL, "WSAEINVAL in main_sock sock\n" },
        { EINTR, "WSAEINTR in main_sock sock\n" },
        { EINPROGRESS, "WSAEINPROGRESS in main_sock sock\n" },
        { ENETDOWN, "Net work down in main_sock sock.\n" },
        { ENOMEM, "Unable to allocate resource in main_sock sock\n" },
        { ENOBUFS, "Unable to allocate resource in main_sock sock\n" },
        { ECONNRESET, "Unknown socket error in main_sock sock\n" },
    };
    Cwf_socket s;
    s.name.set("main_sock");
    for (const Case& c : cases) {
        // A fresh capture in each case holds exactly the one line that case logs.
        LogCapture log;
        set_last_socket_error(c.error);
        s.socket_error_text();
        EXPECT_EQ(log.lines(), std::vector<std::string> { c.line }) << c.error;
    }
}

} // namespace

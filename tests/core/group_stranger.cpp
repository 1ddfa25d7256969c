#include "tests/core/group_stranger.h"

#include "tests/core/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

GroupStranger::GroupStranger(const char* source_address, uint16_t port) : port_(port)
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in from {};
    from.sin_family = AF_INET;
    in_addr loopback {};
    ::inet_pton(AF_INET, "127.0.0.1", &loopback);
    int loop = 1;
    // inet_pton returns 1 only for a valid address. The steps run in order and stop at the first
    // failure.
    if (::inet_pton(AF_INET, source_address, &from.sin_addr) != 1
        || ::bind(fd_, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0
        || ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) != 0
        || ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

GroupStranger::~GroupStranger()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool GroupStranger::send(int room, int field2, int number, const std::string& body)
{
    if (fd_ < 0)
        return false;
    std::string message = scrambled_message(WireHead { room, field2, number, 0 }, body);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    ::inet_pton(AF_INET, multicast_group_address, &to.sin_addr);
    // Succeeds only if the whole message went out as one datagram.
    return ::sendto(fd_, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to)
        == static_cast<ssize_t>(message.size());
}

#pragma once
// A stranger on the LAN group: datagrams to the group and port sent from a
// loopback address of the test's choosing, which is their real source
// address, out through the loopback interface of the test's private network
// namespace.

#include "core/lan_multicast.h"

#include <cstdint>
#include <string>

class GroupStranger {
public:
    explicit GroupStranger(const char* source_address, uint16_t port = multicast_group_port);
    ~GroupStranger();
    GroupStranger(const GroupStranger&) = delete;
    GroupStranger& operator=(const GroupStranger&) = delete;

    bool ok() const { return fd_ >= 0; }
    // One datagram: the head (room, field 2, number, the body's length) and
    // the body scrambled, as a client sends them.
    bool send(int room, int field2, int number, const std::string& body);

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

#pragma once

#include <QString>

struct sockaddr;

// Who a connection comes from, as the service's limits count it. A school's
// machines reach the service through one router, one IPv4 address; an IPv6
// subscriber is given a /64, and may use any address in it, so the /64 is
// its one address. An IPv4 client seen by a listener on "::" comes as an
// IPv4-mapped IPv6 address, and counts as its IPv4 address.
namespace service {

struct PeerAddress {
    // What the limits count by: "192.0.2.7", or "2001:db8:1:2::/64".
    QString share;
    // The client's own address and port, for the log: "192.0.2.7:51234",
    // "[2001:db8:1:2::9]:51234".
    QString text;

    static PeerAddress of(const sockaddr* address);
};

} // namespace service

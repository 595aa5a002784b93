/*
 * Turns a peer's socket address into two texts: the host it is grouped by (an IPv4 address, or an
 * IPv6 address's /64) and the host with its port, for naming it.
 */
#include "PeerAddress.h"

#include <QHostAddress>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace service {

PeerAddress PeerAddress::of(const sockaddr* address)
{
    // Every other family, and a null address, gets the same fixed pair, so all such peers share
    // one host.
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return {QStringLiteral("unknown"), QStringLiteral("an unknown peer")};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const QString host = QHostAddress(ntohl(v4->sin_addr.s_addr)).toString();
        return {host, host + QLatin1Char(':') + QString::number(ntohs(v4->sin_port))};
    }
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    const QString port = QString::number(ntohs(v6->sin6_port));
    Q_IPV6ADDR bytes;
    std::memcpy(bytes.c, &v6->sin6_addr, sizeof bytes.c);
    bool mapped = false;
    // An IPv4-mapped IPv6 address counts as the IPv4 peer it carries, so it is grouped as that
    // peer would be.
    const quint32 v4 = QHostAddress(bytes).toIPv4Address(&mapped);
    if (mapped) {
        const QString host = QHostAddress(v4).toString();
        return {host, host + QLatin1Char(':') + port};
    }
    // Read before the bytes are cleared below: the full address names the peer, in brackets before
    // its port.
    const QString host = QHostAddress(bytes).toString();
    // The subscriber's /64: the interface's half of the address cleared.
    std::memset(bytes.c + 8, 0, 8);
    return {QHostAddress(bytes).toString() + QStringLiteral("/64"),
            QLatin1Char('[') + host + QStringLiteral("]:") + port};
}

} // namespace service

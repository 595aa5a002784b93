#pragma once

#include <QHostAddress>
#include <QString>

namespace chat::protocol {

// An address as the chat writes it: dotted text for IPv4, also when the
// socket holds it as an IPv4-mapped IPv6 address.
QString addressText(const QHostAddress& address);

// The same form of an address given as text; empty when the text is no
// address (a host name, garbage).
QString addressText(const QString& text);

} // namespace chat::protocol

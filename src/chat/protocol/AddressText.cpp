/*
 * Formats addresses for display, turning IPv4-mapped IPv6 addresses into their dotted IPv4 form.
 */
#include "chat/protocol/AddressText.h"

namespace chat::protocol {

QString addressText(const QHostAddress& address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

QString addressText(const QString& text)
{
    QHostAddress address;
    // Surrounding blanks are ignored; a text that setAddress rejects gives an empty string.
    if (!address.setAddress(text.trimmed()))
        return {};
    return addressText(address);
}

} // namespace chat::protocol

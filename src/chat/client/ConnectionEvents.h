#pragma once

#include <QString>

namespace chat::client {

// What the command parser reports to the connection that owns it: the words
// that change who the student is or whom it may reach.
class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    // "nonick": the server refused a nickname. True when the connection was
    // closed, so the rest of the received data is dropped.
    virtual bool nickRefused() = 0;
    // "chnick": the server's text about a name change, as it came.
    virtual void nickAnnounced(const QString& text) = 0;
    // A join line named this nickname.
    virtual void userJoined(const QString& nick) = 0;
    // "NameIP": the address of the user asked about.
    virtual void addressNamed(const QString& address) = 0;
};

} // namespace chat::client

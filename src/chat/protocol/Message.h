#pragma once

#include <QByteArray>

namespace chat::protocol {

// One received message as the framer cuts it: the word lower-cased with its
// lead character, the argument in its own letter case, and the whole message
// as it came (without its terminator), for the board replies whose rows ride
// in the word.
struct Message {
    QByteArray word;
    QByteArray argument;
    QByteArray text;

    bool operator==(const Message&) const = default;
};

} // namespace chat::protocol

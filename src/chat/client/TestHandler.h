#pragma once

#include "chat/protocol/Catalogue.h"

#include <QString>

namespace chat::client {

// The test words the teacher sends ("green", "wrongid", "wrongid2",
// "yourid", "timertime", "time", "time2", "question", "testnr" and the four
// question words), filled by the classroom's test side.
class TestHandler {
public:
    virtual ~TestHandler() = default;
    // id names the word by its catalogue row; argument as it came, without
    // control characters its format does not place.
    virtual void testMessage(protocol::MessageId id, const QString& argument) = 0;
};

} // namespace chat::client

#pragma once

#include "chat/protocol/Catalogue.h"

#include <QString>

namespace chat::client {

// The message board's rows as the teacher sends them, filled by the
// classroom's board side.
class BoardHandler {
public:
    virtual ~BoardHandler() = default;
    // id is MsgArray1 (subjects) or MsgArray2 (replies); rows are the text
    // after the ten-character word, in their own letter case.
    virtual void boardRows(protocol::MessageId id, const QString& rows) = 0;
};

} // namespace chat::client

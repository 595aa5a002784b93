#pragma once

#include "AnswerTurns.h"

#include <QByteArray>

#include <memory>

namespace service {

// One answer of the service. Copies share one body, so an answer sent to
// many clients is held once.
struct SoapAnswer {
    int status = 200; // 500 with a fault; 0 when its client has gone and nothing is sent
    // A large answer keeps its turn until its last copy has been sent, so only
    // a few large answers are held at once, however slowly their clients
    // read. Declared before the body, which is thus freed first.
    std::shared_ptr<const AnswerTurns::Turn> turn;
    QByteArray body;
};

} // namespace service

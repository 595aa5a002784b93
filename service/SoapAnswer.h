#pragma once

#include <QByteArray>

namespace service {

// One answer of the service, whole.
struct SoapAnswer {
    int status = 200; // 500 with a fault
    QByteArray body;
};

} // namespace service

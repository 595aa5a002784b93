#pragma once

#include "webservice/ServiceBusy.h"

#include <optional>

// While the exchange service is busy and a request waits to ask it again, a
// line over the bottom of the window that asked says so, with the time left.
// Every window that talks to the service shows it so. A request holds the
// program's input until it ends, so one line serves the whole program.
namespace exchange {

class ServiceBusyNotice {
public:
    // Shows where the wait stands over the active window (the one whose
    // request waits), or takes the line away for nullopt; what
    // SOAPSender::setBusyHook is given. The line is a QLabel named
    // "serviceBusy".
    static void show(const std::optional<webservice::ServiceBusy>& busy);
};

} // namespace exchange

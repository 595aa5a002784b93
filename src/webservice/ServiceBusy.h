#pragma once

#include <QString>
#include <QtGlobal>

// Where a request stands that the exchange service turned away as busy (a
// "503", or a "408" after the first): how long until the program asks again, and how long until it gives
// up. A window shows text() while it waits.
namespace webservice {

struct ServiceBusy {
    qint64 retryInMs = 0; // 0: it is being asked again now
    qint64 giveUpInMs = 0;

    // "The web service is busy. Trying again in 3 seconds; giving up in 112
    // seconds." Whole seconds, rounded up, so neither reads 0 before its end.
    QString text() const;
};

} // namespace webservice

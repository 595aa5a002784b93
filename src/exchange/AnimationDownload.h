#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

// The stroke animations uploaded to the service since "lastpost2": listed by
// character, then stored in the character database. Only an animation that
// reads as a stroke page is stored; the others are skipped and counted. The
// animations go in together and "lastpost2" moves only when they are in.
namespace exchange {

struct AnimationList {
    bool ok = false;
    QString error;
    QString lastpost2;     // the time the list was asked from
    QList<qint64> numbers; // the characters' `nummer`, as the service gives them
};

struct AnimationsReceived {
    bool ok = false;
    QString error;
    int stored = 0;
    int unreadable = 0; // not a stroke page: skipped
    int unknown = 0;    // no such character in the local database
    QString lastpost2;  // as stored after the download
};

class AnimationDownload {
public:
    // The character a `nummer` stands for: a signed 16-bit code, negative
    // values for the codes from U+8000 up.
    static QChar character(qint64 nummer);

    static AnimationList list(webservice::SOAPSender& sender, const QString& serviceHost,
                              const QString& settingsFolder);

    // Downloads what was uploaded after `lastpost2` (the time the list was
    // asked from).
    static AnimationsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                       const QString& settingsFolder, const QString& lastpost2,
                                       const platform::Database& characterDatabase);
};

} // namespace exchange

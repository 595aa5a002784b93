#pragma once

#include <QString>
#include <QtGlobal>

namespace chat::common {

// One post of the message board as both chat ends handle it: a subject, or
// a reply to one. Heading and message are CodeStrings.
struct BoardPost {
    qint64 id = 0;
    qint64 subjectId = 0; // a reply's subject; unused for a subject
    QString heading;
    QString message;

    bool operator==(const BoardPost&) const = default;
};

} // namespace chat::common

#pragma once

#include <QString>
#include <optional>

namespace webservice {
class SOAPSender;
}

// The missing words on the service as the new-word entry window walks them:
// the first one, the one after a given id, and the deletion of one. Ids are
// 64-bit, so a word is never paired with the id of another.
namespace exchange {

struct MissingWord {
    qint64 id = 0;
    QString word;
};

struct MissingWordFetched {
    bool ok = false;
    QString error;
    std::optional<MissingWord> word; // nothing when no further word is waiting
};

class MissingWordQueue {
public:
    // The first missing word (afterId 0 and below: from the start).
    static MissingWordFetched next(webservice::SOAPSender& sender, const QString& serviceHost, qint64 afterId);
    static bool remove(webservice::SOAPSender& sender, const QString& serviceHost, qint64 id, QString* error = nullptr);
};

} // namespace exchange

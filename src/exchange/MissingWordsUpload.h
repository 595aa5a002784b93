#pragma once

#include <QString>
#include <QStringList>

namespace webservice {
class SOAPSender;
}

// "Send" of the missing-words window: each word of "text.txt" goes to the
// service as its own insert, and leaves the file only once the service has
// answered that insert. The first failure ends the upload; the words not
// accepted stay in the file for the next try.
namespace exchange {

struct MissingWordsSent {
    bool ok = false;  // every word reached the service
    QString error;    // why the upload stopped, or why the file could not be kept
    QStringList sent; // words the service accepted (now gone from the file)
    QStringList kept; // words still in the file
};

class MissingWordsUpload {
public:
    static MissingWordsSent send(webservice::SOAPSender& sender, const QString& serviceHost, const QString& folder);
};

} // namespace exchange

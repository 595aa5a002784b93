#pragma once

#include <QString>
#include <optional>

namespace webservice {
class SOAPSender;
}

// "Upload" of the new-word entry window: the word, its translations (the
// parts of the translation text between ";"), then the deletion of the
// missing word it answers. The word's id is the one the service gives back
// for this very insert. The first failure ends the upload, and the result
// says which parts reached the service.
namespace exchange {

struct NewWordSent {
    bool ok = false;
    bool nothingToSend = false; // a box was empty or blank: nothing was sent
    QString error;
    std::optional<qint64> wordId; // set once the word reached the service
    int translationsSent = 0;
    int translations = 0;
    bool missingWordDeleted = false;
    // The failing step's answer was lost after its request went out: what it
    // sent may have been stored all the same.
    bool answerLost = false;

    // What reached the service, for the message of a failed upload.
    QString reachedText() const;
};

class NewWordUpload {
public:
    static NewWordSent send(webservice::SOAPSender& sender, const QString& serviceHost, const QString& codes,
                            const QString& pinyin, const QString& translationText, qint64 missingWordId);
};

} // namespace exchange

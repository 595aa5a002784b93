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
//
// An upload that stopped after its word reached the service leaves that word
// behind (its id, codes and pinyin): the next upload of the same codes and
// pinyin completes it instead of adding the word again. It reads the word's
// translations by its id and sends only those the service does not hold
// yet, then deletes the missing word. The window ends that memory when the
// contributor moves to another missing word or deletes it, and with itself.
namespace exchange {

struct NewWordSent {
    bool ok = false;
    bool nothingToSend = false; // a box was empty or blank: nothing was sent
    QString error;
    std::optional<qint64> wordId; // set once the word reached the service
    // Of this upload's translations, those the service now holds.
    int translationsSent = 0;
    int translations = 0;
    bool missingWordDeleted = false;
    // The failing step's answer was lost after its request went out: what it
    // sent may have been stored all the same.
    bool answerLost = false;
    // The word was on the service from an upload before: it was not sent
    // again, and of its translations only those not there were sent.
    bool completed = false;
    int translationsThere = 0; // of them, those found on the service
    // Completing, the translations there could not be read: nothing was sent.
    bool translationsUnread = false;

    // What reached the service, for the message of a failed upload.
    QString reachedText() const;
    // What the window tells the contributor.
    QString message() const;
};

// A word an upload left on the service without all of it.
struct WordLeft {
    qint64 id = 0;
    QString codes;
    QString pinyin;
};

class NewWordUpload {
public:
    NewWordSent send(webservice::SOAPSender& sender, const QString& serviceHost, const QString& codes,
                     const QString& pinyin, const QString& translationText, qint64 missingWordId);
    // The next upload sends a new word.
    void forget() { m_left.reset(); }

private:
    std::optional<WordLeft> m_left;
};

} // namespace exchange

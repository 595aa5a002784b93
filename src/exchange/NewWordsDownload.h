#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

// The new words contributors added on the service since "lastpost": listed,
// then brought into the word dictionary with their pinyin and translations,
// each as a word of its own, also where the dictionary already holds the same
// characters and pinyin. The dictionary keeps the service's id of every word
// a download added, and the list and the download skip those ids, so the
// cursor's own second, asked again each time, adds nothing twice.
// Everything is read from the service before anything is written, and the
// words go in all together before "lastpost" moves, so a download that fails
// adds nothing and leaves "lastpost" as it was; when only "lastpost" cannot
// be written, the next download asks for the same words and skips them.
namespace exchange {

struct NewWordList {
    bool ok = false;
    QString error;
    QStringList words; // each word as its characters
};

struct NewWordsReceived {
    bool ok = false;
    QString error;
    int added = 0;    // also set when only "lastpost" failed to be written
    QString lastpost; // as stored after the download
};

class NewWordsDownload {
public:
    // Word codes "&H" + four hex digits each, turned into characters; a
    // piece that is no code is left out.
    static QString codesToText(const QString& codes);

    // The words a download would add now.
    static NewWordList list(webservice::SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                            const platform::Database& wordDictionary);

    static NewWordsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const QString& settingsFolder, const platform::Database& wordDictionary);
};

} // namespace exchange

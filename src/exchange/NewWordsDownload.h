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
// then brought into the word dictionary with their pinyin and translations.
// Everything is read from the service before anything is written, and the
// words go in all together, so a download that fails adds nothing and
// leaves "lastpost" as it was.
namespace exchange {

struct NewWordList {
    bool ok = false;
    QString error;
    QStringList words; // each word as its characters
};

struct NewWordsReceived {
    bool ok = false;
    QString error;
    int added = 0;
    QString lastpost; // as stored after the download
};

class NewWordsDownload {
public:
    // Word codes "&H" + four hex digits each, turned into characters; a
    // piece that is no code is left out.
    static QString codesToText(const QString& codes);

    static NewWordList list(webservice::SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder);

    static NewWordsReceived download(webservice::SOAPSender& sender, const QString& serviceHost,
                                     const QString& settingsFolder, const platform::Database& wordDictionary);
};

} // namespace exchange

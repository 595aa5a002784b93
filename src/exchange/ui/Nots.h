#pragma once

#include "exchange/NewWordsDownload.h"
#include "windows/MissingWordsWindow.h"

#include <memory>

namespace platform {
class Database;
}

namespace webservice {
class SOAPSender;
}

namespace exchange {

class WordListModel;

// The missing-words window (Nots): the words the dictionary searches did not
// find, sent to the service, and the new words contributors added there,
// brought into the word dictionary.
class Nots : public windows::MissingWordsWindow {
    Q_OBJECT
public:
    explicit Nots(platform::AppContext& context);
    ~Nots() override;

    void onLoad() override;
    void Adda(const QString& word) override;
    int FyllLista() override;

    void Command1_Click(); // "Send"
    void Command3_Click(); // "Erase"
    void Command4_Click(); // "Connect to server"
    void Command2_Click(); // "Download"

    // The line that says how far a listing, or a download's words and then
    // their translations, have got: short enough for the narrow list at
    // the largest honest figures (270,000 words, an answer at its bound).
    static QString listingText(qint64 bytes, qint64 words);
    static QString downloadingText(qint64 words);
    static QString translatingText(qint64 done, qint64 total);

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    void showCount();
    // The word dictionary of the program folder; nothing, with a message, when it cannot be opened.
    std::unique_ptr<platform::Database> openWordDictionary();

    std::unique_ptr<webservice::SOAPSender> m_sender;
    WordListModel* m_newWords; // what list2 shows
    NewWordsListed m_listed;   // whether "Download" goes on
};

} // namespace exchange

#pragma once

#include "platform/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The program's state that more than one window reads: the current list
// table, the exchange service's host, the character set in use, the open
// dictionaries and the main window's voice. Made once by the program and
// handed to every window with its AppContext; a window that must follow a
// change listens to the signals, and no window reaches another to read it.
namespace platform {

class Database;
class SpeechSession;

class ProgramState : public QObject {
    Q_OBJECT
public:
    // `mainVoice` makes the main window's voice.
    explicit ProgramState(SpeechEngineFactory mainVoice, QObject* parent = nullptr);
    ~ProgramState() override;

    // CurrentTestTable: the study list the program works on ("List1" at start).
    QString currentListTable() const { return m_currentListTable; }
    void setCurrentListTable(const QString& table);

    // ServiceHost: the exchange service's host as the user typed it ("host"
    // or "host:port"); empty where none is set.
    QString serviceHost() const { return m_serviceHost; }
    void setServiceHost(const QString& host) { m_serviceHost = host; }

    // "Simplified characters": the character set the program looks words up in.
    bool simplifiedCharacters() const { return m_simplified; }
    void setSimplifiedCharacters(bool simplified);

    // The word dictionary ("kinesiskBIG5kod.mdb") and the character database
    // ("Zozazad.era"), opened when the main window's load comes to them;
    // none while a file is not opened yet or could not be opened.
    const Database* wordDictionary() const { return m_wordDictionary.get(); }
    const Database* characterDatabase() const { return m_characterDatabase.get(); }
    // Opens the two files (the word dictionary first), in place of any
    // opened before. A file that cannot be opened leaves none, and the
    // searches that need it then find nothing; `errors` (when given) gets
    // each reason. Says dictionariesChanged.
    void openDictionaries(const QString& wordDictionary, const QString& characterDatabase,
                          QStringList* errors = nullptr);
    // Takes dictionaries opened elsewhere (tests, benchmarks). Says dictionariesChanged.
    void setDictionaries(std::unique_ptr<Database> words, std::unique_ptr<Database> characters);
    // Words were added to the word dictionary through another connection (a
    // download of new words). Says dictionariesChanged.
    void wordsAdded();

    // The main window's voice; the auto translator moves its chosen voice
    // and reads its rate.
    SpeechSession& speech() const { return *m_speech; }

signals:
    void currentListTableChanged(const QString& table);
    void simplifiedCharactersChanged(bool simplified);
    // The dictionaries were opened, or their words changed: a window that
    // reads them takes them again (the connections may be new ones).
    void dictionariesChanged();

private:
    QString m_currentListTable = QStringLiteral("List1");
    QString m_serviceHost;
    bool m_simplified = true;
    std::unique_ptr<Database> m_wordDictionary;
    std::unique_ptr<Database> m_characterDatabase;
    std::vector<std::unique_ptr<Database>> m_replaced; // opened before, still read by a step under way
    std::unique_ptr<SpeechSession> m_speech;
};

} // namespace platform

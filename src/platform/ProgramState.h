#pragma once

#include "platform/SpeechEngine.h"

#include <QObject>
#include <QString>
#include <memory>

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
    // ("Zozazad.era") the main window opens late in its load; none while a
    // file is not opened yet or could not be opened.
    const Database* wordDictionary() const { return m_wordDictionary.get(); }
    const Database* characterDatabase() const { return m_characterDatabase.get(); }
    void setDictionaries(std::unique_ptr<Database> words, std::unique_ptr<Database> characters);

    // The main window's voice; the auto translator moves its chosen voice
    // and reads its rate.
    SpeechSession& speech() const { return *m_speech; }

signals:
    void currentListTableChanged(const QString& table);
    void simplifiedCharactersChanged(bool simplified);

private:
    QString m_currentListTable = QStringLiteral("List1");
    QString m_serviceHost;
    bool m_simplified = true;
    std::unique_ptr<Database> m_wordDictionary;
    std::unique_ptr<Database> m_characterDatabase;
    std::unique_ptr<SpeechSession> m_speech;
};

} // namespace platform

#pragma once

#include "chat/classroom/ListStore.h"
#include "chat/server/AnswerHandler.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

namespace chat::server {
class StudentTransport;
}

namespace chat::classroom {

class Roster;
class StudentStore;
class TestPanel;
class TestView;

enum class QuestionType { Pinyin = 0, Characters = 1, Translation = 2 };

// The settings of the " Test" tab as the window holds them.
struct TestSettings {
    bool random = false;
    bool sound = false;                     // "Send Sound" rather than "Send Text"
    QString seconds = QStringLiteral("20"); // "Max time in seconds to complete a question"
    QuestionType type = QuestionType::Characters;
    bool automatic = true; // "AutomaticTest" rather than "Manuel Test"
};

// The server's test engine: asks the rows of the current list one by one,
// counts each question down, steps on by itself or on "Next", scores the
// answers that come back (one per student per open question) and stores
// the results of every logged-in student when the test ends.
class TestEngine : public QObject, public server::AnswerHandler {
    Q_OBJECT
public:
    static constexpr int kQuestionsPerTest = 5;

    TestEngine(TestPanel& panel, ListStore& lists, StudentStore& students, server::StudentTransport& transport,
               const Roster& roster, TestView& view, QObject* parent = nullptr);

    TestSettings& settings() { return m_settings; }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // The one-second step's interval (tests may shorten it).
    void setStepInterval(int ms) { m_stepTimer.setInterval(ms); }

    // "Use selected List": the list the next test (and the panel) uses.
    void setListTable(const QString& table);
    QString listTable() const { return m_listTable; }

    // The open question as the panel shows it; the teacher may edit the
    // characters and the translation (a manual question).
    QString testWord() const { return m_testWord; }
    QString pinyin() const { return m_pinyin; }
    QString translation() const { return m_translation; }
    void setTestWord(const QString& text);
    void setTranslation(const QString& text);

    int questionCount() const { return m_questionCount; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isRunning() const { return m_stepTimer.isActive(); }
    bool isSpeaking() const { return m_speechTimer.isActive(); }
    int speechInterval() const { return m_speechTimer.interval(); }

    void startTest();          // "Start Test"
    void next();               // "Next"
    void clear();              // "Clear"
    void sendManualQuestion(); // "Send" of the manual test
    void questionBoxLeft();    // the translation box lost the focus
    void step();               // one tick of the countdown

    // AnswerHandler
    void answer(int socket, Kind kind, const QString& answer) override;

signals:
    // "Start Test" began a test (a restart included).
    void testStarted();

private:
    void sendQuestion();
    void loadRow(const ListRow& row, bool lowerCase);
    void endTest();
    void storeResults();
    void speakTick();
    int limitSeconds() const;
    QString testTypeText() const;
    bool reload();
    // Every student who has joined, in socket order.
    void sendToStudents(const QByteArray& message);
    bool isStudent(int socket) const;
    void resetRow(int socket);

    TestPanel& m_panel;
    ListStore& m_lists;
    StudentStore& m_students;
    server::StudentTransport& m_transport;
    const Roster& m_roster;
    TestView& m_view;
    std::function<QDate()> m_today;

    TestSettings m_settings;
    QString m_listTable;
    std::vector<ListRow> m_rows;
    qsizetype m_current = 0;

    QString m_testWord;
    QString m_pinyin;
    QString m_translation;

    int m_questionCount = 0;
    bool m_nextPressed = false;
    int m_spokenCount = 0;
    int m_secondsLeft = 0;
    QTimer m_stepTimer;
    QTimer m_speechTimer;
};

} // namespace chat::classroom

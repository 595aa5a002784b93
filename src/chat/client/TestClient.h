#pragma once

#include "chat/client/TestClientView.h"
#include "chat/client/TestHandler.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

namespace chat::client {

class ChatClient;

// The student's side of the teacher's tests, without the window: log-in
// with a student id, registration, the questions and verdicts in the
// transcript, the countdown, the answer mode the last question set and the
// answer that goes back. A question's answer goes out once: after it the
// answer boxes stay closed until the teacher asks the next question (its
// "testnr" or time limit).
//
// The Chinese answer is kept item by item (the character shown and its code
// item), so the preview and the CodeString that is sent never part and
// Backspace takes exactly the last one.
class TestClient : public QObject, public TestHandler {
    Q_OBJECT
public:
    enum class Registration {
        Sent,
        Incomplete,   // a box is empty: incompleteMessage() tells the student
        NotConnected, // nothing happens
    };

    TestClient(ChatClient& client, TestClientView& view, QObject* parent = nullptr);

    // TestHandler: what the teacher sends.
    void testMessage(protocol::MessageId id, const QString& argument) override;

    // 0 pinyin, 1 Chinese characters, 2 translation.
    int answerMode() const { return m_mode; }
    bool isLoggedIn() const { return m_loggedIn; }
    bool hasAnswered() const { return m_answered; }
    int secondsLeft() const { return m_seconds; }
    bool isCountingDown() const { return m_countdown.isActive(); }
    // The countdown's tick (tests may shorten it).
    void setTickInterval(int ms) { m_countdown.setInterval(ms); }

    // The connection to the teacher ended: the teacher forgot the log-in,
    // so the student may log in again on the next connection.
    void connectionClosed();
    // "Connect" of the log-in frame with the id box's text.
    void logIn(const QString& idText);
    // "Create" of the registration window. The id box's text travels first,
    // as the teacher's server expects it.
    Registration registerStudent(const QString& idText, const QString& name, const QString& country,
                                 const QString& className);

    // The Chinese answer being composed: what the input method adds, one
    // item per character shown, so Backspace takes exactly one. False, and
    // nothing added, when it does not all fit (fullAnswerText says so).
    bool addChinese(const QString& shown, const QString& code);
    // Backspace: the last character and its item, nothing more. False when
    // there is none.
    bool eraseLastChinese();
    void clearChinese();
    QString chinesePreview() const;
    QString chineseCode() const;

    // "Send your answer" in the current mode, with the pinyin and English
    // boxes' texts. True when it went out (the window then empties and
    // closes the boxes, and the transcript shows it); false when not
    // connected, already answered, or when the answer does not fit
    // (answerFits; the view is told), and nothing is shown as sent.
    bool sendAnswer(const QString& pinyin, const QString& translation);
    // Whether an answer's text (a box's text, or the Chinese answer's
    // CodeString) fits the room of a chat line: the answer boxes hold to it
    // as the chat boxes do.
    static bool answerFits(const QString& text);

    static QString incompleteMessage() { return QStringLiteral(" You need to fill out all text boxes"); }
    static QString fullAnswerText();

    static constexpr int kMaxChineseItems = 200; // far longer than any word of a list

private:
    void question(protocol::MessageId id, const QString& argument);
    void timeLimit(const QString& argument);
    void append(const QString& line);
    // "What is the pinyin for:" and the characters of the asked word.
    static QString askedWord(const QString& lead, const QString& argument);

    struct Item {
        QString shown;
        QString code;
    };

    QString joined(QString Item::*part) const;

    ChatClient& m_client;
    TestClientView& m_view;
    QTimer m_countdown;
    int m_seconds = 0;
    int m_mode = 0;
    bool m_loggedIn = false;
    bool m_answered = false;
    std::vector<Item> m_chinese;
};

} // namespace chat::client

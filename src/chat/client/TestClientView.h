#pragma once

#include <QString>

namespace chat::client {

// The three answer boxes of the test tab, by the answer mode that uses them.
enum class AnswerBox { Pinyin = 0, Chinese = 1, Translation = 2 };

// What the test tab of the student's window shows. The window implements
// it; the test client never touches a widget.
class TestClientView {
public:
    virtual ~TestClientView() = default;

    // The test transcript; text carries its own line end.
    virtual void appendTranscript(const QString& text) = 0;
    // The status bar's panel of seconds left (empty when no test runs).
    virtual void showSecondsLeft(const QString& text) = 0;
    // An answer box takes answers again and the focus.
    virtual void enableAnswerBox(AnswerBox box) = 0;
    // Every answer box stops taking answers.
    virtual void disableAnswerBoxes() = 0;
    // The log-in button is green while the teacher holds the log-in, red
    // otherwise.
    virtual void showLoggedIn(bool loggedIn) = 0;
    // The id the teacher gave at registration, for the id boxes.
    virtual void showNewId(const QString& id) = 0;
    // A message box.
    virtual void showMessage(const QString& text) = 0;
    // An answer was refused as longer than one chat line may be; its box
    // keeps it.
    virtual void showAnswerFull() = 0;
};

} // namespace chat::client

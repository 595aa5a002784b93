#pragma once

#include <QString>

namespace chat::classroom {

// What the test panel of the server window shows. The window implements it;
// the classroom never touches a widget. Every method does nothing by
// default.
class TestView {
public:
    virtual ~TestView() = default;

    // A student row of the panel changed (name, id, answer, points, images,
    // whether it takes an answer).
    virtual void slotChanged(int /*slot*/) {}
    // The open question's characters, pinyin or translation changed.
    virtual void questionChanged() {}
    // Status-bar panel 5: seconds left, or "Time is up!".
    virtual void showSeconds(const QString& /*text*/) {}
    // A question closed: the teacher's typing goes to the translation box,
    // when the teacher has the test in front.
    virtual void focusQuestionBox() {}
    // Say the question's word aloud (a sound question).
    virtual void speak(const QString& /*word*/) {}
    // Whether a spoken word reaches the teacher's speakers; a sound test
    // without them would ask the class questions nobody hears.
    virtual bool canSpeak() const { return true; }
    // A message box for the teacher.
    virtual void showMessage(const QString& /*text*/) {}
    // A line for the teacher's chat pane (a failed save, a refused post).
    virtual void teacherNote(const QString& /*text*/) {}
    // The end of a test stored this many results rows.
    virtual void resultsStored(int /*rows*/) {}
};

} // namespace chat::classroom

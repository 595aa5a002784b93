#pragma once

#include "chat/classroom/TestView.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace input {
class CharacterIndex;
class PinyinBox;
} // namespace input
namespace widgets {
class SpeechPanel;
}

namespace chat::classroom {
class TestEngine;
class TestPanel;
} // namespace chat::classroom

namespace chat::classroom {

// The " Test" tab of the teacher's chat window: the test settings, the open
// question, the teacher's buttons and a row for every place. It shows what
// the test engine reports and hands the teacher's clicks to it; the window
// says where seconds, speech, messages and notes go and opens the viewers.
class TestTab : public QWidget, public classroom::TestView {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString&)> showSeconds; // status-bar panel 5
        std::function<void(const QString&)> showStatus;  // a note of its own: what a test's end stored
        std::function<void(const QString&)> speak;
        std::function<bool()> canSpeak; // whether spoken words are heard
        std::function<void(const QString&)> showMessage;
        std::function<void(const QString&)> teacherNote;
        std::function<void()> openListViewer; // "Create, maintain or choose a test"
        std::function<void()> openRecords;    // "Student results"
        std::function<void()> hideWindow;     // Ctrl+Space in the test word's box once traditional is loaded
    };

    TestTab(Hooks hooks, input::CharacterIndex& index, QWidget* parent = nullptr);
    ~TestTab() override;

    // The engine and rows the tab drives; until then the buttons do nothing.
    void attach(classroom::TestEngine& engine, classroom::TestPanel& panel);
    // They are gone: from now on the tab drives nothing. The window's boxes
    // still see the focus leave them while the window closes, after its room.
    void detach();

    // Boxes that show Chinese, and the rest, for the window's two fonts.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    // The speech panel's "Speak" reads the test word.
    void readAloudBy(widgets::SpeechPanel& panel);

    // TestView
    void slotChanged(int slot) override;
    void questionChanged() override;
    void showSeconds(const QString& text) override;
    void focusQuestionBox() override;
    void speak(const QString& word) override;
    bool canSpeak() const override;
    void showMessage(const QString& text) override;
    void teacherNote(const QString& text) override;
    void resultsStored(int rows) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSettings();
    QWidget* buildQuestion();
    QWidget* buildWordEntry();
    QWidget* buildRows();
    void wire();
    void readSettings();
    void showType();
    void fitAnswerColumn();

    struct Controls;
    std::unique_ptr<Controls> m_ui;
    Hooks m_hooks;
    classroom::TestEngine* m_engine = nullptr;
    classroom::TestPanel* m_panel = nullptr;
    input::PinyinBox* m_wordInput = nullptr;
};

} // namespace chat::classroom

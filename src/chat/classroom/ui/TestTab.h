#pragma once

#include "chat/classroom/TestView.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace input {
class CharacterIndex;
class PinyinBox;
} // namespace input

namespace chat::classroom {

class TestEngine;
class TestPanel;

// The " Test" tab of the teacher's chat window: the test settings, the open
// question, the teacher's buttons and the 54 student rows. It shows what
// the test engine reports and hands the teacher's clicks to it; the window
// says where seconds, speech, messages and notes go and opens the viewers.
class TestTab : public QWidget, public TestView {
    Q_OBJECT
public:
    static constexpr int kRows = 54;

    struct Hooks {
        std::function<void(const QString&)> showSeconds; // status-bar panel 5
        std::function<void(const QString&)> speak;
        std::function<void(const QString&)> showMessage;
        std::function<void(const QString&)> teacherNote;
        std::function<void()> openListViewer; // "Create, maintain or choose a test"
        std::function<void()> openRecords;    // "Student results"
    };

    // codeBuffer is the window's Chinese chat buffer, which the test word's
    // pinyin box appends to as well.
    TestTab(Hooks hooks, QString* codeBuffer, input::CharacterIndex& index, QWidget* parent = nullptr);

    // The engine and rows the tab drives; until then the buttons do nothing.
    void attach(TestEngine& engine, TestPanel& panel);

    // Boxes that show Chinese, and the rest, for the window's two fonts.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;

    // TestView
    void slotChanged(int slot) override;
    void questionChanged() override;
    void showSeconds(const QString& text) override;
    void speak(const QString& word) override;
    void showMessage(const QString& text) override;
    void teacherNote(const QString& text) override;

    // Controls, named as the window's design names them.
    QCheckBox* Check1;
    std::array<QRadioButton*, 2> Option3{};
    QLineEdit* Text14;
    std::array<QRadioButton*, 3> Option2{};
    std::array<QRadioButton*, 2> Tests{};
    QGroupBox* FrameSendTo;
    std::array<QRadioButton*, 2> Sendto{};
    QPushButton* Command9;
    QPushButton* Command21;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command7;
    QPushButton* TestSend;
    QLineEdit* TxtTestWord;
    QLineEdit* TextBox10;
    QLineEdit* TextBox1;
    QGroupBox* FrameChinese;
    QLineEdit* TextBox4;
    QLabel* Label15;
    std::array<QLabel*, kRows> LblStudents{};
    std::array<QLabel*, kRows> LblId{};
    std::array<QLineEdit*, kRows> TxtStudword{};
    std::array<QLabel*, kRows> Points{};
    std::array<QLabel*, kRows> PointsWrong{};
    std::array<QLabel*, kRows> Correct{};
    std::array<QLabel*, kRows> Wrong{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSettings();
    QWidget* buildQuestion();
    QWidget* buildRows();
    void wire();
    void readSettings();
    void showType();

    Hooks m_hooks;
    TestEngine* m_engine = nullptr;
    TestPanel* m_panel = nullptr;
    input::PinyinBox* m_wordInput = nullptr;
};

} // namespace chat::classroom

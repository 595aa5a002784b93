#pragma once

#include "chat/common/BoardCompose.h"
#include "chat/common/BoardListing.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace platform {
class Window;
}
namespace input {
class CharacterIndex;
class PinyinBox;
} // namespace input

namespace chat::common {

// The message board of a chat window: the reading page (the list, the
// chosen message, "New", "Reply", "Refresh Message Board") and the compose
// page (heading and message, each with its Chinese, pinyin and English box
// and the display box they add to). The window says how a post leaves and
// gives the list to show.
class RefusalNotice;

class BoardTab : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> refresh;
        // "New Subject" (reply false) and "Reply": true when the post went
        // out; otherwise the error is shown and the post stays in the boxes.
        std::function<bool(const BoardCompose&, bool reply, QString* error)> post;
        // Enter in the heading's English box moves on to the message's
        // Chinese box (the student's window).
        bool headingEnterMovesFocus = false;
    };

    // msgTab is the tab control the two pages go on (the window adds them);
    // refreshName is the design name of the refresh button. Refusals are
    // told through the window's dialogs; Ctrl+Space may hide the window.
    BoardTab(platform::Window& window, QTabWidget* msgTab, const char* refreshName, Hooks hooks,
             input::CharacterIndex& index);
    ~BoardTab() override;

    QWidget* readingPage() const { return m_reading; }
    QWidget* composePage() const { return m_composing; }

    // Shows the list at once; no entry is chosen afterwards.
    void showEntries(std::vector<BoardEntry> entries);
    // The sign beside the buttons that a board is on its way; empty takes
    // it down. The list, the chosen message and the buttons stay as they are.
    void showWaiting(const QString& text);
    const std::vector<BoardEntry>& entries() const { return m_entries; }
    BoardCompose& compose() { return m_compose; }

    // "New", "Reply" above the list, and the two post buttons.
    void NewMsg_Click();
    void Replymsg_Click();
    void CmdSubject_Click();
    void CmdReply_Click();

    // Boxes that show Chinese or tone-marked pinyin and take the window's
    // Chinese font.
    QList<QWidget*> chineseBoxes() const;
    // The English boxes, in the window's other font.
    QList<QWidget*> otherBoxes() const;

    // The Chinese label strip over the compose page, which takes the
    // window's label colours.
    QList<QWidget*> labelStrips() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildReading(const char* refreshName);
    void buildComposing();
    input::PinyinBox* chineseBox(QLineEdit* box, BoardDraft& draft, input::CharacterIndex& index);
    bool pinyinKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key);
    bool englishKey(BoardDraft& draft, QLineEdit* box, const QKeyEvent& key);
    void post(bool reply);
    void tell(const QString& text);
    // A part at its cap refused what was typed or chosen: a message box
    // says so, and what the user typed stays where it was.
    void tellFull(const BoardDraft& draft);
    void emptyInputs();
    void showDrafts();
    void openCompose();
    void showChosen();

    struct Controls;
    std::unique_ptr<Controls> m_ui;
    platform::Window& m_window;
    QTabWidget* m_msgTab;
    Hooks m_hooks;
    QWidget* m_reading = nullptr;
    QWidget* m_composing = nullptr;
    BoardCompose m_compose;
    std::vector<BoardEntry> m_entries;
    input::PinyinBox* m_headingInput = nullptr;
    input::PinyinBox* m_messageInput = nullptr;
    RefusalNotice* m_fullNotice;
};

} // namespace chat::common

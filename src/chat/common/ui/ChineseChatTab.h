#pragma once

#include "chat/common/ui/ChatTabDesign.h"
#include "input/PinyinBoxPolicy.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace input {
class CharacterIndex;
}

namespace chat::common {

// The Chinese chat tab of both chat windows: the conversation, the
// candidate line, the line being written and the pinyin box that writes it.
// Every character chosen joins the line and its code item the compose
// buffer, so the line shown and the CodeString sent never part. The window
// says what sending does and which lines arrive.
class ChineseChatTab : public QWidget {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        CandidateLine candidate;
        input::PinyinBoxPolicy policy;
    };

    ChineseChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent = nullptr);
    ~ChineseChatTab() override;

    // The compose buffer: the line's CodeString.
    QString& code() { return m_code; }
    // The line as its box shows it.
    QString line() const;
    // Empties the line and its buffer.
    void clearLine();
    // Empties the pinyin box and the candidate line.
    void clearInput();
    void focusInput();
    // Adds text (ending in CR LF or CR) to the conversation.
    void appendLine(const QString& text);
    // A line that arrived: added to the conversation; the pinyin box takes
    // the focus.
    void showReceived(const QString& text);

    // The boxes that take the window's Chinese font, its other font, and
    // its label colours.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    QList<QWidget*> labelStrips() const;
    // The conversation's font, which a box joining the Chinese ones takes.
    QFont conversationFont() const;

signals:
    // "Send", or Enter in the pinyin box where the design sends with it.
    void sendRequested();
    // Ctrl+Space in the pinyin box once the traditional set is loaded.
    void hideRequested();

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;
    QString m_code;
    bool m_strip;
};

} // namespace chat::common

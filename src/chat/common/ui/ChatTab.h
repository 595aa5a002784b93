#pragma once

#include "chat/common/ui/ChatTabParts.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QTextEdit;

namespace chat::common {

// What every chat tab of both chat windows has: the conversation, the line
// being written with its compose buffer (the line's CodeString, an item for
// every character shown, so the two never part), and the box the writing
// starts in. The window says what sending does and which lines arrive. No
// box of a tab takes a piece that would make its line longer than one chat
// line may be (protocol::chatTextFits): the piece is refused, lineFull is
// signalled and what was there stays. The line shown is the whole line.
class ChatTab : public QWidget {
    Q_OBJECT
public:
    // The compose buffer.
    QString& code() { return m_code; }
    const QString& code() const { return m_code; }
    // The line as its box shows it.
    QString line() const;
    // Empties the line and its buffer.
    virtual void clearLine();
    // Called before the line is sent: a tab whose boxes hold text not yet on
    // the line puts it there, so what goes out is what the line shows.
    virtual void finishLine() {}
    void focusInput();
    // Adds text (ending in CR LF or CR) to the conversation.
    void appendLine(const QString& text);
    // A line that arrived: added to the conversation; the box the writing
    // starts in takes the focus.
    virtual void showReceived(const QString& text);

    // Whether a line whose compose buffer would be code fits what one chat
    // line may hold (protocol::chatTextFits); when it does not, lineFull is
    // signalled and the caller leaves everything as it was.
    bool admits(const QString& code);

signals:
    // "Send", or a key the window's design sends with.
    void sendRequested();
    // A piece was refused: the line would pass what one chat line may hold.
    void lineFull();

protected:
    explicit ChatTab(QWidget* parent) : QWidget(parent) {}

    // The boxes the calls above work on, once the tab has made them; the
    // send button asks to send, the clear-chat button empties the
    // conversation.
    void setParts(QTextEdit* conversation, QLineEdit* line, QLineEdit* input, const ChatButtonRow& buttons);
    QTextEdit* conversation() const { return m_conversation; }

private:
    QTextEdit* m_conversation = nullptr;
    QLineEdit* m_line = nullptr;
    QLineEdit* m_input = nullptr;
    QString m_code;
};

} // namespace chat::common

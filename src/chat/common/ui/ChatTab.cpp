/*
 * Ties a chat tab to the conversation pane, the line being typed and the input box that the window
 * hands over in setParts. The other members use those pointers, so setParts must run first. Send
 * is passed on as sendRequested, and Clear empties the pane directly.
 */
#include "chat/common/ui/ChatTab.h"

#include "chat/common/ui/ChatTabParts.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/Limits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace chat::common {

void ChatTab::setParts(QTextEdit* conversation, QLineEdit* line, QLineEdit* input, const ChatButtonRow& buttons)
{
    m_conversation = conversation;
    keepNewestLines(conversation);
    m_line = line;
    // A line edit shows 32,767 characters unless told otherwise; a line may
    // hold more.
    m_line->setMaxLength(int(protocol::kMaxLineBytes));
    m_input = input;
    connect(buttons.send, &QPushButton::clicked, this, &ChatTab::sendRequested);
    connect(buttons.clearChat, &QPushButton::clicked, conversation, &QTextEdit::clear);
}

QString ChatTab::line() const
{
    return m_line->text();
}

void ChatTab::clearLine()
{
    m_line->clear();
    // The code kept beside the line is emptied too, so the next line starts from nothing.
    m_code.clear();
}

bool ChatTab::admits(const QString& code)
{
    // When the code is too long, lineFull is emitted and false is returned, and the caller is to
    // leave the line as it is.
    if (protocol::chatTextFits(code))
        return true;
    emit lineFull();
    return false;
}

void ChatTab::focusInput()
{
    m_input->setFocus();
}

void ChatTab::appendLine(const QString& text)
{
    common::appendToPane(m_conversation, text);
}

void ChatTab::showReceived(const QString& text)
{
    appendLine(text);
    focusInput();
}

} // namespace chat::common

#pragma once

#include "chat/common/ui/ChatTabDesign.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

namespace chat::common {

// The pinyin chat tab of both chat windows: the conversation and the tone
// box the line is typed in, where the digits 1 to 4 add tone marks and the
// compose buffer takes an item for every character, so the line shown and
// the CodeString sent never part. The window says what sending does.
class PinyinChatTab : public QWidget {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        bool enterSends; // Enter in the tone box sends (the student's window)
    };

    explicit PinyinChatTab(const Design& design, QWidget* parent = nullptr);
    ~PinyinChatTab() override;

    // The compose buffer: the line's CodeString.
    QString& code() { return m_code; }
    // The line as its box shows it.
    QString line() const;
    // Empties the line and its buffer.
    void clearLine();
    void focusInput();
    // Adds text (ending in CR LF or CR) to the conversation.
    void appendLine(const QString& text);
    // A line that arrived: added to the conversation; the tone box takes
    // the focus.
    void showReceived(const QString& text);

    // The boxes that take the window's Chinese font.
    QList<QWidget*> chineseBoxes() const;

signals:
    // "Send", or Enter where the design sends with it.
    void sendRequested();

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;
    QString m_code;
};

} // namespace chat::common

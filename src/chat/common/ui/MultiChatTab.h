#pragma once

#include "chat/common/ui/ChatTabDesign.h"
#include "input/PinyinBoxPolicy.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QLineEdit;

namespace input {
class CharacterIndex;
}

namespace chat::common {

// The multi chat tab of both chat windows: one line written from three
// boxes, Chinese characters from a pinyin box, tone-marked pinyin and
// English words, each adding its items to the compose buffer so the line
// shown and the CodeString sent never part. Enter in the pinyin and English
// boxes moves their text onto the line. The window says what sending does.
class MultiChatTab : public QWidget {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        const char* candidateName; // the candidate line's design name
        CandidateLine candidate;
        input::PinyinBoxPolicy policy;
        bool shiftEnterSends; // Shift+Enter in the pinyin and English boxes sends (the student's window)
    };

    MultiChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent = nullptr);
    ~MultiChatTab() override;

    // The compose buffer: the line's CodeString.
    QString& code() { return m_code; }
    // The line as its box shows it.
    QString line() const;
    // Empties the line and its buffer.
    void clearLine();
    void focusInput();
    // Adds text (ending in CR LF or CR) to the conversation.
    void appendLine(const QString& text);
    // A line that arrived: added to the conversation, which takes the focus.
    void showReceived(const QString& text);

    // The boxes that take the window's Chinese font, its other font, and
    // its label colours.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    QList<QWidget*> labelStrips() const;

signals:
    // "Send", or a key the design sends with.
    void sendRequested();
    // Ctrl+Space in the Chinese box once the traditional set is loaded.
    void hideRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves a box's text onto the line after a blank.
    void moveToLine(QLineEdit* box);

    struct Controls;
    std::unique_ptr<Controls> m_ui;
    QString m_code;
    bool m_strip;
    bool m_shiftEnterSends;
};

} // namespace chat::common

#pragma once

#include "chat/common/ui/ChatTab.h"
#include "chat/common/ui/ChatTabDesign.h"
#include "input/PinyinBoxPolicy.h"

#include <QList>

#include <memory>

class QLineEdit;

namespace input {
class CharacterIndex;
}

namespace chat::common {

// The multi chat tab of both chat windows: one line written from three
// boxes, Chinese characters from a pinyin box, tone-marked pinyin and
// English words, each adding its items to the compose buffer. Enter in the
// pinyin and English boxes moves their text onto the line.
class MultiChatTab : public ChatTab {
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

    // A line that arrived: added to the conversation, which takes the focus.
    void showReceived(const QString& text) override;

    // The boxes that take the window's Chinese font, its other font, and
    // its label colours.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    QList<QWidget*> labelStrips() const;

signals:
    // Ctrl+Space in the Chinese box once the traditional set is loaded.
    void hideRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves a box's text onto the line after a blank.
    void moveToLine(QLineEdit* box);

    struct Controls;
    std::unique_ptr<Controls> m_ui;
    bool m_strip;
    bool m_shiftEnterSends;
};

} // namespace chat::common

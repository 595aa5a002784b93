#pragma once

#include "chat/common/ui/ChatTab.h"
#include "chat/common/ui/ChatTabDesign.h"
#include "input/PinyinBoxPolicy.h"

#include <QList>

#include <memory>

namespace input {
class CharacterIndex;
}

namespace chat::common {

// The Chinese chat tab of both chat windows: the conversation, the
// candidate line, the line being written and the pinyin box that writes it.
// Every character chosen joins the line and its code item the compose
// buffer.
class ChineseChatTab : public ChatTab {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        CandidateLine candidate;
        input::PinyinBoxPolicy policy;
    };

    ChineseChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent = nullptr);
    ~ChineseChatTab() override;

    // Empties the pinyin box and the candidate line.
    void clearInput();

    // The boxes that take the window's Chinese font, its other font, and
    // its label colours.
    QList<QWidget*> chineseBoxes() const;
    QList<QWidget*> otherBoxes() const;
    QList<QWidget*> labelStrips() const;

signals:
    // Ctrl+Space in the pinyin box once the traditional set is loaded.
    void hideRequested();

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;
    bool m_strip;
};

} // namespace chat::common

#pragma once

#include "chat/common/ui/ChatTab.h"
#include "chat/common/ui/ChatTabDesign.h"

#include <QList>

#include <memory>

namespace chat::common {

// The pinyin chat tab of both chat windows: the conversation and the tone
// box the line is typed in, where the digits 1 to 4 add tone marks and
// every character adds its item to the compose buffer.
class PinyinChatTab : public ChatTab {
    Q_OBJECT
public:
    struct Design {
        ChatButtons buttons;
        bool enterSends; // Enter in the tone box sends (the student's window)
    };

    explicit PinyinChatTab(const Design& design, QWidget* parent = nullptr);
    ~PinyinChatTab() override;

    // The boxes that take the window's Chinese font.
    QList<QWidget*> chineseBoxes() const;

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;
};

} // namespace chat::common

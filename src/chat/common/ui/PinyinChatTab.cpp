#include "chat/common/ui/PinyinChatTab.h"

#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/PinyinChatTabControls.h"
#include "chat/common/ui/ToneBox.h"
#include "platform/ui/PlainLabel.h"
#include "widgets/ChatWindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace chat::common {

using widgets::named;

PinyinChatTab::PinyinChatTab(const Design& design, QWidget* parent)
    : ChatTab(parent)
    , m_ui(std::make_unique<Controls>())
{
    auto* v = new QVBoxLayout(this);
    m_ui->Txtpinyin = widgets::conversationPane(this, "Txtpinyin");
    m_ui->Text2 = named<QLineEdit>(this, "Text2");
    const ChatButtonRow buttons(this, design.buttons);
    m_ui->send = buttons.send;
    m_ui->clearInput = buttons.clearInput;
    m_ui->clearChat = buttons.clearChat;
    v->addWidget(new platform::PlainLabel(QStringLiteral("Type pinyin; the digits 1 to 4 add the tone marks."), this));
    v->addWidget(m_ui->Txtpinyin, 1);
    v->addLayout(widgets::buttonRow(m_ui->Text2, {m_ui->send, m_ui->clearInput, m_ui->clearChat}));
    setParts(m_ui->Txtpinyin, m_ui->Text2, m_ui->Text2, buttons);

    new ToneBox(
        m_ui->Text2, &code(),
        [this, sends = design.enterSends](bool) {
            if (sends)
                emit sendRequested();
        },
        [this](const QString& buffer) { return admits(buffer); });
    connect(m_ui->clearInput, &QPushButton::clicked, this, &PinyinChatTab::clearLine);
}

PinyinChatTab::~PinyinChatTab() = default;

QList<QWidget*> PinyinChatTab::chineseBoxes() const
{
    return {m_ui->Txtpinyin, m_ui->Text2};
}

} // namespace chat::common

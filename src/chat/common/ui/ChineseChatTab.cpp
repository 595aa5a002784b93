#include "chat/common/ui/ChineseChatTab.h"

#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/ChineseChatTabControls.h"
#include "input/ui/PinyinBox.h"
#include "widgets/AppendOnlyBox.h"
#include "widgets/ChatWindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace chat::common {

using widgets::named;

ChineseChatTab::ChineseChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent)
    : ChatTab(parent)
    , m_ui(std::make_unique<Controls>())
    , m_strip(design.candidate == CandidateLine::StripAbove)
{
    auto* v = new QVBoxLayout(this);
    m_ui->Label5 = candidateLine(this, "Label5", design.candidate);
    m_ui->txtChinaChat = widgets::conversationPane(this, "txtChinaChat");
    m_ui->TextBox3 = named<QLineEdit>(this, "TextBox3");
    m_ui->TextBox3->setReadOnly(true);
    m_ui->TextBox2 = named<QLineEdit>(this, "TextBox2");
    widgets::makeAppendOnly(m_ui->TextBox2);
    const ChatButtonRow buttons(this, design.buttons);
    m_ui->send = buttons.send;
    m_ui->Command14 = buttons.clearInput;
    m_ui->Command13 = buttons.clearChat;
    if (m_strip)
        v->addWidget(m_ui->Label5);
    v->addWidget(m_ui->txtChinaChat, 1);
    if (!m_strip)
        v->addWidget(m_ui->Label5);
    v->addWidget(m_ui->TextBox3);
    v->addLayout(widgets::buttonRow(m_ui->TextBox2, {m_ui->send, m_ui->Command14, m_ui->Command13}));
    setParts(m_ui->txtChinaChat, m_ui->TextBox3, m_ui->TextBox2, buttons);

    auto io = input::PinyinBox::lineTarget(m_ui->TextBox3, &code());
    io.admits = [this](const QString& code) { return admits(code); };
    io.send = [this] { emit sendRequested(); };
    io.hideWindow = [this] { emit hideRequested(); };
    m_ui->input = new input::PinyinBox(m_ui->TextBox2, m_ui->Label5, design.policy, std::move(io), index);

    connect(m_ui->Command14, &QPushButton::clicked, this, [this] {
        clearLine();
        m_ui->TextBox2->clear();
        m_ui->input->engine().textChanged(QString(), 0);
    });
}

ChineseChatTab::~ChineseChatTab() = default;

void ChineseChatTab::clearInput()
{
    m_ui->TextBox2->clear();
    m_ui->input->engine().textChanged(QString(), 0);
    m_ui->Label5->clear();
}

QList<QWidget*> ChineseChatTab::chineseBoxes() const
{
    return {m_ui->txtChinaChat, m_ui->TextBox3, m_ui->Label5};
}

QList<QWidget*> ChineseChatTab::otherBoxes() const
{
    return {m_ui->TextBox2};
}

QList<QWidget*> ChineseChatTab::labelStrips() const
{
    return m_strip ? QList<QWidget*>{m_ui->Label5} : QList<QWidget*>{};
}

} // namespace chat::common

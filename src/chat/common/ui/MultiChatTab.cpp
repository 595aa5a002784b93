#include "chat/common/ui/MultiChatTab.h"

#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/LineBound.h"
#include "chat/common/ui/MultiChatTabControls.h"
#include "chat/common/ui/ToneBox.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"
#include "input/ui/PinyinBox.h"
#include "widgets/AppendOnlyBox.h"
#include "widgets/ChatWindowParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace chat::common {

using widgets::named;

MultiChatTab::MultiChatTab(const Design& design, input::CharacterIndex& index, QWidget* parent)
    : ChatTab(parent)
    , m_ui(std::make_unique<Controls>())
    , m_strip(design.candidate == CandidateLine::StripAbove)
    , m_shiftEnterSends(design.shiftEnterSends)
{
    auto* v = new QVBoxLayout(this);
    m_ui->candidates = candidateLine(this, design.candidateName, design.candidate);
    m_ui->TextBox7 = widgets::conversationPane(this, "TextBox7");
    m_ui->TextBox8 = named<QLineEdit>(this, "TextBox8");
    m_ui->TextBox8->setReadOnly(true);
    m_ui->TextBox6 = named<QLineEdit>(this, "TextBox6");
    widgets::makeAppendOnly(m_ui->TextBox6);
    m_ui->TextBox9 = named<QLineEdit>(this, "TextBox9");
    m_ui->Text4 = named<QLineEdit>(this, "Text4");
    const ChatButtonRow buttons(this, design.buttons);
    m_ui->send = buttons.send;
    m_ui->clearInput = buttons.clearInput;
    m_ui->clearChat = buttons.clearChat;
    if (m_strip)
        v->addWidget(m_ui->candidates);
    v->addWidget(m_ui->TextBox7, 1);
    if (!m_strip)
        v->addWidget(m_ui->candidates);
    v->addWidget(m_ui->TextBox8);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(widgets::captionedAbove(this, QStringLiteral("Chinese"), m_ui->TextBox6), 1);
    inputs->addWidget(widgets::captionedAbove(this, QStringLiteral("Pinyin"), m_ui->TextBox9), 1);
    inputs->addWidget(widgets::captionedAbove(this, QStringLiteral("English"), m_ui->Text4), 1);
    v->addLayout(inputs);
    v->addLayout(widgets::buttonRow(nullptr, {m_ui->send, m_ui->clearInput, m_ui->clearChat}));
    setParts(m_ui->TextBox7, m_ui->TextBox8, m_ui->TextBox6, buttons);

    input::PinyinInputMethod::Io io;
    io.compose = [this](const QString& shown, const QString& codes) {
        if (!admits(lineWith(codes, m_pinyinCode, m_ui->Text4->text())))
            return false;
        // One piece per character, so Backspace takes exactly one.
        const QStringList items = codes.split(u':', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < shown.size(); ++i)
            addPiece(shown.mid(i, 1), i < items.size() ? items.at(i) + u':' : QString());
        return true;
    };
    io.takeBack = [this] {
        if (m_pieces.isEmpty())
            return;
        m_pieces.removeLast();
        showPieces();
    };
    io.send = [this] { emit sendRequested(); };
    io.hideWindow = [this] { emit hideRequested(); };
    m_ui->input = new input::PinyinBox(m_ui->TextBox6, m_ui->candidates, design.policy, std::move(io), index);
    new ToneBox(
        m_ui->TextBox9, &m_pinyinCode,
        [this](bool shift) {
            if (shift && m_shiftEnterSends)
                emit sendRequested();
            else
                movePinyin();
        },
        [this](const QString& pinyinCode) { return admits(lineWith({}, pinyinCode, m_ui->Text4->text())); });
    boundLine(
        m_ui->Text4, [this](const QString& word) { return protocol::chatTextFits(lineWith({}, m_pinyinCode, word)); },
        [this] { emit lineFull(); });
    connect(m_ui->Text4, &QLineEdit::returnPressed, this, &MultiChatTab::moveWord);
    if (m_shiftEnterSends)
        m_ui->Text4->installEventFilter(this);

    connect(m_ui->clearInput, &QPushButton::clicked, this, [this] {
        m_ui->TextBox6->clear();
        m_ui->input->engine().textChanged(QString(), 0);
        m_ui->TextBox9->clear();
        m_pinyinCode.clear();
        m_ui->Text4->clear();
        clearLine();
    });
}

MultiChatTab::~MultiChatTab() = default;

bool MultiChatTab::eventFilter(QObject* watched, QEvent* event)
{
    // Shift+Enter in the English box sends, before Enter could move its word.
    if (watched == m_ui->Text4 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ShiftModifier) {
            emit sendRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString MultiChatTab::lineWith(const QString& more, const QString& pinyinCode, const QString& word) const
{
    QString line = code() + more;
    if (!pinyinCode.isEmpty())
        line += protocol::code::letterItem(u' ') + pinyinCode;
    if (!word.isEmpty())
        line += protocol::code::wordItem(word);
    return line;
}

void MultiChatTab::moveToLine(QLineEdit* box, const QString& code)
{
    addPiece(u' ' + box->text(), code);
    box->clear();
}

void MultiChatTab::movePinyin()
{
    const QString piece = protocol::code::letterItem(u' ') + m_pinyinCode;
    if (!admits(lineWith(piece, {}, m_ui->Text4->text())))
        return;
    moveToLine(m_ui->TextBox9, piece);
    m_pinyinCode.clear();
}

void MultiChatTab::moveWord()
{
    const QString piece = protocol::code::wordItem(m_ui->Text4->text());
    if (!admits(lineWith(piece, m_pinyinCode, {})))
        return;
    moveToLine(m_ui->Text4, piece);
}

void MultiChatTab::addPiece(const QString& shown, const QString& code)
{
    m_pieces.append({shown, code});
    showPieces();
}

void MultiChatTab::showPieces()
{
    QString shown;
    QString& codes = code();
    codes.clear();
    for (const Piece& piece : std::as_const(m_pieces)) {
        shown += piece.shown;
        codes += piece.code;
    }
    m_ui->TextBox8->setText(shown);
}

void MultiChatTab::clearLine()
{
    m_pieces.clear();
    ChatTab::clearLine();
}

void MultiChatTab::finishLine()
{
    if (!m_ui->TextBox9->text().isEmpty())
        movePinyin();
    if (!m_ui->Text4->text().isEmpty())
        moveWord();
}

void MultiChatTab::showReceived(const QString& text)
{
    appendLine(text);
    conversation()->setFocus();
}

QList<QWidget*> MultiChatTab::chineseBoxes() const
{
    return {m_ui->TextBox7, m_ui->TextBox8, m_ui->TextBox9, m_ui->candidates};
}

QList<QWidget*> MultiChatTab::otherBoxes() const
{
    return {m_ui->TextBox6, m_ui->Text4};
}

QList<QWidget*> MultiChatTab::labelStrips() const
{
    return m_strip ? QList<QWidget*>{m_ui->candidates} : QList<QWidget*>{};
}

} // namespace chat::common

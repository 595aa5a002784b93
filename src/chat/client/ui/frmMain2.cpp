/*
 * The student's main chat window: it builds the tabs, connects their buttons and keys to
 * ChatClient, and implements the view methods the client calls to show chat lines, the user list,
 * the other student's drawing, the connection state and errors. It also stores message-board rows,
 * posts to the board under a pace limit, switches the peer link from a check box, and saves
 * settings on closing. The constructor's order matters: build creates the controls, the settings
 * tab gets the boxes its fonts apply to, then the client is created with this window, and only
 * then do the connects that use m_client run. Before each chat send the nickname box is copied
 * into the client, so lines carry the nickname as currently typed.
 */
#include "chat/client/ui/frmMain2.h"

#include "chat/client/ui/frmMain2Controls.h"
#include "chat/common/ui/BoardTab.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/ChineseChatTab.h"
#include "chat/common/ui/LineBound.h"
#include "chat/common/ui/MultiChatTab.h"
#include "chat/common/ui/PenSettings.h"
#include "chat/common/ui/PinyinChatTab.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/DrawingPad.h"
#include "windows/HelpWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>

namespace chat::client {

using platform::OleColor;
using F = ClientSettings::Field;

frmMain2::frmMain2(platform::AppContext& context) : frmMain2(context, ClientOptions{}) {}

frmMain2::frmMain2(platform::AppContext& context, const ClientOptions& options)
    : windows::ChatClientWindow(context)
    , m_ui(std::make_unique<Controls>())
    , m_record(ClientSettings::defaults())
{
    // Every control and tab must exist before the settings tab and the client are given them.
    build();
    using List = common::ChatSettingsTab::FontList;
    // All boxes showing Chinese text take the Chinese font, so a font change in the settings tab
    // reaches every tab at once.
    m_settings->setFontBoxes(
        List::Chinese, m_chinese->chineseBoxes() + m_multi->chineseBoxes() + m_pinyin->chineseBoxes()
                           + QList<QWidget*>{m_ui->Label3, m_ui->TextBox5, m_ui->TextBox4} + m_board->chineseBoxes());
    m_settings->setFontBoxes(
        List::Other, QList<QWidget*>{m_ui->txtChat, m_ui->TxtMe} + m_chinese->otherBoxes() + m_multi->otherBoxes()
                         + QList<QWidget*>{m_ui->lstUsers, m_ui->TextBox1, m_ui->TextBox10} + m_board->otherBoxes());
    m_settings->setLabelStrips(m_chinese->labelStrips() + m_multi->labelStrips() + QList<QWidget*>{m_ui->Label3}
                               + m_board->labelStrips());
    m_tellLineFull = common::boundChatLines(*this, m_ui->TxtMe, {m_chinese, m_pinyin, m_multi});
    // Created after build because its constructor receives this window as its view.
    m_client = std::make_unique<ChatClient>(*this, options);
    m_client->parser().setBoardHandler(this);
    // Both run after the client exists, since their connects and lambdas dereference m_client.
    wire();
    wireTest();
}

frmMain2::~frmMain2()
{
    // The parser, held by the client, stops pointing at the test handler before the window's
    // members are torn down.
    m_client->parser().setTestHandler(nullptr);
}

void frmMain2::wire()
{
    connect(m_chinese, &common::ChineseChatTab::sendRequested, this, &frmMain2::Command8_Click);
    connect(m_pinyin, &common::PinyinChatTab::sendRequested, this, &frmMain2::Command9_Click);
    connect(m_multi, &common::MultiChatTab::sendRequested, this, &frmMain2::Command5_Click);
    // Ctrl+Space in a Chinese box hides the window once the traditional set is loaded.
    connect(m_chinese, &common::ChineseChatTab::hideRequested, this, &QWidget::hide);
    connect(m_multi, &common::MultiChatTab::hideRequested, this, &QWidget::hide);

    // Main tab.
    connect(m_ui->Command10, &QPushButton::clicked, this, &frmMain2::Command10_Click);
    connect(m_ui->TxtMe->lineEdit(), &QLineEdit::returnPressed, this, &frmMain2::Command10_Click);
    connect(m_ui->Command1, &QPushButton::clicked, m_ui->txtChat, &QPlainTextEdit::clear);
    // Nickname and host are taken from their boxes at the moment of the press.
    connect(m_ui->cmdConnect, &QPushButton::clicked, this, [this] {
        m_client->setNickname(m_ui->txtNick->text());
        m_client->setRemoteHost(m_ui->TxtRemoteHost->text());
        m_client->pressConnectButton();
    });
    connect(m_ui->txtNick, &QLineEdit::returnPressed, this, [this] {
        m_client->setNickname(m_ui->txtNick->text());
        m_client->confirmNickname();
    });
    connect(m_ui->Command17, &QPushButton::clicked, this,
            [this] { windows::ShowHelpWindow(context(), QStringLiteral("\\server.rtf")); });

    // The drawing pad.
    connect(m_ui->picME, &widgets::DrawingPad::strokePiece, m_client.get(), &ChatClient::sendDraw);
    common::connectPenSettings(this, {m_ui->picME, m_ui->pCol, m_ui->txtWidth, m_ui->Slider1, m_ui->Shape3},
                               [this](qint32 color) { m_client->sendPenColor(color); });
    connect(m_ui->txtWidth, &QLineEdit::textChanged, this, &frmMain2::setPenWidthText);
    connect(m_ui->cmdClear, &QPushButton::clicked, this, [this] {
        m_ui->picME->clear();
        m_client->sendClearOwn();
    });
    // Clears only the local copy of the other's drawing; nothing is sent.
    connect(m_ui->Command22, &QPushButton::clicked, m_ui->picOther, &widgets::DrawingPad::clear);

    // Settings tab.
    wireSettings();
    connect(m_ui->chkPeerLink, &QCheckBox::toggled, this, &frmMain2::setPeerLink);
    connect(m_ui->lstUsers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_client->chooseUser(m_ui->lstUsers->row(item)); });
    connect(m_ui->cmdRefresh, &QPushButton::clicked, m_client.get(), &ChatClient::refreshUserList);
}

bool frmMain2::eventFilter(QObject* watched, QEvent* event)
{
    // Test keys are checked first; a key testKey handles goes no further.
    if (event->type() == QEvent::KeyPress && testKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return windows::ChatClientWindow::eventFilter(watched, event);
}

void frmMain2::onLoad()
{
    m_ui->lblST->setText(QStringLiteral("Idle"));
    m_ui->StatusBar1[2]->setText(QHostInfo::localHostName());
    // Panels 2 and 3 show this computer's host name and address; panel 0 holds status messages.
    m_ui->StatusBar1[3]->setText(widgets::localIpAddress());

    // Settings load before both tab widgets return to their first page.
    loadSettings();
    m_ui->SSTab1->setCurrentIndex(0);
    m_ui->MsgTab->setCurrentIndex(0);
}

void frmMain2::onQueryUnload()
{
    m_client->setNickname(m_ui->txtNick->text());
    // The client leaves first, with the nickname as typed; only the closing fields are saved, the
    // character set as 1 for traditional and 0 for simplified.
    m_client->leave();
    m_record[F::RemoteHost] = m_ui->TxtRemoteHost->text();
    m_record[F::Nickname] = m_ui->txtNick->text();
    m_record[F::StudentId] = m_ui->TxtStudentId->text();
    m_record[F::CharacterSet] = m_settings->traditional() ? 1 : 0;
    m_record[F::AllowPeerLink] = m_ui->chkPeerLink->isChecked();
    save(ClientSettings::closingFields());
}

// ---- what the engine shows

void frmMain2::appendToPane(Pane pane, const QString& text)
{
    switch (pane) {
    case Pane::Chat: common::appendToPane(m_ui->txtChat, text); break;
    case Pane::Chinese: m_chinese->showReceived(text); break;
    case Pane::Pinyin: m_pinyin->showReceived(text); break;
    case Pane::Multi: m_multi->showReceived(text); break;
    }
}

void frmMain2::clearUserList()
{
    m_ui->lstUsers->clear();
}

void frmMain2::addUser(const QString& name)
{
    m_ui->lstUsers->addItem(name);
}

void frmMain2::drawOtherLine(const QLineF& line, const Pen& pen)
{
    m_ui->picOther->drawLine(line, pen.width, widgets::colorOf(OleColor::fromStored(pen.color)));
}

void frmMain2::clearOther()
{
    m_ui->picOther->clear();
}

void frmMain2::setConnectButton(const QString& caption, bool enabled)
{
    m_ui->cmdConnect->setText(caption);
    m_ui->cmdConnect->setEnabled(enabled);
    // Any button update while disconnected tells the test client, which ignores it unless logged
    // in; m_test is checked since it may not exist yet.
    if (m_test && !m_client->isConnected())
        m_test->connectionClosed();
}

void frmMain2::setStateText(const QString& text)
{
    m_ui->lblST->setText(text);
}

void frmMain2::setStatusMessage(const QString& text)
{
    m_ui->StatusBar1[0]->setText(text);
}

void frmMain2::showNickname(const QString& nick)
{
    m_ui->txtNick->setText(nick);
}

void frmMain2::focusNickname()
{
    m_ui->txtNick->setFocus();
}

void frmMain2::reportError(const QString& title, const QString& text)
{
    // With no dialog service the error is not shown.
    if (context().dialogs)
        context().dialogs->message(this, title, text, platform::Dialogs::Icon::Critical);
}

// ---- sends

void frmMain2::Command10_Click()
{
    m_client->setNickname(m_ui->txtNick->text());
    // The line is emptied only when sent, so a refused line stays for another try.
    if (m_client->sendChat(m_ui->TxtMe->currentText()))
        m_ui->TxtMe->clearEditText();
    m_ui->TxtMe->setFocus();
}

void frmMain2::Command8_Click()
{
    m_client->setNickname(m_ui->txtNick->text());
    // The composed line is kept when refused, but the input box is always emptied.
    if (m_client->sendChineseChat(m_chinese->code(), m_chinese->line()))
        m_chinese->clearLine();
    m_chinese->clearInput();
    m_chinese->focusInput();
}

void frmMain2::Command9_Click()
{
    m_client->setNickname(m_ui->txtNick->text());
    if (m_client->sendPinyinChat(m_pinyin->code(), m_pinyin->line()))
        m_pinyin->clearLine();
}

void frmMain2::Command5_Click()
{
    m_client->setNickname(m_ui->txtNick->text());
    // The line is finished before its code and text are read, so both include the last input.
    m_multi->finishLine();
    if (m_client->sendMultiChat(m_multi->code(), m_multi->line()))
        m_multi->clearLine();
    m_multi->focusInput();
}

const QString& frmMain2::chineseCode() const
{
    return m_chinese->code();
}

const QString& frmMain2::pinyinCode() const
{
    return m_pinyin->code();
}

const QString& frmMain2::multiCode() const
{
    return m_multi->code();
}

void frmMain2::setPenWidthText(const QString& text)
{
    const auto width = ChatClient::penWidthOf(text);
    // Text that is no valid width changes neither the pad nor the peers, for instance while a
    // number is half typed.
    if (!width)
        return;
    m_ui->picME->setPenWidth(*width);
    m_client->sendPenWidth(text);
}

// ---- the message board

void frmMain2::boardRows(protocol::MessageId id, const QString& rows)
{
    if (id == protocol::MessageId::MsgArray1) {
        // Subject rows are only stored; the board redraws when the reply rows arrive, from both
        // together.
        m_received.takeSubjects(rows);
        return;
    }
    m_received.takeReplies(rows);
    m_board->showEntries(m_received.entries());
}

void frmMain2::showBoardWait(const QString& text)
{
    m_board->showWaiting(text);
}

bool frmMain2::postToBoard(const common::BoardCompose& post, bool reply, QString* error)
{
    const QString button = reply ? QStringLiteral("Reply") : QStringLiteral("New Subject");
    // error must not be null. Pace is checked only when connected; a refused pace leaves the draft
    // with the reason.
    if (m_client->isConnected()) {
        // A post past the server's rate would be refused there, its draft gone.
        if (const QString why = m_boardPace.refusal(button); !why.isEmpty()) {
            *error = why;
            return false;
        }
        const bool sent = reply ? m_client->sendBoardReply(QString::number(post.replySubjectId()), post.heading.code(),
                                                           post.message.code())
                                : m_client->sendBoardSubject(post.heading.code(), post.message.code());
        if (sent) {
            // Only a post that went out counts towards the pace.
            m_boardPace.posted();
            return true;
        }
    }
    *error = QStringLiteral("The post was not sent: you are not connected to the teacher. It is kept; connect "
                            "and press \"%1\" again.")
                 .arg(button);
    return false;
}

// ---- the peer link

void frmMain2::setPeerLink(bool on)
{
    QString error;
    if (m_client->peerLink().setAllowed(on, &error))
        return;
    setStatusMessage(error);
    // Signals are blocked so unchecking does not call setPeerLink again with false.
    const QSignalBlocker quiet(m_ui->chkPeerLink);
    m_ui->chkPeerLink->setChecked(false);
}

} // namespace chat::client

#include "chat/client/ui/frmMain2.h"

#include "chat/classroom/ui/BoardTab.h"
#include "chat/client/ui/ToneBox.h"
#include "chat/protocol/CodeItems.h"
#include "input/CharacterIndex.h"
#include "input/ui/PinyinBox.h"
#include "platform/OleColor.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"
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
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>

namespace chat::client {

using platform::OleColor;
using F = ClientSettings::Field;

namespace {

OleColor stored(const QVariant& value, std::uint32_t fallback)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    return ok ? OleColor::fromStored(v) : OleColor(fallback);
}

} // namespace

frmMain2::frmMain2(platform::AppContext& context) : frmMain2(context, ClientOptions{}) {}

frmMain2::frmMain2(platform::AppContext& context, ClientOptions options)
    : windows::ChatClientWindow(context)
    , m_record(ClientSettings::defaults())
{
    build();
    m_client = std::make_unique<ChatClient>(*this, std::move(options));
    m_client->parser().setBoardHandler(this);
    wire();
    wireTest();
}

frmMain2::~frmMain2()
{
    m_client->parser().setTestHandler(nullptr);
}

void frmMain2::wire()
{
    auto& index = input::characterIndex();
    auto chinese = input::PinyinBox::lineTarget(TextBox3, &m_chineseCode);
    chinese.send = [this] { Command8_Click(); };
    m_chineseInput = new input::PinyinBox(TextBox2, Label5, input::PinyinBoxPolicy::clientChat(), chinese, index);

    auto multi = input::PinyinBox::lineTarget(TextBox8, &m_multiCode);
    multi.send = [this] { Command5_Click(); };
    m_multiInput = new input::PinyinBox(TextBox6, Label7, input::PinyinBoxPolicy::clientMultiChat(), multi, index);

    new ToneBox(Text2, &m_pinyinCode, [this](bool) { Command9_Click(); });
    new ToneBox(TextBox9, &m_multiCode, [this](bool shift) {
        if (shift) {
            Command5_Click();
            return;
        }
        TextBox8->setText(TextBox8->text() + u' ' + TextBox9->text());
        TextBox9->clear();
    });
    connect(Text4, &QLineEdit::returnPressed, this, [this] {
        m_multiCode += protocol::code::wordItem(Text4->text());
        TextBox8->setText(TextBox8->text() + u' ' + Text4->text());
        Text4->clear();
    });
    Text4->installEventFilter(this);

    // Main tab.
    connect(Command10, &QPushButton::clicked, this, &frmMain2::Command10_Click);
    connect(TxtMe->lineEdit(), &QLineEdit::returnPressed, this, &frmMain2::Command10_Click);
    connect(Command1, &QPushButton::clicked, txtChat, &QPlainTextEdit::clear);
    connect(cmdConnect, &QPushButton::clicked, this, [this] {
        m_client->setNickname(txtNick->text());
        m_client->setRemoteHost(TxtRemoteHost->text());
        m_client->pressConnectButton();
    });
    connect(txtNick, &QLineEdit::returnPressed, this, [this] {
        m_client->setNickname(txtNick->text());
        m_client->confirmNickname();
    });
    connect(Command17, &QPushButton::clicked, this,
            [this] { windows::ShowHelpWindow(context(), QStringLiteral("\\server.rtf")); });

    // The drawing pad.
    connect(picME, &widgets::DrawingPad::strokePiece, m_client.get(), &ChatClient::sendDraw);
    connect(pCol, &widgets::ColorPalette::picked, this, [this](const QColor& c) {
        picME->setPenColor(c);
        Shape3->setFillColor(OleColor::fromQColor(c));
        m_client->sendPenColor(OleColor::fromQColor(c).stored());
    });
    connect(txtWidth, &QLineEdit::textChanged, this, &frmMain2::setPenWidthText);
    connect(Slider1, &QSlider::valueChanged, this, [this](int value) {
        txtWidth->setText(QString::number(value));
        const int side = platform::twipsToPixels(this, value * 15);
        Shape3->setFixedSize(side, side);
    });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        picME->clear();
        m_client->sendClearOwn();
    });
    connect(Command22, &QPushButton::clicked, picOther, &widgets::DrawingPad::clear);

    // Chat tabs.
    connect(Command8, &QPushButton::clicked, this, &frmMain2::Command8_Click);
    connect(Command14, &QPushButton::clicked, this, [this] {
        TextBox3->clear();
        TextBox2->clear();
        m_chineseInput->engine().textChanged(QString(), 0);
        m_chineseCode.clear();
    });
    connect(Command13, &QPushButton::clicked, txtChinaChat, &QTextEdit::clear);
    connect(Command9, &QPushButton::clicked, this, &frmMain2::Command9_Click);
    connect(Command11, &QPushButton::clicked, this, [this] {
        Text2->clear();
        m_pinyinCode.clear();
    });
    connect(Command12, &QPushButton::clicked, Txtpinyin, &QTextEdit::clear);
    connect(Command5, &QPushButton::clicked, this, &frmMain2::Command5_Click);
    connect(Command15, &QPushButton::clicked, this, [this] {
        TextBox8->clear();
        TextBox6->clear();
        m_multiInput->engine().textChanged(QString(), 0);
        TextBox9->clear();
        Text4->clear();
        m_multiCode.clear();
    });
    connect(Command16, &QPushButton::clicked, TextBox7, &QTextEdit::clear);

    // Settings tab.
    connect(ChineseFontRow, &widgets::FontRow::changeRequested, this, [this] { chooseFont(true); });
    connect(OtherFontRow, &widgets::FontRow::changeRequested, this, [this] { chooseFont(false); });
    connect(Picture1, &widgets::ColorPalette::picked, this, &frmMain2::pickColor);
    connect(Command3, &QPushButton::clicked, this, &frmMain2::resetColors);
    connect(ChineseChar, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(false);
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setCharacterSet(true);
    });
    connect(chkPeerLink, &QCheckBox::toggled, this, &frmMain2::setPeerLink);
    connect(lstUsers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_client->chooseUser(lstUsers->row(item)); });
    connect(cmdRefresh, &QPushButton::clicked, m_client.get(), &ChatClient::refreshUserList);
}

bool frmMain2::eventFilter(QObject* watched, QEvent* event)
{
    // Shift+Enter in the English box sends the multi chat.
    if (event->type() == QEvent::KeyPress && testKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == Text4 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ShiftModifier) {
            Command5_Click();
            return true;
        }
    }
    return windows::ChatClientWindow::eventFilter(watched, event);
}

void frmMain2::onLoad()
{
    lblST->setText(QStringLiteral("Idle"));
    StatusBar1[2]->setText(QHostInfo::localHostName());
    StatusBar1[3]->setText(widgets::localIpAddress());

    QString error;
    if (auto record = ClientSettings::load(context().folder.path(), &error))
        m_record = *record;
    else
        setStatusMessage(error);
    const ClientSettings::Record design = ClientSettings::defaults();
    auto field = [&](F f) { return m_record[f].isNull() ? design[f] : m_record[f]; };

    auto fontOf = [&](F name, F size, F bold, F underline) {
        return widgets::FontRow::storedFont(m_dialogFont, field(name), field(size), field(bold), field(underline));
    };
    m_dialogFont = fontOf(F::ChineseFontName, F::ChineseFontSize, F::ChineseBold, F::ChineseUnderline);
    ChineseFont();
    m_dialogFont = fontOf(F::OtherFontName, F::OtherFontSize, F::OtherBold, F::OtherUnderline);
    NormalFont();

    Shape1->setFillColor(stored(field(F::BackColor), 0x80000001u));
    Shape2->setFillColor(stored(field(F::TextColor), 0x80000005u));
    Shape5->setFillColor(stored(m_record[F::LabelBackColor], 0x00C0FFFFu));
    Shape4->setFillColor(stored(m_record[F::LabelTextColor], 0x8000000Du));
    setLabelStrips(widgets::colorOf(Shape5->fillColor()), widgets::colorOf(Shape4->fillColor()), true, true);

    TxtStudentId->setText(m_record[F::StudentId].toString());
    TxtRemoteHost->setText(field(F::RemoteHost).toString());
    txtNick->setText(field(F::Nickname).toString());
    m_client->setNickname(txtNick->text());
    m_client->setRemoteHost(TxtRemoteHost->text());
    if (ClientSettings::isTraditional(m_record[F::CharacterSet]))
        Option1->setChecked(true);
    else
        setCharacterSet(false);
    chkPeerLink->setChecked(ClientSettings::isYes(m_record[F::AllowPeerLink]));
    OcxColors();
    SSTab1->setCurrentIndex(0);
    MsgTab->setCurrentIndex(0);
}

void frmMain2::onQueryUnload()
{
    m_client->setNickname(txtNick->text());
    m_client->leave();
    m_record[F::RemoteHost] = TxtRemoteHost->text();
    m_record[F::Nickname] = txtNick->text();
    m_record[F::StudentId] = TxtStudentId->text();
    m_record[F::CharacterSet] = Option1->isChecked() ? 1 : 0;
    m_record[F::AllowPeerLink] = chkPeerLink->isChecked();
    save(ClientSettings::closingFields());
}

void frmMain2::save(const QList<ClientSettings::Field>& fields)
{
    QString error;
    if (!ClientSettings::save(context().folder.path(), m_record, fields, &error))
        setStatusMessage(error);
}

// ---- what the engine shows

void frmMain2::appendToPane(Pane pane, const QString& text)
{
    switch (pane) {
    case Pane::Chat: widgets::appendToPane(txtChat, text); break;
    case Pane::Chinese:
        widgets::appendToPane(txtChinaChat, text);
        TextBox2->setFocus();
        break;
    case Pane::Pinyin:
        widgets::appendToPane(Txtpinyin, text);
        Text2->setFocus();
        break;
    case Pane::Multi:
        widgets::appendToPane(TextBox7, text);
        TextBox7->setFocus();
        break;
    }
}

void frmMain2::clearUserList()
{
    lstUsers->clear();
}

void frmMain2::addUser(const QString& name)
{
    lstUsers->addItem(name);
}

void frmMain2::drawOtherLine(const QLineF& line, const Pen& pen)
{
    picOther->drawLine(line, pen.width, widgets::colorOf(OleColor::fromStored(pen.color)));
}

void frmMain2::clearOther()
{
    picOther->clear();
}

void frmMain2::setConnectButton(const QString& caption, bool enabled)
{
    cmdConnect->setText(caption);
    cmdConnect->setEnabled(enabled);
    if (m_test && !m_client->isConnected())
        m_test->connectionClosed();
}

void frmMain2::setStateText(const QString& text)
{
    lblST->setText(text);
}

void frmMain2::setStatusMessage(const QString& text)
{
    StatusBar1[0]->setText(text);
}

void frmMain2::showNickname(const QString& nick)
{
    txtNick->setText(nick);
}

void frmMain2::focusNickname()
{
    txtNick->setFocus();
}

void frmMain2::reportError(const QString& title, const QString& text)
{
    if (context().dialogs)
        context().dialogs->message(this, title, text, platform::Dialogs::Icon::Critical);
}

// ---- sends

void frmMain2::Command10_Click()
{
    m_client->setNickname(txtNick->text());
    if (m_client->sendChat(TxtMe->currentText()))
        TxtMe->clearEditText();
    TxtMe->setFocus();
}

void frmMain2::Command8_Click()
{
    m_client->setNickname(txtNick->text());
    if (m_client->sendChineseChat(m_chineseCode, TextBox3->text())) {
        TextBox3->clear();
        m_chineseCode.clear();
    }
    TextBox2->clear();
    m_chineseInput->engine().textChanged(QString(), 0);
    Label5->clear();
    TextBox2->setFocus();
}

void frmMain2::Command9_Click()
{
    m_client->setNickname(txtNick->text());
    if (m_client->sendPinyinChat(m_pinyinCode, Text2->text())) {
        Text2->clear();
        m_pinyinCode.clear();
    }
}

void frmMain2::Command5_Click()
{
    m_client->setNickname(txtNick->text());
    if (m_client->sendMultiChat(m_multiCode, TextBox8->text())) {
        TextBox8->clear();
        m_multiCode.clear();
    }
    TextBox6->setFocus();
}

void frmMain2::setPenWidthText(const QString& text)
{
    const auto width = ChatClient::penWidthOf(text);
    if (!width)
        return;
    picME->setPenWidth(*width);
    m_client->sendPenWidth(text);
}

// ---- the message board

void frmMain2::boardRows(protocol::MessageId id, const QString& rows)
{
    if (id == protocol::MessageId::MsgArray1) {
        m_received.takeSubjects(rows);
        return;
    }
    m_received.takeReplies(rows);
    m_board->showEntries(m_received.entries());
}

bool frmMain2::postToBoard(const classroom::BoardCompose& post, bool reply, QString* error)
{
    const bool sent = m_client->isConnected()
                      && (reply ? m_client->sendBoardReply(QString::number(post.replySubjectId()), post.heading.code(),
                                                           post.message.code())
                                : m_client->sendBoardSubject(post.heading.code(), post.message.code()));
    if (!sent)
        *error = QStringLiteral("The post was not sent: you are not connected to the teacher. It is kept; connect "
                                "and press \"%1\" again.")
                     .arg(reply ? QStringLiteral("Reply") : QStringLiteral("New Subject"));
    return sent;
}

// ---- fonts, colours, character set, peer link

QList<QWidget*> frmMain2::chineseFontBoxes() const
{
    return QList<QWidget*>{txtChinaChat, TextBox3, TextBox7, TextBox8, TextBox9, Txtpinyin,
                           Text2,        Label5,   Label7,   Label3,   TextBox5, TextBox4}
           + m_board->chineseBoxes();
}

QList<QWidget*> frmMain2::otherFontBoxes() const
{
    return QList<QWidget*>{txtChat, TxtMe, TextBox2, TextBox6, Text4, lstUsers, TextBox1, TextBox10}
           + m_board->otherBoxes();
}

void frmMain2::ChineseFont()
{
    for (QWidget* box : chineseFontBoxes())
        box->setFont(m_dialogFont);
    ChineseFontRow->showFont(m_dialogFont);
}

void frmMain2::NormalFont()
{
    OtherFontRow->showFont(m_dialogFont);
    for (QWidget* box : otherFontBoxes())
        box->setFont(m_dialogFont);
}

void frmMain2::OcxColors()
{
    widgets::colorControls(this, widgets::colorOf(Shape1->fillColor()), widgets::colorOf(Shape2->fillColor()));
}

void frmMain2::chooseFont(bool chinese)
{
    const auto chosen = widgets::FontRow::askFont(context().dialogs, this, m_dialogFont,
                                                  chinese ? txtChinaChat->font() : TxtMe->font());
    if (!chosen)
        return;
    m_dialogFont = *chosen;
    const QList<F>& fields = chinese ? ClientSettings::chineseFontFields() : ClientSettings::otherFontFields();
    chinese ? ChineseFont() : NormalFont();
    m_record[fields[0]] = m_dialogFont.family();
    m_record[fields[1]] = m_dialogFont.pointSizeF();
    m_record[fields[2]] = m_dialogFont.bold();
    m_record[fields[3]] = m_dialogFont.underline();
    save(fields);
}

void frmMain2::setLabelStrips(const QColor& back, const QColor& fore, bool setBack, bool setFore)
{
    for (QWidget* strip : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(headingLabel)}) {
        if (setBack)
            widgets::setBackColor(strip, back);
        if (setFore)
            widgets::setForeColor(strip, fore);
    }
}

void frmMain2::pickColor(const QColor& color)
{
    const OleColor c = OleColor::fromQColor(color);
    QList<F> fields;
    if (Radiocolor[0]->isChecked()) {
        Shape1->setFillColor(c);
        widgets::colorControls(this, color, std::nullopt);
        m_record[F::BackColor] = Shape1->fillColor().stored();
        fields << F::BackColor;
    } else if (Radiocolor[1]->isChecked()) {
        Shape2->setFillColor(c);
        widgets::colorControls(this, std::nullopt, color);
    } else if (Radiocolor[2]->isChecked()) {
        setLabelStrips(color, color, true, false);
        Shape5->setFillColor(c);
        m_record[F::LabelBackColor] = Shape5->fillColor().stored();
        fields << F::LabelBackColor;
    } else if (Radiocolor[3]->isChecked()) {
        setLabelStrips(color, color, false, true);
        Shape4->setFillColor(c);
        m_record[F::LabelTextColor] = Shape4->fillColor().stored();
        fields << F::LabelTextColor;
    }
    m_record[F::TextColor] = Shape2->fillColor().stored();
    fields << F::TextColor;
    save(fields);
}

void frmMain2::resetColors()
{
    Shape1->setFillColor(OleColor(0x80000001u));
    Shape2->setFillColor(OleColor(0x80000005u));
    m_record[F::BackColor] = Shape1->fillColor().stored();
    m_record[F::TextColor] = Shape2->fillColor().stored();
    save({F::BackColor, F::TextColor});
    OcxColors();
}

void frmMain2::setCharacterSet(bool traditional)
{
    input::characterIndex().loadWithCodeTexts(traditional);
}

void frmMain2::setPeerLink(bool on)
{
    QString error;
    if (m_client->peerLink().setAllowed(on, &error))
        return;
    setStatusMessage(error);
    const QSignalBlocker quiet(chkPeerLink);
    chkPeerLink->setChecked(false);
}

} // namespace chat::client

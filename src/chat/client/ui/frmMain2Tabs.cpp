// The window's controls, tab by tab.
#include "chat/client/ui/frmMain2.h"
#include "platform/ui/PlainLabel.h"

#include "chat/client/ui/frmMain2Controls.h"
#include "chat/common/ui/BoardTab.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/ChatStatusBar.h"
#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/ChineseChatTab.h"
#include "chat/common/ui/MultiChatTab.h"
#include "chat/common/ui/PinyinChatTab.h"
#include "chat/protocol/Limits.h"
#include "input/CharacterIndex.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorApply.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/ToneVowelFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace chat::client {

namespace {

using widgets::named;

// Shorthand for a named push button with a caption, under the given parent.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named<QPushButton>(parent, name, caption);
}

using common::CandidateLine;

// The student's chat tabs: the candidate lines as coloured strips above the
// conversations; Enter sends from the empty Chinese box and from the pinyin
// box, Shift+Enter from the multi chat's boxes.
const common::ChineseChatTab::Design kChinese{
    {{"Command8", "Send"}, {"Command14", "Clear input"}, {"Command13", "Clear chat"}},
    CandidateLine::StripAbove,
    input::PinyinBoxPolicy::clientChat(),
};
// Button names and captions in order: send, clear input, clear chat.
const common::PinyinChatTab::Design kPinyin{
    {{"Command9", "Send"}, {"Command11", "Clear Input"}, {"Command12", "Clear chat"}},
    true,
};
// Command5 is the multi chat's send button, the one Command5_Click serves.
const common::MultiChatTab::Design kMulti{
    {{"Command5", "Send"}, {"Command15", "Clear"}, {"Command16", "Clear chat"}},
    "Label7",
    CandidateLine::StripAbove,
    input::PinyinBoxPolicy::clientMultiChat(),
    true,
};

// The student's settings: the frames one under the other beside the user
// list, with the colours of the Chinese label strips.
const common::ChatSettingsTab::Design kSettings{
    .chineseFont = {0, 0},
    .otherFont = {1, 0},
    .colors = {2, 0},
    .characters = {3, 0},
    .sources = {3, 1},
    .rowStretch = {},
    .columnStretch = {{0, 3}, {1, 2}},
    .labelColors = true,
    .sizeOpensDialog = false,
};

} // namespace

// Builds every tab in display order: Main, Chinese chat, Multi chat, Test, Pinyin chat, Msg board,
// Settings, so the tab indexes follow this order. The builders fill m_ui and the member tab
// pointers, which the later wiring and settings code dereference.
void frmMain2::build()
{
    setWindowTitle(QStringLiteral("Brushtalk Version 2.0"));
    // A fixed-size window with only a title and a close button; the MSWindows hint asks Windows
    // for the thin border of a fixed-size dialog.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    // No bottom margin, so the status bar sits on the window's lower edge.
    outer->setContentsMargins(4, 4, 4, 0);
    m_ui->SSTab1 = named<QTabWidget>(this, "SSTab1");
    // Stretch 1 gives the tab widget all the height the status bar does not take.
    outer->addWidget(m_ui->SSTab1, 1);
    m_ui->SSTab1->addTab(buildMainTab(), QStringLiteral("Main"));
    // One character index serves the Chinese and multi chat tabs, the board, the settings tab and,
    // in wireTest, the answer box.
    auto& index = input::characterIndex();
    m_chinese = new common::ChineseChatTab(kChinese, index);
    m_ui->SSTab1->addTab(m_chinese, QStringLiteral("Chinese chat"));
    m_multi = new common::MultiChatTab(kMulti, index);
    m_ui->SSTab1->addTab(m_multi, QStringLiteral("Multi chat"));
    m_ui->SSTab1->addTab(buildTestTab(), QStringLiteral("Test"));
    m_pinyin = new common::PinyinChatTab(kPinyin);
    m_ui->SSTab1->addTab(m_pinyin, QStringLiteral("Pinyin chat"));
    m_ui->SSTab1->addTab(buildBoardTab(), QStringLiteral("Msg board"));
    m_ui->SSTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    const common::ChatStatusBar status(this, 0, 4);
    // The bar's panels are copied into StatusBar1, and the bar widget itself goes under the tabs.
    m_ui->StatusBar1 = status.panels;
    outer->addWidget(status.bar);

    // The design size is given in twips and converted for this window.
    const QSize design(platform::twipsToPixels(this, 10050), platform::twipsToPixels(this, 7770));
    // expandedTo takes the larger value in each dimension. If the contents' hint is wider but
    // shorter than the design, the width comes from the hint and the height from the design. The
    // result is then fixed, so the window cannot be resized.
    setFixedSize(design.expandedTo(sizeHint()));
}

QWidget* frmMain2::buildMainTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    m_ui->picOther = named<widgets::DrawingPad>(tab, "picOther");
    // Both pads are pinned to their own size hint, so the layout never stretches the drawings.
    m_ui->picOther->setFixedSize(m_ui->picOther->sizeHint());
    m_ui->picME = named<widgets::DrawingPad>(tab, "picME");
    m_ui->picME->setFixedSize(m_ui->picME->sizeHint());
    // Only the student's own pad is enabled for strokes here and shows a crosshair; picOther is
    // not.
    m_ui->picME->setStrokesEnabled(true);
    m_ui->picME->setCursor(Qt::CrossCursor);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("Teacher's drawing"), m_ui->picOther), 0, 0);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("My drawing"), m_ui->picME), 0, 1);

    // This group box shares the name Settings with the last tab but lies on Main. It holds the
    // connection, pen and clear controls.
    m_ui->Settings = named<QGroupBox>(tab, "Settings", QStringLiteral("Settings"));
    auto* form = new QGridLayout(m_ui->Settings);
    m_ui->txtNick = named<QLineEdit>(m_ui->Settings, "txtNick");
    m_ui->txtNick->setToolTip(QStringLiteral("Type a new name here and press Enter"));
    // Every chat line carries it: the room a line leaves for a name is this.
    m_ui->txtNick->setMaxLength(protocol::kMaxNickLength);
    m_ui->TxtRemoteHost = named<QLineEdit>(m_ui->Settings, "TxtRemoteHost");
    m_ui->cmdConnect = button(m_ui->Settings, "cmdConnect", QStringLiteral("Connect"));
    m_ui->Command17 = button(m_ui->Settings, "Command17", QStringLiteral("?"));
    m_ui->Command17->setToolTip(QStringLiteral("Help"));
    // A square help button, sized through the same twips conversion as the window.
    m_ui->Command17->setFixedSize(platform::twipsToPixels(this, 495), platform::twipsToPixels(this, 495));
    form->addWidget(new platform::PlainLabel(QStringLiteral("Nickname"), m_ui->Settings), 0, 0);
    // The name and host boxes span columns 1 and 2 of the form; Connect spans columns 0 and 1
    // beside the help button.
    form->addWidget(m_ui->txtNick, 0, 1, 1, 2);
    form->addWidget(new platform::PlainLabel(QStringLiteral("Remote host"), m_ui->Settings), 1, 0);
    form->addWidget(m_ui->TxtRemoteHost, 1, 1, 1, 2);
    form->addWidget(m_ui->cmdConnect, 2, 0, 1, 2);
    form->addWidget(m_ui->Command17, 2, 2);

    // Starts at 10 to match the slider's starting value below.
    m_ui->txtWidth = named<QLineEdit>(m_ui->Settings, "txtWidth", QStringLiteral("10"));
    m_ui->txtWidth->setMaximumWidth(50);
    m_ui->Slider1 = named<QSlider>(m_ui->Settings, "Slider1", Qt::Vertical);
    // Widths run from 1 to the protocol's largest pen width.
    m_ui->Slider1->setRange(1, protocol::kMaxPenWidth);
    m_ui->Slider1->setValue(10);
    // Inverting a vertical slider puts the minimum at the top, so wider pens lie lower.
    m_ui->Slider1->setInvertedAppearance(true);
    m_ui->Slider1->setMaximumHeight(70);
    m_ui->Shape3 = named<widgets::ColorSwatch>(m_ui->Settings, "Shape3");
    m_ui->Shape3->setFixedSize(platform::twipsToPixels(this, 150), platform::twipsToPixels(this, 150));
    // The palette is built around a colour spectrum.
    m_ui->pCol = named<widgets::ColorPalette>(m_ui->Settings, "pCol", widgets::ColorSpectrum::make());
    form->addWidget(new platform::PlainLabel(QStringLiteral("Pen width"), m_ui->Settings), 3, 0);
    form->addWidget(m_ui->txtWidth, 3, 1);
    form->addWidget(m_ui->Shape3, 3, 2, Qt::AlignCenter);
    form->addWidget(m_ui->pCol, 4, 0, 1, 2);
    form->addWidget(m_ui->Slider1, 4, 2, Qt::AlignHCenter);
    m_ui->cmdClear = button(m_ui->Settings, "cmdClear", QStringLiteral("Clear own"));
    m_ui->Command22 = button(m_ui->Settings, "Command22", QStringLiteral("Clear other"));
    form->addWidget(m_ui->cmdClear, 5, 0);
    form->addWidget(m_ui->Command22, 5, 1, 1, 2);
    // The group takes column 2 across rows 0 and 1, beside the drawings and the chat below them.
    grid->addWidget(m_ui->Settings, 0, 2, 2, 1);

    m_ui->txtChat = common::chatPane(tab);
    m_ui->TxtMe = named<QComboBox>(tab, "TxtMe");
    m_ui->TxtMe->setEditable(true);
    // NoInsert keeps the combo from adding typed lines to its own list when Enter is pressed.
    m_ui->TxtMe->setInsertPolicy(QComboBox::NoInsert);
    m_ui->Command10 = button(tab, "Command10", QStringLiteral("Send"));
    m_ui->Command1 = button(tab, "Command1", QStringLiteral("Clear"));
    auto* chat = new QWidget(tab);
    auto* v = new QVBoxLayout(chat);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_ui->txtChat, 1);
    // The editable combo and the Send and Clear buttons share one row under the chat pane.
    v->addLayout(widgets::buttonRow(m_ui->TxtMe, {m_ui->Command10, m_ui->Command1}));
    // The chat spans the two drawing columns in row 1, the row that stretches.
    grid->addWidget(chat, 1, 0, 1, 2);

    m_ui->Lblusers = named<platform::PlainLabel>(tab, "Lblusers", QStringLiteral("Sending to user: everyone"));
    // Starts as Idle, in red text on a sunken panel.
    m_ui->lblST = named<platform::PlainLabel>(tab, "lblST", QStringLiteral("Idle"));
    m_ui->lblST->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    widgets::setForeColor(m_ui->lblST, QColor(255, 0, 0));
    auto* states = new QHBoxLayout;
    states->addWidget(m_ui->Lblusers, 1);
    states->addWidget(m_ui->lblST, 1);
    // The user and state labels share row 2 across all three columns, stretched equally.
    grid->addLayout(states, 2, 0, 1, 3);
    grid->setRowStretch(1, 1);
    return tab;
}

// Builds the test tab: the transcript with a label strip above it, the log-in, registration and
// send frames beside it, and the two answer frames across the bottom.
QWidget* frmMain2::buildTestTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    // Label3 is handed later to the answer box's PinyinBox in wireTest.
    m_ui->Label3 = common::labelStrip(tab, "Label3");
    m_ui->TextBox5 = widgets::conversationPane(tab, "TextBox5");
    grid->addWidget(m_ui->Label3, 0, 0, 1, 2);
    grid->addWidget(m_ui->TextBox5, 1, 0);

    // The red buttons turn green once the teacher accepts.
    const QString red = QStringLiteral("background-color: #ff0000;");
    auto* side = new QVBoxLayout;
    auto* login = named<QGroupBox>(tab, "FrameLogin", QStringLiteral("Log in to test with your ID"));
    auto* l = new QHBoxLayout(login);
    m_ui->TxtStudentId = named<QLineEdit>(login, "TxtStudentId");
    m_ui->Command18 = button(login, "Command18", QStringLiteral("Connect"));
    // Command18 and Command19 both start red; showLoggedIn turns Command18 green or back to red.
    m_ui->Command18->setStyleSheet(red);
    l->addWidget(m_ui->TxtStudentId, 1);
    l->addWidget(m_ui->Command18);
    auto* create = named<QGroupBox>(tab, "FrameCreate", QStringLiteral("Create Student ID"));
    auto* c = new QHBoxLayout(create);
    m_ui->Command19 = button(create, "Command19", QStringLiteral("Create"));
    m_ui->Command19->setStyleSheet(red);
    m_ui->Text5 = named<QLineEdit>(create, "Text5");
    // Filled only by showNewId; the student cannot type here.
    m_ui->Text5->setEnabled(false);
    // Disabled, yet the id the teacher gave must read clearly: black on the
    // pale yellow, not the style's faint grey of a disabled box.
    m_ui->Text5->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffffc0; color: #000000; }"));
    c->addWidget(m_ui->Command19);
    c->addWidget(m_ui->Text5, 1);
    auto* send = named<QGroupBox>(tab, "FrameSend", QStringLiteral("Send"));
    auto* sv = new QVBoxLayout(send);
    m_ui->Command6 = button(send, "Command6", QStringLiteral("Send your answer"));
    sv->addWidget(m_ui->Command6);
    side->addWidget(login);
    side->addWidget(create);
    side->addWidget(send);
    side->addStretch(1);
    grid->addLayout(side, 1, 1);

    auto* chinese = named<QGroupBox>(tab, "FrameChineseAnswer", QStringLiteral("Chinese answer"));
    auto* ch = new QGridLayout(chinese);
    m_ui->TextBox1 = named<QLineEdit>(chinese, "TextBox1");
    m_ui->TextBox4 = named<QLineEdit>(chinese, "TextBox4");
    // Read-only: the Chinese answer is built through the pinyin box below, and this box only
    // previews it.
    m_ui->TextBox4->setReadOnly(true);
    m_ui->Command20 = button(chinese, "Command20", QStringLiteral("Clear input"));
    ch->addWidget(widgets::captionedAbove(chinese, QStringLiteral("Preview"), m_ui->TextBox4), 0, 0, 1, 2);
    ch->addWidget(widgets::captionedAbove(chinese, QStringLiteral("Enter pinyin"), m_ui->TextBox1), 1, 0);
    ch->addWidget(m_ui->Command20, 1, 1, Qt::AlignBottom);

    auto* latin = named<QGroupBox>(tab, "FrameLatinAnswer", QStringLiteral("English and Pinyin answer"));
    auto* la = new QGridLayout(latin);
    m_ui->Textbox11 = named<QLineEdit>(latin, "Textbox11");
    // The pinyin answer uses a font from withToneVowels, because testKey turns tone digits into
    // marked vowels in this box.
    m_ui->Textbox11->setFont(widgets::withToneVowels(QFont(QStringLiteral("Times New Roman"), 14)));
    m_ui->Command21 = button(latin, "Command21", QStringLiteral("Clear input"));
    m_ui->TextBox10 = named<QLineEdit>(latin, "TextBox10");
    // Command24 clears the transcript TextBox5, not an answer box; wireTest makes that connection.
    m_ui->Command24 = button(latin, "Command24", QStringLiteral("Clear Test"));
    la->addWidget(widgets::captionedAbove(latin, QStringLiteral("Pinyin"), m_ui->Textbox11), 0, 0);
    la->addWidget(m_ui->Command21, 0, 1, Qt::AlignBottom);
    la->addWidget(widgets::captionedAbove(latin, QStringLiteral("English text"), m_ui->TextBox10), 1, 0);
    la->addWidget(m_ui->Command24, 1, 1, Qt::AlignBottom);

    auto* answers = new QHBoxLayout;
    answers->addWidget(chinese, 1);
    answers->addWidget(latin, 1);
    // The two answer frames share row 2 equally, below the transcript and the side frames.
    grid->addLayout(answers, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    // Row 1 and column 0 stretch, so the transcript takes any extra space.
    grid->setColumnStretch(0, 1);
    return tab;
}

QWidget* frmMain2::buildBoardTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    m_ui->MsgTab = named<QTabWidget>(tab, "MsgTab");
    v->addWidget(m_ui->MsgTab);
    common::BoardTab::Hooks hooks;
    // Refresh asks the client for the board. Posting goes through postToBoard, and its result and
    // error text pass back to the board tab unchanged.
    hooks.refresh = [this] { m_client->requestBoard(); };
    hooks.post = [this](const common::BoardCompose& post, bool reply, QString* error) {
        return postToBoard(post, reply, error);
    };
    hooks.headingEnterMovesFocus = true;
    m_board = new common::BoardTab(*this, m_ui->MsgTab, "Command7", std::move(hooks), input::characterIndex());
    // The reading page is added first, so the board opens on the messages.
    m_ui->MsgTab->addTab(m_board->readingPage(), QStringLiteral("Chinese Message Board"));
    m_ui->MsgTab->addTab(m_board->composePage(), QStringLiteral("Write new Message / Reply to message"));
    return tab;
}

QWidget* frmMain2::buildSettingsTab()
{
    // The check box and the users frame are made without a parent, and the settings tab takes them
    // into its layout.
    m_ui->chkPeerLink = named<QCheckBox>(nullptr, "chkPeerLink", QStringLiteral("Allow peer link"));
    m_ui->chkPeerLink->setToolTip(QStringLiteral("Let students of this classroom chat with you directly"));
    auto* users = named<QGroupBox>(nullptr, "FrameUsers", QStringLiteral("Users"));
    auto* u = new QVBoxLayout(users);
    m_ui->lstUsers = named<QListWidget>(users, "lstUsers");
    m_ui->cmdRefresh = button(users, "cmdRefresh", QStringLiteral("Refresh list"));
    u->addWidget(m_ui->lstUsers, 1);
    u->addWidget(m_ui->cmdRefresh);
    // The users frame goes at row 0, column 1, spanning three rows. It stands beside the font,
    // colour and character frames, with the sources frame under it at {3, 1}.
    m_settings = new common::ChatSettingsTab(kSettings, *this, input::characterIndex(), {{users, {0, 1, 3, 1}}},
                                             {m_ui->chkPeerLink});
    // The settings tab is itself the page added to SSTab1.
    return m_settings;
}

} // namespace chat::client

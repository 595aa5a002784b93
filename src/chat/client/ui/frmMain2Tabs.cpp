// The window's controls, tab by tab.
#include "chat/client/ui/frmMain2.h"

#include "chat/classroom/ui/BoardTab.h"
#include "input/CharacterIndex.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"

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
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace chat::client {

namespace {

using widgets::named;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named<QPushButton>(parent, name, caption);
}

// A Chinese label strip: the candidate line or a tab's heading.
QLabel* strip(QWidget* parent, const char* name)
{
    auto* l = named<QLabel>(parent, name);
    l->setAutoFillBackground(true);
    l->setMinimumHeight(28);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

void frmMain2::build()
{
    setWindowTitle(QStringLiteral("Brushtalk Version 2.0"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    SSTab1 = named<QTabWidget>(this, "SSTab1");
    outer->addWidget(SSTab1, 1);
    SSTab1->addTab(buildMainTab(), QStringLiteral("Main"));
    SSTab1->addTab(buildChineseTab(), QStringLiteral("Chinese chat"));
    SSTab1->addTab(buildMultiTab(), QStringLiteral("Multi chat"));
    SSTab1->addTab(buildTestTab(), QStringLiteral("Test"));
    SSTab1->addTab(buildPinyinTab(), QStringLiteral("Pinyin chat"));
    SSTab1->addTab(buildBoardTab(), QStringLiteral("Msg board"));
    SSTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    for (int i = 0; i < int(StatusBar1.size()); ++i) {
        StatusBar1[i] = new QLabel(bar);
        StatusBar1[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        StatusBar1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1[i]->setMinimumWidth(40);
        row->addWidget(StatusBar1[i], i == 0 ? 4 : 1);
    }
    outer->addWidget(bar);

    const QSize design(platform::twipsToPixels(this, 10050), platform::twipsToPixels(this, 7770));
    setFixedSize(design.expandedTo(sizeHint()));
}

QWidget* frmMain2::buildMainTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    picOther = named<widgets::DrawingPad>(tab, "picOther");
    picOther->setFixedSize(picOther->sizeHint());
    picME = named<widgets::DrawingPad>(tab, "picME");
    picME->setFixedSize(picME->sizeHint());
    picME->setStrokesEnabled(true);
    picME->setCursor(Qt::CrossCursor);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("Teacher's drawing"), picOther), 0, 0);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("My drawing"), picME), 0, 1);

    Settings = named<QGroupBox>(tab, "Settings", QStringLiteral("Settings"));
    auto* form = new QGridLayout(Settings);
    txtNick = named<QLineEdit>(Settings, "txtNick");
    TxtRemoteHost = named<QLineEdit>(Settings, "TxtRemoteHost");
    cmdConnect = button(Settings, "cmdConnect", QStringLiteral("Connect"));
    Command17 = button(Settings, "Command17", QStringLiteral("?"));
    Command17->setToolTip(QStringLiteral("Help"));
    Command17->setFixedSize(platform::twipsToPixels(this, 495), platform::twipsToPixels(this, 495));
    form->addWidget(new QLabel(QStringLiteral("Nickname"), Settings), 0, 0);
    form->addWidget(txtNick, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Remote host"), Settings), 1, 0);
    form->addWidget(TxtRemoteHost, 1, 1, 1, 2);
    form->addWidget(cmdConnect, 2, 0, 1, 2);
    form->addWidget(Command17, 2, 2);

    txtWidth = named<QLineEdit>(Settings, "txtWidth", QStringLiteral("10"));
    txtWidth->setMaximumWidth(50);
    Slider1 = named<QSlider>(Settings, "Slider1", Qt::Vertical);
    Slider1->setRange(1, 20);
    Slider1->setValue(10);
    Slider1->setInvertedAppearance(true);
    Slider1->setMaximumHeight(70);
    Shape3 = named<widgets::ColorSwatch>(Settings, "Shape3");
    Shape3->setFixedSize(platform::twipsToPixels(this, 150), platform::twipsToPixels(this, 150));
    pCol = named<widgets::ColorPalette>(Settings, "pCol", widgets::ColorSpectrum::make());
    form->addWidget(new QLabel(QStringLiteral("Pen width"), Settings), 3, 0);
    form->addWidget(txtWidth, 3, 1);
    form->addWidget(Shape3, 3, 2, Qt::AlignCenter);
    form->addWidget(pCol, 4, 0, 1, 2);
    form->addWidget(Slider1, 4, 2, Qt::AlignHCenter);
    cmdClear = button(Settings, "cmdClear", QStringLiteral("Clear own"));
    Command22 = button(Settings, "Command22", QStringLiteral("Clear other"));
    form->addWidget(cmdClear, 5, 0);
    form->addWidget(Command22, 5, 1, 1, 2);
    grid->addWidget(Settings, 0, 2, 2, 1);

    txtChat = named<QPlainTextEdit>(tab, "txtChat");
    txtChat->setReadOnly(true);
    TxtMe = named<QComboBox>(tab, "TxtMe");
    TxtMe->setEditable(true);
    TxtMe->setInsertPolicy(QComboBox::NoInsert);
    Command10 = button(tab, "Command10", QStringLiteral("Send"));
    Command1 = button(tab, "Command1", QStringLiteral("Clear"));
    auto* chat = new QWidget(tab);
    auto* v = new QVBoxLayout(chat);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(txtChat, 1);
    v->addLayout(widgets::buttonRow(TxtMe, {Command10, Command1}));
    grid->addWidget(chat, 1, 0, 1, 2);

    Lblusers = named<QLabel>(tab, "Lblusers", QStringLiteral("The user list is on the Settings tab"));
    lblST = named<QLabel>(tab, "lblST", QStringLiteral("Idle"));
    lblST->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* states = new QHBoxLayout;
    states->addWidget(Lblusers, 1);
    states->addWidget(lblST, 1);
    grid->addLayout(states, 2, 0, 1, 3);
    grid->setRowStretch(1, 1);
    return tab;
}

QWidget* frmMain2::buildChineseTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Label5 = strip(tab, "Label5");
    txtChinaChat = widgets::conversationPane(tab, "txtChinaChat");
    TextBox3 = named<QLineEdit>(tab, "TextBox3");
    TextBox3->setReadOnly(true);
    TextBox2 = named<QLineEdit>(tab, "TextBox2");
    Command8 = button(tab, "Command8", QStringLiteral("Send"));
    Command14 = button(tab, "Command14", QStringLiteral("Clear input"));
    Command13 = button(tab, "Command13", QStringLiteral("Clear chat"));
    v->addWidget(Label5);
    v->addWidget(txtChinaChat, 1);
    v->addWidget(TextBox3);
    v->addLayout(widgets::buttonRow(TextBox2, {Command8, Command14, Command13}));
    return tab;
}

QWidget* frmMain2::buildMultiTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Label7 = strip(tab, "Label7");
    TextBox7 = widgets::conversationPane(tab, "TextBox7");
    TextBox8 = named<QLineEdit>(tab, "TextBox8");
    TextBox8->setReadOnly(true);
    TextBox6 = named<QLineEdit>(tab, "TextBox6");
    TextBox9 = named<QLineEdit>(tab, "TextBox9");
    Text4 = named<QLineEdit>(tab, "Text4");
    Command5 = button(tab, "Command5", QStringLiteral("Send"));
    Command15 = button(tab, "Command15", QStringLiteral("Clear"));
    Command16 = button(tab, "Command16", QStringLiteral("Clear chat"));
    v->addWidget(Label7);
    v->addWidget(TextBox7, 1);
    v->addWidget(TextBox8);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("Chinese"), TextBox6), 1);
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("Pinyin"), TextBox9), 1);
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("English"), Text4), 1);
    v->addLayout(inputs);
    v->addLayout(widgets::buttonRow(nullptr, {Command5, Command15, Command16}));
    return tab;
}

QWidget* frmMain2::buildTestTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    Label3 = strip(tab, "Label3");
    TextBox5 = widgets::conversationPane(tab, "TextBox5");
    grid->addWidget(Label3, 0, 0, 1, 2);
    grid->addWidget(TextBox5, 1, 0);

    // The red buttons turn green once the teacher accepts.
    const QString red = QStringLiteral("background-color: #ff0000;");
    auto* side = new QVBoxLayout;
    auto* login = named<QGroupBox>(tab, "FrameLogin", QStringLiteral("Log in to test with your ID"));
    auto* l = new QHBoxLayout(login);
    TxtStudentId = named<QLineEdit>(login, "TxtStudentId");
    Command18 = button(login, "Command18", QStringLiteral("Connect"));
    Command18->setStyleSheet(red);
    l->addWidget(TxtStudentId, 1);
    l->addWidget(Command18);
    auto* create = named<QGroupBox>(tab, "FrameCreate", QStringLiteral("Create Student ID"));
    auto* c = new QHBoxLayout(create);
    Command19 = button(create, "Command19", QStringLiteral("Create"));
    Command19->setStyleSheet(red);
    Text5 = named<QLineEdit>(create, "Text5");
    Text5->setEnabled(false);
    Text5->setStyleSheet(QStringLiteral("background-color: #ffffc0;"));
    c->addWidget(Command19);
    c->addWidget(Text5, 1);
    auto* send = named<QGroupBox>(tab, "FrameSend", QStringLiteral("Send"));
    auto* sv = new QVBoxLayout(send);
    Command6 = button(send, "Command6", QStringLiteral("Send your answer"));
    sv->addWidget(Command6);
    side->addWidget(login);
    side->addWidget(create);
    side->addWidget(send);
    side->addStretch(1);
    grid->addLayout(side, 1, 1);

    auto* chinese = named<QGroupBox>(tab, "FrameChineseAnswer", QStringLiteral("Chinese answer"));
    auto* ch = new QGridLayout(chinese);
    TextBox1 = named<QLineEdit>(chinese, "TextBox1");
    TextBox4 = named<QLineEdit>(chinese, "TextBox4");
    TextBox4->setReadOnly(true);
    Command20 = button(chinese, "Command20", QStringLiteral("Clear input"));
    ch->addWidget(widgets::captionedAbove(chinese, QStringLiteral("Preview"), TextBox4), 0, 0, 1, 2);
    ch->addWidget(widgets::captionedAbove(chinese, QStringLiteral("Enter pinyin"), TextBox1), 1, 0);
    ch->addWidget(Command20, 1, 1, Qt::AlignBottom);

    auto* latin = named<QGroupBox>(tab, "FrameLatinAnswer", QStringLiteral("English and Pinyin answer"));
    auto* la = new QGridLayout(latin);
    Textbox11 = named<QLineEdit>(latin, "Textbox11");
    Textbox11->setFont(QFont(QStringLiteral("Times New Roman"), 14));
    Command21 = button(latin, "Command21", QStringLiteral("Clear input"));
    TextBox10 = named<QLineEdit>(latin, "TextBox10");
    Command24 = button(latin, "Command24", QStringLiteral("Clear Test"));
    la->addWidget(widgets::captionedAbove(latin, QStringLiteral("Pinyin"), Textbox11), 0, 0);
    la->addWidget(Command21, 0, 1, Qt::AlignBottom);
    la->addWidget(widgets::captionedAbove(latin, QStringLiteral("English text"), TextBox10), 1, 0);
    la->addWidget(Command24, 1, 1, Qt::AlignBottom);

    auto* answers = new QHBoxLayout;
    answers->addWidget(chinese, 1);
    answers->addWidget(latin, 1);
    grid->addLayout(answers, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    return tab;
}

QWidget* frmMain2::buildPinyinTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Txtpinyin = widgets::conversationPane(tab, "Txtpinyin");
    Text2 = named<QLineEdit>(tab, "Text2");
    Command9 = button(tab, "Command9", QStringLiteral("Send"));
    Command11 = button(tab, "Command11", QStringLiteral("Clear Input"));
    Command12 = button(tab, "Command12", QStringLiteral("Clear chat"));
    v->addWidget(new QLabel(QStringLiteral("Type pinyin; the digits 1 to 4 add the tone marks."), tab));
    v->addWidget(Txtpinyin, 1);
    v->addLayout(widgets::buttonRow(Text2, {Command9, Command11, Command12}));
    return tab;
}

QWidget* frmMain2::buildBoardTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    MsgTab = named<QTabWidget>(tab, "MsgTab");
    v->addWidget(MsgTab);
    classroom::BoardTab::Hooks hooks;
    hooks.refresh = [this] { m_client->requestBoard(); };
    hooks.post = [this](const classroom::BoardCompose& post, bool reply, QString* error) {
        return postToBoard(post, reply, error);
    };
    hooks.headingEnterMovesFocus = true;
    m_board = new classroom::BoardTab(*this, MsgTab, "Command7", std::move(hooks), input::characterIndex());
    MsgTab->addTab(m_board->readingPage(), QStringLiteral("Chinese Message Board"));
    MsgTab->addTab(m_board->composePage(), QStringLiteral("Write new Message / Reply to message"));
    headingLabel = m_board->headingLabel;
    return tab;
}

QWidget* frmMain2::buildSettingsTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    ChineseFontRow = named<widgets::FontRow>(tab, "FrameChineseFont", QStringLiteral("Chinese Font Settings"));
    OtherFontRow = named<widgets::FontRow>(tab, "FrameOtherFont", QStringLiteral("Other Font Settings"));
    grid->addWidget(ChineseFontRow, 0, 0);
    grid->addWidget(OtherFontRow, 1, 0);

    auto* colors = named<QGroupBox>(tab, "FrameColors", QStringLiteral("Colors"));
    auto* c = new QGridLayout(colors);
    auto sample = [&](const char* name, const QString& caption, int row, int column, int option) {
        auto* shape = named<widgets::ColorSwatch>(colors, name);
        shape->setMinimumSize(80, 22);
        Radiocolor[option] = named<QRadioButton>(colors, "Radiocolor", QString());
        Radiocolor[option]->setObjectName(QStringLiteral("Radiocolor%1").arg(option));
        c->addWidget(new QLabel(caption, colors), row, column, 1, 2);
        c->addWidget(shape, row + 1, column);
        c->addWidget(Radiocolor[option], row + 1, column + 1);
        return shape;
    };
    Shape1 = sample("Shape1", QStringLiteral("Backgrounds"), 0, 0, 0);
    Shape2 = sample("Shape2", QStringLiteral("Text"), 2, 0, 1);
    Shape5 = sample("Shape5", QStringLiteral("Chinese label back"), 0, 3, 2);
    Shape4 = sample("Shape4", QStringLiteral("Chinese label text"), 2, 3, 3);
    Radiocolor[0]->setChecked(true);
    Picture1 = named<widgets::ColorPalette>(colors, "Picture1", widgets::ColorSpectrum::make());
    Command3 = button(colors, "Command3", QStringLiteral("Reset colors"));
    c->addWidget(Picture1, 0, 2, 3, 1, Qt::AlignCenter);
    c->addWidget(Command3, 3, 2);
    grid->addWidget(colors, 2, 0);

    auto* characters = named<QGroupBox>(tab, "FrameCharacters", QStringLiteral("Chinese characters"));
    auto* ch = new QVBoxLayout(characters);
    ChineseChar = named<QRadioButton>(characters, "ChineseChar", QStringLiteral("Simplified characters"));
    Option1 = named<QRadioButton>(characters, "Option1", QStringLiteral("Traditional characters"));
    ChineseChar->setChecked(true);
    chkPeerLink = named<QCheckBox>(characters, "chkPeerLink", QStringLiteral("Allow peer link"));
    chkPeerLink->setToolTip(QStringLiteral("Let students of this classroom chat with you directly"));
    ch->addWidget(ChineseChar);
    ch->addWidget(Option1);
    ch->addWidget(chkPeerLink);
    grid->addWidget(characters, 3, 0);

    auto* users = named<QGroupBox>(tab, "FrameUsers", QStringLiteral("Users"));
    auto* u = new QVBoxLayout(users);
    lstUsers = named<QListWidget>(users, "lstUsers");
    cmdRefresh = button(users, "cmdRefresh", QStringLiteral("Refresh list"));
    u->addWidget(lstUsers, 1);
    u->addWidget(cmdRefresh);
    grid->addWidget(users, 0, 1, 3, 1);

    auto* links = widgets::sourcesFrame(tab);
    grid->addWidget(links, 3, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    return tab;
}

} // namespace chat::client

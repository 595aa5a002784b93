// The window's controls, tab by tab.
#include "chat/client/ui/frmMain2.h"

#include "controls/hyperlink/Hyperlink.h"
#include "platform/ui/TwipsLayout.h"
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

template <typename T, typename... Args>
T* make(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return make<QPushButton>(parent, name, caption);
}

// A pane that collects the conversation; never typed into.
QTextEdit* pane(QWidget* parent, const char* name)
{
    auto* p = make<QTextEdit>(parent, name);
    p->setReadOnly(true);
    p->setAcceptRichText(false);
    return p;
}

// A Chinese label strip: the candidate line or a tab's heading.
QLabel* strip(QWidget* parent, const char* name)
{
    auto* l = make<QLabel>(parent, name);
    l->setAutoFillBackground(true);
    l->setMinimumHeight(28);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QWidget* captioned(QWidget* parent, const QString& caption, QWidget* box)
{
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(caption, w));
    v->addWidget(box);
    return w;
}

// A row of an input line (or a stretch, for none) and its buttons.
QHBoxLayout* buttonRow(QWidget* input, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    if (input)
        row->addWidget(input, 1);
    else
        row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

void frmMain2::build()
{
    setWindowTitle(QStringLiteral("Brushtalk Version 2.0"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    SSTab1 = make<QTabWidget>(this, "SSTab1");
    outer->addWidget(SSTab1, 1);
    SSTab1->addTab(buildMainTab(), QStringLiteral("Main"));
    SSTab1->addTab(buildChineseTab(), QStringLiteral("Chinese chat"));
    SSTab1->addTab(buildMultiTab(), QStringLiteral("Multi chat"));
    SSTab1->addTab(buildStripTab(Label3, "Label3"), QStringLiteral("Test"));
    SSTab1->addTab(buildPinyinTab(), QStringLiteral("Pinyin chat"));
    SSTab1->addTab(buildStripTab(headingLabel, "headingLabel"), QStringLiteral("Msg board"));
    SSTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    // The student id belongs to the test tab; it is kept here until that tab exists.
    TxtStudentId = make<QLineEdit>(this, "TxtStudentId");
    TxtStudentId->hide();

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

    picOther = make<widgets::DrawingPad>(tab, "picOther");
    picOther->setFixedSize(picOther->sizeHint());
    picME = make<widgets::DrawingPad>(tab, "picME");
    picME->setFixedSize(picME->sizeHint());
    picME->setStrokesEnabled(true);
    picME->setCursor(Qt::CrossCursor);
    grid->addWidget(captioned(tab, QStringLiteral("Teacher's drawing"), picOther), 0, 0);
    grid->addWidget(captioned(tab, QStringLiteral("My drawing"), picME), 0, 1);

    Settings = make<QGroupBox>(tab, "Settings", QStringLiteral("Settings"));
    auto* form = new QGridLayout(Settings);
    txtNick = make<QLineEdit>(Settings, "txtNick");
    TxtRemoteHost = make<QLineEdit>(Settings, "TxtRemoteHost");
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

    txtWidth = make<QLineEdit>(Settings, "txtWidth", QStringLiteral("10"));
    txtWidth->setMaximumWidth(50);
    Slider1 = make<QSlider>(Settings, "Slider1", Qt::Vertical);
    Slider1->setRange(1, 20);
    Slider1->setValue(10);
    Slider1->setInvertedAppearance(true);
    Slider1->setMaximumHeight(70);
    Shape3 = make<widgets::ColorSwatch>(Settings, "Shape3");
    Shape3->setFixedSize(platform::twipsToPixels(this, 150), platform::twipsToPixels(this, 150));
    pCol = make<widgets::ColorPalette>(Settings, "pCol", widgets::ColorSpectrum::make());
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

    txtChat = make<QPlainTextEdit>(tab, "txtChat");
    txtChat->setReadOnly(true);
    TxtMe = make<QComboBox>(tab, "TxtMe");
    TxtMe->setEditable(true);
    TxtMe->setInsertPolicy(QComboBox::NoInsert);
    Command10 = button(tab, "Command10", QStringLiteral("Send"));
    Command1 = button(tab, "Command1", QStringLiteral("Clear"));
    auto* chat = new QWidget(tab);
    auto* v = new QVBoxLayout(chat);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(txtChat, 1);
    v->addLayout(buttonRow(TxtMe, {Command10, Command1}));
    grid->addWidget(chat, 1, 0, 1, 2);

    Lblusers = make<QLabel>(tab, "Lblusers", QStringLiteral("The user list is on the Settings tab"));
    lblST = make<QLabel>(tab, "lblST", QStringLiteral("Idle"));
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
    txtChinaChat = pane(tab, "txtChinaChat");
    TextBox3 = make<QLineEdit>(tab, "TextBox3");
    TextBox3->setReadOnly(true);
    TextBox2 = make<QLineEdit>(tab, "TextBox2");
    Command8 = button(tab, "Command8", QStringLiteral("Send"));
    Command14 = button(tab, "Command14", QStringLiteral("Clear input"));
    Command13 = button(tab, "Command13", QStringLiteral("Clear chat"));
    v->addWidget(Label5);
    v->addWidget(txtChinaChat, 1);
    v->addWidget(TextBox3);
    v->addLayout(buttonRow(TextBox2, {Command8, Command14, Command13}));
    return tab;
}

QWidget* frmMain2::buildMultiTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Label7 = strip(tab, "Label7");
    TextBox7 = pane(tab, "TextBox7");
    TextBox8 = make<QLineEdit>(tab, "TextBox8");
    TextBox8->setReadOnly(true);
    TextBox6 = make<QLineEdit>(tab, "TextBox6");
    TextBox9 = make<QLineEdit>(tab, "TextBox9");
    Text4 = make<QLineEdit>(tab, "Text4");
    Command5 = button(tab, "Command5", QStringLiteral("Send"));
    Command15 = button(tab, "Command15", QStringLiteral("Clear"));
    Command16 = button(tab, "Command16", QStringLiteral("Clear chat"));
    v->addWidget(Label7);
    v->addWidget(TextBox7, 1);
    v->addWidget(TextBox8);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(captioned(tab, QStringLiteral("Chinese"), TextBox6), 1);
    inputs->addWidget(captioned(tab, QStringLiteral("Pinyin"), TextBox9), 1);
    inputs->addWidget(captioned(tab, QStringLiteral("English"), Text4), 1);
    v->addLayout(inputs);
    v->addLayout(buttonRow(nullptr, {Command5, Command15, Command16}));
    return tab;
}

QWidget* frmMain2::buildPinyinTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Txtpinyin = pane(tab, "Txtpinyin");
    Text2 = make<QLineEdit>(tab, "Text2");
    Command9 = button(tab, "Command9", QStringLiteral("Send"));
    Command11 = button(tab, "Command11", QStringLiteral("Clear Input"));
    Command12 = button(tab, "Command12", QStringLiteral("Clear chat"));
    v->addWidget(new QLabel(QStringLiteral("Type pinyin; the digits 1 to 4 add the tone marks."), tab));
    v->addWidget(Txtpinyin, 1);
    v->addLayout(buttonRow(Text2, {Command9, Command11, Command12}));
    return tab;
}

QWidget* frmMain2::buildStripTab(QLabel*& label, const char* name)
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    label = strip(tab, name);
    v->addWidget(label);
    v->addStretch(1);
    return tab;
}

QWidget* frmMain2::buildSettingsTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    ChineseFontRow = make<widgets::FontRow>(tab, "FrameChineseFont", QStringLiteral("Chinese Font Settings"));
    OtherFontRow = make<widgets::FontRow>(tab, "FrameOtherFont", QStringLiteral("Other Font Settings"));
    grid->addWidget(ChineseFontRow, 0, 0);
    grid->addWidget(OtherFontRow, 1, 0);

    auto* colors = make<QGroupBox>(tab, "FrameColors", QStringLiteral("Colors"));
    auto* c = new QGridLayout(colors);
    auto sample = [&](const char* name, const QString& caption, int row, int column, int option) {
        auto* shape = make<widgets::ColorSwatch>(colors, name);
        shape->setMinimumSize(80, 22);
        Radiocolor[option] = make<QRadioButton>(colors, "Radiocolor", QString());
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
    Picture1 = make<widgets::ColorPalette>(colors, "Picture1", widgets::ColorSpectrum::make());
    Command3 = button(colors, "Command3", QStringLiteral("Reset colors"));
    c->addWidget(Picture1, 0, 2, 3, 1, Qt::AlignCenter);
    c->addWidget(Command3, 3, 2);
    grid->addWidget(colors, 2, 0);

    auto* characters = make<QGroupBox>(tab, "FrameCharacters", QStringLiteral("Chinese characters"));
    auto* ch = new QVBoxLayout(characters);
    ChineseChar = make<QRadioButton>(characters, "ChineseChar", QStringLiteral("Simplified characters"));
    Option1 = make<QRadioButton>(characters, "Option1", QStringLiteral("Traditional characters"));
    ChineseChar->setChecked(true);
    chkPeerLink = make<QCheckBox>(characters, "chkPeerLink", QStringLiteral("Allow peer link"));
    chkPeerLink->setToolTip(QStringLiteral("Let students of this classroom chat with you directly"));
    ch->addWidget(ChineseChar);
    ch->addWidget(Option1);
    ch->addWidget(chkPeerLink);
    grid->addWidget(characters, 3, 0);

    auto* users = make<QGroupBox>(tab, "FrameUsers", QStringLiteral("Users"));
    auto* u = new QVBoxLayout(users);
    lstUsers = make<QListWidget>(users, "lstUsers");
    cmdRefresh = button(users, "cmdRefresh", QStringLiteral("Refresh list"));
    u->addWidget(lstUsers, 1);
    u->addWidget(cmdRefresh);
    grid->addWidget(users, 0, 1, 3, 1);

    auto* links = make<QGroupBox>(tab, "FrameLinks", QStringLiteral("Sources"));
    auto* l = new QVBoxLayout(links);
    auto* invite =
        new QLabel(QStringLiteral("Click a name to visit the sources of the dictionary and the characters:"), links);
    invite->setWordWrap(true);
    l->addWidget(invite);
    auto link = [&](const char* name, const QString& caption, const QString& address) {
        auto* h = new controls::hyperlink::Hyperlink(links);
        h->setObjectName(QString::fromLatin1(name));
        h->letCaption(caption);
        h->letHyperLink(address);
        h->setMinimumHeight(20);
        l->addWidget(h);
    };
    link("HyperLink1", QStringLiteral("CC-CEDICT"), QStringLiteral("https://cc-cedict.org/"));
    link("HyperLink2", QStringLiteral("Unicode Han Database"),
         QStringLiteral("https://www.unicode.org/charts/unihan.html"));
    grid->addWidget(links, 3, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    return tab;
}

} // namespace chat::client

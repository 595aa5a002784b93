// The window's controls, tab by tab.
#include "chat/server/ui/frmMain.h"

#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FontRow.h"
#include "widgets/SpeechPanel.h"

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

namespace chat::server {

namespace {

using widgets::named;

// The candidate line of an input method.
QLabel* candidateLine(QWidget* parent, const char* name)
{
    // The minimum height keeps the candidate line from collapsing while it is empty. Plain-text
    // format stops candidate text that contains '<' from being read as rich text.
    auto* l = named<QLabel>(parent, name);
    l->setMinimumHeight(28);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A box that shows what its compose buffer holds; typed into only through
// its input boxes.
QLineEdit* composedLine(QWidget* parent, const char* name)
{
    // Read-only, so the user cannot edit the shown buffer directly, while code can still set its
    // text.
    auto* e = named<QLineEdit>(parent, name);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Builds the whole window. The insertion order fixes each tab's index in SSTab1: 0 Server, 1
// Calligraphy, 2 Chinese, 3 Pinyin, 4 Test, 5 Msg board, 6 Multi chatt, 7 Settings. Below the tabs
// come the test-file label and then the status bar.
void frmMain::build()
{
    setWindowTitle(QStringLiteral("Brushtalk v2.0"));
    // The listed flags give a close, title and minimize button only, with no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    // The bottom margin is zero so the status bar, added last, sits on the window's lower edge.
    outer->setContentsMargins(4, 4, 4, 0);
    SSTab1 = named<QTabWidget>(this, "SSTab1");
    outer->addWidget(SSTab1, 1);
    SSTab1->addTab(buildServerTab(), QStringLiteral(" Server "));
    SSTab1->addTab(buildCalligraphyTab(), QStringLiteral(" Calligraphy"));
    SSTab1->addTab(buildChineseTab(), QStringLiteral("Chat in Chinese"));
    SSTab1->addTab(buildPinyinTab(), QStringLiteral(" Chat in Pinyin"));
    // TestPage is made without a parent; addTab reparents it into SSTab1. It gets only an empty
    // vertical layout here.
    TestPage = named<QWidget>(nullptr, "TestPage");
    new QVBoxLayout(TestPage);
    SSTab1->addTab(TestPage, QStringLiteral(" Test"));
    auto* board = new QWidget;
    auto* b = new QVBoxLayout(board);
    MsgTab = named<QTabWidget>(board, "MsgTab");
    // The message board holds two pages, each with an empty vertical layout.
    for (const QString& caption :
         {QStringLiteral("Chinese Message Board"), QStringLiteral("Write new Message / Reply to message")}) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        MsgTab->addTab(page, caption);
    }
    b->addWidget(MsgTab);
    SSTab1->addTab(board, QStringLiteral("Msg board"));
    SSTab1->addTab(buildMultiTab(), QStringLiteral("Multi chatt"));
    SSTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    Lbldb = named<QLabel>(this, "Lbldb", QStringLiteral("Test file = "));
    outer->addWidget(Lbldb);
    buildStatusBar();

    // The design size is in twips; at 96 DPI, 11400 by 8400 twips is 760 by 560 pixels. expandedTo
    // keeps each side at least as large as the layout's size hint, so larger content is not
    // clipped.
    const QSize design(platform::twipsToPixels(this, 11400), platform::twipsToPixels(this, 8400));
    resize(design.expandedTo(sizeHint()));
}

// The number of panels comes from the size of the StatusBar1 array, and their names count from
// Panel1. The fifth panel (index 4) gets stretch 3 against 1 for the others. The bar is appended
// to layout(), so the window's outer layout must already exist when this runs.
void frmMain::buildStatusBar()
{
    auto* bar = named<QWidget>(this, "StatusBar1");
    auto* r = new QHBoxLayout(bar);
    r->setContentsMargins(0, 2, 0, 2);
    r->setSpacing(2);
    for (int i = 0; i < int(StatusBar1.size()); ++i) {
        StatusBar1[i] = named<QLabel>(bar, QStringLiteral("Panel%1").arg(i + 1));
        StatusBar1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1[i]->setMinimumWidth(40);
        r->addWidget(StatusBar1[i], i == 4 ? 3 : 1);
    }
    layout()->addWidget(bar);
}

// Grid plan: row 0 holds the two drawing pads. Row 1 holds the chat area across columns 0 and 1.
// Row 2 holds the recipient choice. The settings group fills column 2 over rows 0 and 1.
QWidget* frmMain::buildServerTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    picME = named<widgets::DrawingPad>(tab, "picME");
    // Fixing each pad to its size hint stops the grid from stretching the drawing area.
    picME->setFixedSize(picME->sizeHint());
    // Only picME is set to take strokes here, with a 1-pixel pen and a cross cursor.
    picME->setStrokesEnabled(true);
    picME->setPenWidth(1);
    picME->setCursor(Qt::CrossCursor);
    picOther = named<widgets::DrawingPad>(tab, "picOther");
    picOther->setFixedSize(picOther->sizeHint());
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("My drawing"), picME), 0, 0);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("The students' drawings"), picOther), 0, 1);

    ServerSideSettings = named<QGroupBox>(tab, "ServerSideSettings", QStringLiteral("Server side settings"));
    auto* form = new QGridLayout(ServerSideSettings);
    txtNick = named<QLineEdit>(ServerSideSettings, "txtNick", QStringLiteral("Teacher"));
    Command1 = named<QPushButton>(ServerSideSettings, "Command1", QStringLiteral("Clear own chat  textbox"));
    Command18 = named<QPushButton>(ServerSideSettings, "Command18", QStringLiteral("?"));
    Command18->setToolTip(QStringLiteral("Help"));
    // The help button is a 495-twip square, 33 pixels at 96 DPI.
    Command18->setFixedSize(platform::twipsToPixels(this, 495), platform::twipsToPixels(this, 495));
    form->addWidget(new QLabel(QStringLiteral("Nickname"), ServerSideSettings), 0, 0);
    form->addWidget(txtNick, 0, 1, 1, 2);
    form->addWidget(Command1, 1, 0, 1, 2);
    form->addWidget(Command18, 1, 2);

    pCol = named<widgets::ColorPalette>(ServerSideSettings, "pCol", widgets::ColorSpectrum::make());
    txtWidth = named<QLineEdit>(ServerSideSettings, "txtWidth", QStringLiteral("10"));
    txtWidth->setMaximumWidth(50);
    // The slider runs from 1 to 20 and starts at 10, the same as txtWidth's initial text. Inverted
    // appearance puts the minimum at the top of the vertical slider.
    Slider1 = named<QSlider>(ServerSideSettings, "Slider1", Qt::Vertical);
    Slider1->setRange(1, 20);
    Slider1->setValue(10);
    Slider1->setInvertedAppearance(true);
    Slider1->setMaximumHeight(70);
    Shape3 = named<widgets::ColorSwatch>(ServerSideSettings, "Shape3");
    // The pen swatch is 150 twips square, 10 pixels at 96 DPI.
    Shape3->setFixedSize(platform::twipsToPixels(this, 150), platform::twipsToPixels(this, 150));
    cmdClear = named<QPushButton>(ServerSideSettings, "cmdClear", QStringLiteral("Clear drawing"));
    cmdServer = named<QPushButton>(ServerSideSettings, "cmdServer", QStringLiteral("Set me up as server"));
    lblST = named<QLabel>(ServerSideSettings, "lblST", QStringLiteral("Idle"));
    // This fills form rows 2 to 5. Rows 6 and 7, the server button and status label, are added
    // after the recipient row is built.
    form->addWidget(new QLabel(QStringLiteral("Click to choose pen color"), ServerSideSettings), 2, 0, 1, 3);
    form->addWidget(pCol, 3, 0, 1, 2);
    form->addWidget(Slider1, 3, 2, Qt::AlignHCenter);
    form->addWidget(new QLabel(QStringLiteral("Pen size"), ServerSideSettings), 4, 0);
    form->addWidget(txtWidth, 4, 1);
    form->addWidget(Shape3, 4, 2, Qt::AlignCenter);
    form->addWidget(cmdClear, 5, 0, 1, 3);
    grid->addWidget(ServerSideSettings, 0, 2, 2, 1);

    txtChat = named<QPlainTextEdit>(tab, "txtChat");
    txtChat->setReadOnly(true);
    TxtMe = named<QComboBox>(tab, "TxtMe");
    TxtMe->setEditable(true);
    // With NoInsert, pressing Enter does not add the typed text to the combo box's list.
    TxtMe->setInsertPolicy(QComboBox::NoInsert);
    Command8 = named<QPushButton>(tab, "Command8", QStringLiteral("Clear"));
    auto* chat = new QWidget(tab);
    auto* v = new QVBoxLayout(chat);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(txtChat, 1);
    v->addLayout(widgets::buttonRow(TxtMe, {Command8}));
    grid->addWidget(chat, 1, 0, 1, 2);

    // Both buttons share the tab as parent, so Qt's auto-exclusivity keeps exactly one checked;
    // "Send to all" starts checked.
    ChooseSend[0] = named<QRadioButton>(tab, "ChooseSend0", QStringLiteral("Send to all"));
    ChooseSend[1] = named<QRadioButton>(tab, "ChooseSend1", QStringLiteral("Send to specifik student"));
    ChooseSend[0]->setChecked(true);
    Lblusers = named<QLabel>(tab, "Lblusers", QStringLiteral("Sending to user: everyone"));
    lblST->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* recipients = new QHBoxLayout;
    recipients->addWidget(ChooseSend[0]);
    recipients->addWidget(ChooseSend[1]);
    recipients->addWidget(Lblusers, 1);
    grid->addLayout(recipients, 2, 0, 1, 2);
    lblST->setWordWrap(true);
    // Two text lines plus 6 pixels, so a status that wraps onto two lines stays fully visible.
    lblST->setMinimumHeight(lblST->fontMetrics().lineSpacing() * 2 + 6);
    form->addWidget(cmdServer, 6, 0, 1, 3);
    form->addWidget(lblST, 7, 0, 1, 3);
    // The empty row 8 takes the spare height and pushes the form's rows to the top.
    form->setRowStretch(8, 1);
    // Row 1, the chat area, takes the spare height of the tab.
    grid->setRowStretch(1, 1);
    return tab;
}

// A user list at most 2000 twips wide, beside a grid of kMiniBoxes small pads, four per row. Box i
// goes to row i / 4 and column i % 4; for example, i = 6 lands in row 1, column 2.
QWidget* frmMain::buildCalligraphyTab()
{
    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    lstUsers = named<QListWidget>(tab, "lstUsers");
    lstUsers->setMaximumWidth(platform::twipsToPixels(this, 2000));
    h->addWidget(lstUsers);
    auto* boxes = new QGridLayout;
    boxes->setSpacing(4);
    // Each small pad is half the pad's design size in both directions.
    const QSize mini(platform::twipsToPixels(this, widgets::DrawingPad::kWidthTwips / 2),
                     platform::twipsToPixels(this, widgets::DrawingPad::kHeightTwips / 2));
    for (int i = 0; i < kMiniBoxes; ++i) {
        StudentPicMini[i] = named<widgets::DrawingPad>(tab, QStringLiteral("StudentPicMini%1").arg(i));
        StudentPicMini[i]->setFixedSize(mini);
        StudentPicMini[i]->setPenWidth(5);
        // With the window as event filter, frmMain::eventFilter sees each small pad's events
        // before the pad does.
        StudentPicMini[i]->installEventFilter(this);
        LblStudent[i] = named<QLabel>(tab, QStringLiteral("LblStudent%1").arg(i));
        LblStudent[i]->setAlignment(Qt::AlignCenter);
        LblStudent[i]->setTextFormat(Qt::PlainText);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(StudentPicMini[i]);
        cell->addWidget(LblStudent[i]);
        boxes->addLayout(cell, i / 4, i % 4);
    }
    h->addLayout(boxes, 1);
    return tab;
}

// Top to bottom: conversation, candidate line, composed line, then the typing box with its three
// buttons.
QWidget* frmMain::buildChineseTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Label5 = candidateLine(tab, "Label5");
    txtChinaChat = widgets::conversationPane(tab, "txtChinaChat");
    TextBox3 = composedLine(tab, "TextBox3");
    TextBox2 = named<QLineEdit>(tab, "TextBox2");
    SendChat = named<QPushButton>(tab, "SendChat", QStringLiteral("Send to chat"));
    Command14 = named<QPushButton>(tab, "Command14", QStringLiteral("Clear input"));
    Command13 = named<QPushButton>(tab, "Command13", QStringLiteral("Clear chat"));
    v->addWidget(txtChinaChat, 1);
    v->addWidget(Label5);
    v->addWidget(TextBox3);
    v->addLayout(widgets::buttonRow(TextBox2, {SendChat, Command14, Command13}));
    return tab;
}

// A hint line, the conversation, then the typing box with its three buttons.
QWidget* frmMain::buildPinyinTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Txtpinyin = widgets::conversationPane(tab, "Txtpinyin");
    Text2 = named<QLineEdit>(tab, "Text2");
    Command6 = named<QPushButton>(tab, "Command6", QStringLiteral("Send"));
    Command12 = named<QPushButton>(tab, "Command12", QStringLiteral("Clear input"));
    Command11 = named<QPushButton>(tab, "Command11", QStringLiteral("Clear chat"));
    v->addWidget(new QLabel(QStringLiteral("Type pinyin; the digits 1 to 4 add the tone marks."), tab));
    v->addWidget(Txtpinyin, 1);
    v->addLayout(widgets::buttonRow(Text2, {Command6, Command12, Command11}));
    return tab;
}

// Three captioned input boxes share the width equally. The button row is given nullptr, so it
// holds no typing box.
QWidget* frmMain::buildMultiTab()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    Label19 = candidateLine(tab, "Label19");
    TextBox7 = widgets::conversationPane(tab, "TextBox7");
    TextBox8 = composedLine(tab, "TextBox8");
    TextBox6 = named<QLineEdit>(tab, "TextBox6");
    TextBox9 = named<QLineEdit>(tab, "TextBox9");
    Text4 = named<QLineEdit>(tab, "Text4");
    Command10 = named<QPushButton>(tab, "Command10", QStringLiteral("Send"));
    Command20 = named<QPushButton>(tab, "Command20", QStringLiteral("Clear"));
    Command19 = named<QPushButton>(tab, "Command19", QStringLiteral("Clear chat"));
    v->addWidget(TextBox7, 1);
    v->addWidget(Label19);
    v->addWidget(TextBox8);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("Chinese"), TextBox6), 1);
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("Pinyin"), TextBox9), 1);
    inputs->addWidget(widgets::captionedAbove(tab, QStringLiteral("English"), Text4), 1);
    v->addLayout(inputs);
    v->addLayout(widgets::buttonRow(nullptr, {Command10, Command20, Command19}));
    return tab;
}

// Grid plan: row 0 holds the two font rows, row 1 the colours and character sets, row 2 the speech
// panel, row 3 the sources frame, and row 4 stretches to take the spare height.
QWidget* frmMain::buildSettingsTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    ChineseFontRow = named<widgets::FontRow>(tab, "FrameChineseFont", QStringLiteral("Chinese Font Settings"));
    OtherFontRow = named<widgets::FontRow>(tab, "FrameOtherFont", QStringLiteral("Other Font Settings"));
    grid->addWidget(ChineseFontRow, 0, 0);
    grid->addWidget(OtherFontRow, 0, 1);

    auto* colors = named<QGroupBox>(tab, "FrameColors", QStringLiteral("Colors"));
    auto* c = new QGridLayout(colors);
    // Puts the caption in row at and the swatch and radio button in row at + 1, and stores the
    // button in Radiocolor[option]. The button has no text, so the swatch beside it serves as its
    // caption.
    auto sample = [&](const char* name, const QString& caption, int at, int option) {
        auto* shape = named<widgets::ColorSwatch>(colors, name);
        shape->setMinimumSize(80, 22);
        Radiocolor[option] = named<QRadioButton>(colors, QStringLiteral("Radiocolor%1").arg(option), QString());
        c->addWidget(new QLabel(caption, colors), at, 0, 1, 2);
        c->addWidget(shape, at + 1, 0);
        c->addWidget(Radiocolor[option], at + 1, 1);
        return shape;
    };
    Shape1 = sample("Shape1", QStringLiteral("Backgrounds"), 0, 0);
    Shape2 = sample("Shape2", QStringLiteral("Text"), 2, 1);
    // With Radiocolor[0] checked, palette picks go to the background until Text is chosen (see
    // pickColor).
    Radiocolor[0]->setChecked(true);
    Picture1 = named<widgets::ColorPalette>(colors, "Picture1", widgets::ColorSpectrum::make());
    Command3 = named<QPushButton>(colors, "Command3", QStringLiteral("Reset colors"));
    // The palette spans rows 0 to 2 in column 2, with the reset button beneath it in row 3.
    c->addWidget(Picture1, 0, 2, 3, 1, Qt::AlignCenter);
    c->addWidget(Command3, 3, 2);
    grid->addWidget(colors, 1, 0);

    auto* characters = named<QGroupBox>(tab, "FrameCharacters", QStringLiteral("Chinese characters"));
    auto* ch = new QVBoxLayout(characters);
    ChineseChar = named<QRadioButton>(characters, "ChineseChar", QStringLiteral("Simplified characters"));
    Option1 = named<QRadioButton>(characters, "Option1", QStringLiteral("Traditional characters"));
    // Simplified starts checked. The toggled handlers in wireSettings map ChineseChar to
    // simplified and Option1 to traditional.
    ChineseChar->setChecked(true);
    ch->addWidget(ChineseChar);
    ch->addWidget(Option1);
    grid->addWidget(characters, 1, 1);

    // The panel takes the ChatServer variant and the speech factory from the application context.
    m_speech = new widgets::SpeechPanel(widgets::SpeechPanel::Variant::ChatServer, context().speechFactory, tab);
    m_speech->setObjectName(QStringLiteral("SpeechPanel"));
    // Its controls stand where the design puts them, in twips.
    m_speech->setMinimumSize(platform::twipsToPixels(this, 7740), platform::twipsToPixels(this, 1950));
    grid->addWidget(m_speech, 2, 0, 1, 2);

    auto* links = widgets::sourcesFrame(tab);
    grid->addWidget(links, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return tab;
}

} // namespace chat::server

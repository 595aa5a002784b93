// The window's controls, tab by tab.
#include "chat/classroom/ui/frmMain.h"
#include "platform/ui/PlainLabel.h"

#include "chat/classroom/ui/frmMainControls.h"
#include "chat/common/ui/ChatSettingsTab.h"
#include "chat/common/ui/ChatStatusBar.h"
#include "chat/common/ui/ChatTabParts.h"
#include "chat/common/ui/ChineseChatTab.h"
#include "chat/common/ui/MultiChatTab.h"
#include "chat/common/ui/PinyinChatTab.h"
#include "chat/protocol/Limits.h"
#include "input/CharacterIndex.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/ColorPalette.h"
#include "widgets/ColorSpectrum.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DrawingPad.h"
#include "widgets/FittedLabel.h"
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
#include <QVBoxLayout>

namespace chat::classroom {

namespace {

using widgets::named;

using common::CandidateLine;

// The teacher's chat tabs: the candidate lines under the conversations,
// Enter in the Chinese box sends at once, in the pinyin box never.
const common::ChineseChatTab::Design kChinese{
    {{"SendChat", "Send to chat"}, {"Command14", "Clear input"}, {"Command13", "Clear chat"}},
    CandidateLine::LineBelow,
    input::PinyinBoxPolicy::serverChat(),
};
// Each button pairs its design name with its caption; Command6 is the pinyin send that
// Command6_Click runs.
const common::PinyinChatTab::Design kPinyin{
    {{"Command6", "Send"}, {"Command12", "Clear input"}, {"Command11", "Clear chat"}},
    false,
};
// Command10 is the multi-chat send that Command10_Click runs, and Label19 is the tab's label by
// its design name.
const common::MultiChatTab::Design kMulti{
    {{"Command10", "Send"}, {"Command20", "Clear"}, {"Command19", "Clear chat"}},
    "Label19",
    CandidateLine::LineBelow,
    input::PinyinBoxPolicy::serverMultiChat(),
    false,
};

// The teacher's settings: the font frames side by side, the voice under the
// colours and the character set; a click on the Chinese size opens the
// font dialog.
const common::ChatSettingsTab::Design kSettings{
    .chineseFont = {0, 0},
    .otherFont = {0, 1},
    .colors = {1, 0},
    .characters = {1, 1},
    .sources = {3, 0, 1, 2},
    .rowStretch = {{4, 1}},
    .columnStretch = {},
    .labelColors = false,
    .sizeOpensDialog = true,
};

} // namespace

// Adds the tabs in a fixed order, which fixes their indexes in SSTab1: Server, Calligraphy, Chat
// in Chinese, Chat in Pinyin, Test, Msg board, Multi chatt, Settings. Under the tabs come the test
// file label and the status bar.
void frmMain::build()
{
    setWindowTitle(QStringLiteral("Brushtalk v2.0"));
    // Only close, title and minimise are listed, so the window has no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    // A bottom margin of 0 lets the status bar sit on the window's lower edge.
    outer->setContentsMargins(4, 4, 4, 0);
    m_ui->SSTab1 = named<QTabWidget>(this, "SSTab1");
    // A stretch of 1 gives all spare height to the tabs; Lbldb and the status bar keep their own
    // height.
    outer->addWidget(m_ui->SSTab1, 1);
    m_ui->SSTab1->addTab(buildServerTab(), QStringLiteral(" Server "));
    m_ui->SSTab1->addTab(buildCalligraphyTab(), QStringLiteral(" Calligraphy"));
    // One character index serves the Chinese and multi chat tabs here, and also the settings tab,
    // the board and the test tab.
    auto& index = input::characterIndex();
    m_chinese = new common::ChineseChatTab(kChinese, index);
    m_ui->SSTab1->addTab(m_chinese, QStringLiteral("Chat in Chinese"));
    m_pinyin = new common::PinyinChatTab(kPinyin);
    m_ui->SSTab1->addTab(m_pinyin, QStringLiteral(" Chat in Pinyin"));
    // TestPage is made without a parent; addTab then parents it to SSTab1. Its empty layout leaves
    // room for the one widget the test tab puts there.
    m_ui->TestPage = named<QWidget>(nullptr, "TestPage");
    new QVBoxLayout(m_ui->TestPage);
    m_ui->SSTab1->addTab(m_ui->TestPage, QStringLiteral(" Test"));
    auto* board = new QWidget;
    auto* b = new QVBoxLayout(board);
    m_ui->MsgTab = named<QTabWidget>(board, "MsgTab");
    // The order of captions gives the page numbers installBoardPage uses: 0 for reading and 1 for
    // writing.
    for (const QString& caption :
         {QStringLiteral("Chinese Message Board"), QStringLiteral("Write new Message / Reply to message")}) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        m_ui->MsgTab->addTab(page, caption);
    }
    b->addWidget(m_ui->MsgTab);
    m_ui->SSTab1->addTab(board, QStringLiteral("Msg board"));
    m_multi = new common::MultiChatTab(kMulti, index);
    m_ui->SSTab1->addTab(m_multi, QStringLiteral("Multi chatt"));
    m_ui->SSTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    // Lbldb starts with only its prefix, which is followed by the name of the test file.
    m_ui->Lbldb = named<platform::PlainLabel>(this, "Lbldb", QStringLiteral("Test file = "));
    outer->addWidget(m_ui->Lbldb);
    const common::ChatStatusBar status(this, 4, 1);
    // The status panels come from the shared status bar; buildTests writes the test countdown to
    // StatusBar1[4], the fifth panel.
    m_ui->StatusBar1 = status.panels;
    // Notes have a panel of their own: the countdown in panel 5 never wipes them.
    m_ui->StatusNote = status.addNotePanel("StatusNote", 2);
    outer->addWidget(status.bar);

    // The design size of 11400 by 8400 twips is converted for this screen, and
    // expandedTo(sizeHint()) makes the window grow rather than clip its contents when the fonts
    // need more room.
    const QSize design(platform::twipsToPixels(this, 11400), platform::twipsToPixels(this, 8400));
    resize(design.expandedTo(sizeHint()));
}

// A three-column grid: the teacher's pad and the students' pad in row 0, the chat in row 1 under
// them, the settings frame in column 2 spanning rows 0 and 1, and the recipient row across all
// three columns in row 2.
QWidget* frmMain::buildServerTab()
{
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);

    m_ui->picME = named<widgets::DrawingPad>(tab, "picME");
    // Fixed at its size hint, so the pad keeps its design size when the window is resized.
    m_ui->picME->setFixedSize(m_ui->picME->sizeHint());
    // Only picME is given strokes here; picOther is the pad where the students' lines are shown.
    m_ui->picME->setStrokesEnabled(true);
    m_ui->picME->setPenWidth(1);
    m_ui->picME->setCursor(Qt::CrossCursor);
    m_ui->picOther = named<widgets::DrawingPad>(tab, "picOther");
    m_ui->picOther->setFixedSize(m_ui->picOther->sizeHint());
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("My drawing"), m_ui->picME), 0, 0);
    grid->addWidget(widgets::captionedAbove(tab, QStringLiteral("The students' drawings"), m_ui->picOther), 0, 1);

    m_ui->ServerSideSettings = named<QGroupBox>(tab, "ServerSideSettings", QStringLiteral("Server side settings"));
    auto* form = new QGridLayout(m_ui->ServerSideSettings);
    m_ui->txtNick = named<QLineEdit>(m_ui->ServerSideSettings, "txtNick", QStringLiteral("Teacher"));
    // Every chat line carries it: the room a line leaves for a name is this.
    m_ui->txtNick->setMaxLength(protocol::kMaxNickLength);
    m_ui->Command1 =
        named<QPushButton>(m_ui->ServerSideSettings, "Command1", QStringLiteral("Clear own chat  textbox"));
    m_ui->Command18 = named<QPushButton>(m_ui->ServerSideSettings, "Command18", QStringLiteral("?"));
    m_ui->Command18->setToolTip(QStringLiteral("Help"));
    // The help button is a square of 495 twips on each side, whatever the screen's resolution.
    m_ui->Command18->setFixedSize(platform::twipsToPixels(this, 495), platform::twipsToPixels(this, 495));
    form->addWidget(new platform::PlainLabel(QStringLiteral("Nickname"), m_ui->ServerSideSettings), 0, 0);
    form->addWidget(m_ui->txtNick, 0, 1, 1, 2);
    form->addWidget(m_ui->Command1, 1, 0, 1, 2);
    form->addWidget(m_ui->Command18, 1, 2);

    m_ui->pCol = named<widgets::ColorPalette>(m_ui->ServerSideSettings, "pCol", widgets::ColorSpectrum::make());
    // The width text and Slider1 both start at 10.
    m_ui->txtWidth = named<QLineEdit>(m_ui->ServerSideSettings, "txtWidth", QStringLiteral("10"));
    m_ui->txtWidth->setMaximumWidth(50);
    m_ui->Slider1 = named<QSlider>(m_ui->ServerSideSettings, "Slider1", Qt::Vertical);
    // The range stops at the protocol's largest pen width, so no width taken from the slider is
    // beyond what the protocol allows.
    m_ui->Slider1->setRange(1, protocol::kMaxPenWidth);
    m_ui->Slider1->setValue(10);
    // With inverted appearance the vertical slider shows its minimum of 1 at the top and the
    // widest pen at the bottom.
    m_ui->Slider1->setInvertedAppearance(true);
    m_ui->Slider1->setMaximumHeight(70);
    m_ui->Shape3 = named<widgets::ColorSwatch>(m_ui->ServerSideSettings, "Shape3");
    m_ui->Shape3->setFixedSize(platform::twipsToPixels(this, 150), platform::twipsToPixels(this, 150));
    m_ui->cmdClear = named<QPushButton>(m_ui->ServerSideSettings, "cmdClear", QStringLiteral("Clear drawing"));
    m_ui->cmdServer = named<QPushButton>(m_ui->ServerSideSettings, "cmdServer", QStringLiteral("Set me up as server"));
    m_ui->lblST = named<platform::PlainLabel>(m_ui->ServerSideSettings, "lblST", QStringLiteral("Idle"));
    form->addWidget(new platform::PlainLabel(QStringLiteral("Click to choose pen color"), m_ui->ServerSideSettings), 2,
                    0, 1, 3);
    form->addWidget(m_ui->pCol, 3, 0, 1, 2);
    form->addWidget(m_ui->Slider1, 3, 2, Qt::AlignHCenter);
    form->addWidget(new platform::PlainLabel(QStringLiteral("Pen size"), m_ui->ServerSideSettings), 4, 0);
    form->addWidget(m_ui->txtWidth, 4, 1);
    form->addWidget(m_ui->Shape3, 4, 2, Qt::AlignCenter);
    form->addWidget(m_ui->cmdClear, 5, 0, 1, 3);
    // The frame takes column 2 over rows 0 and 1, beside both the pads and the chat.
    grid->addWidget(m_ui->ServerSideSettings, 0, 2, 2, 1);

    m_ui->txtChat = common::chatPane(tab);
    m_ui->TxtMe = named<QComboBox>(tab, "TxtMe");
    m_ui->TxtMe->setEditable(true);
    // With NoInsert, Enter does not add the typed line to the combo box's list.
    m_ui->TxtMe->setInsertPolicy(QComboBox::NoInsert);
    m_ui->Command8 = named<QPushButton>(tab, "Command8", QStringLiteral("Clear"));
    auto* chat = new QWidget(tab);
    auto* v = new QVBoxLayout(chat);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_ui->txtChat, 1);
    v->addLayout(widgets::buttonRow(m_ui->TxtMe, {m_ui->Command8}));
    grid->addWidget(chat, 1, 0, 1, 2);

    m_ui->ChooseSend[0] = named<QRadioButton>(tab, "ChooseSend_0", QStringLiteral("Send to all"));
    m_ui->ChooseSend[1] = named<QRadioButton>(tab, "ChooseSend_1", QStringLiteral("Send to specifik student"));
    // Send to all starts checked, which matches the label's opening text "everyone".
    m_ui->ChooseSend[0]->setChecked(true);
    m_ui->Lblusers = named<widgets::FittedLabel>(tab, "Lblusers");
    m_ui->Lblusers->setFullText(QStringLiteral("Sending to user: everyone"));
    m_ui->lblST->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* recipients = new QHBoxLayout;
    recipients->addWidget(m_ui->ChooseSend[0]);
    recipients->addWidget(m_ui->ChooseSend[1]);
    recipients->addWidget(m_ui->Lblusers, 1);
    // The row runs under the settings frame too: the label says whom the
    // lines reach, and a long name leaves it room for that.
    grid->addLayout(recipients, 2, 0, 1, 3);
    m_ui->lblST->setWordWrap(true);
    // Room for two wrapped lines plus 6 pixels, so a two-line status does not change the height of
    // the frame.
    m_ui->lblST->setMinimumHeight(m_ui->lblST->fontMetrics().lineSpacing() * 2 + 6);
    // cmdServer and lblST go at the foot of the frame, in rows 6 and 7.
    form->addWidget(m_ui->cmdServer, 6, 0, 1, 3);
    form->addWidget(m_ui->lblST, 7, 0, 1, 3);
    // Row 8 takes the frame's spare height, so rows 0 to 7 stay packed at the top.
    form->setRowStretch(8, 1);
    // Row 1, the chat, takes the tab's spare height, and the pads and the recipient row keep
    // theirs.
    grid->setRowStretch(1, 1);
    return tab;
}

QWidget* frmMain::buildCalligraphyTab()
{
    auto* tab = new QWidget;
    auto* h = new QHBoxLayout(tab);
    m_ui->lstUsers = named<QListWidget>(tab, "lstUsers");
    // The user list is at most 2000 twips wide, and the boxes take the rest.
    m_ui->lstUsers->setMaximumWidth(platform::twipsToPixels(this, 2000));
    h->addWidget(m_ui->lstUsers);
    auto* boxes = new QGridLayout;
    boxes->setSpacing(4);
    // Each mini box is half the drawing pad's design width and height, converted from twips for
    // this screen.
    const QSize mini(platform::twipsToPixels(this, widgets::DrawingPad::kWidthTwips / 2.0),
                     platform::twipsToPixels(this, widgets::DrawingPad::kHeightTwips / 2.0));
    for (int i = 0; i < kMiniBoxes; ++i) {
        m_ui->StudentPicMini[i] = named<widgets::DrawingPad>(tab, QStringLiteral("StudentPicMini_%1").arg(i));
        m_ui->StudentPicMini[i]->setFixedSize(mini);
        // The mini boxes draw with a pen width of 5.
        m_ui->StudentPicMini[i]->setPenWidth(5);
        // The window's eventFilter sees the events of every mini box.
        m_ui->StudentPicMini[i]->installEventFilter(this);
        // As wide as its box, whatever the name: a long one is cut and
        // shown whole as the tool tip, so neither the list nor the window
        // gives way to it.
        m_ui->LblStudent[i] = named<widgets::FittedLabel>(tab, QStringLiteral("LblStudent_%1").arg(i));
        m_ui->LblStudent[i]->setAlignment(Qt::AlignCenter);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(1);
        cell->addWidget(m_ui->StudentPicMini[i]);
        cell->addWidget(m_ui->LblStudent[i]);
        // Four boxes to a row: box i sits at row i / 4 and column i % 4, so box 9 is at row 2,
        // column 1, and the 16 boxes fill a 4 by 4 grid.
        boxes->addLayout(cell, i / 4, i % 4);
    }
    // A stretch of 1 gives the grid the width the user list leaves.
    h->addLayout(boxes, 1);
    return tab;
}

QWidget* frmMain::buildSettingsTab()
{
    // The voice is made from the context's speech factory before the panel, since the panel is
    // built on it.
    m_voice = std::make_unique<platform::SpeechSession>(context().speechFactory);
    m_speech = new widgets::SpeechPanel(widgets::SpeechPanel::Variant::ChatServer, *m_voice);
    m_speech->setObjectName(QStringLiteral("SpeechPanel"));
    // Its controls stand where the design puts them, in twips.
    m_speech->setMinimumSize(platform::twipsToPixels(this, 7740), platform::twipsToPixels(this, 1950));
    // The speech panel goes in at {2, 0, 1, 2}, a row between the colours in row 1 and the sources
    // in row 3.
    m_settings = new common::ChatSettingsTab(kSettings, *this, input::characterIndex(), {{m_speech, {2, 0, 1, 2}}}, {});
    return m_settings;
}

} // namespace chat::classroom

/*
 * The stroke editor window: it builds the pad, the player, the direction legend and the buttons,
 * and turns each click into one call on the windowless StrokeEditor followed by showState, which
 * copies the editor's controls and stroke text back into the widgets. Download reserves the next
 * free character from the web service, has the capture window draw it, and loads that picture
 * under the pad; the finder can hand a character over through takeCharacter instead. Testing
 * writes the draft's page to a file, reads it back and plays it. Upload sends the strokes only
 * when the editor allows it and they were tested exactly as they would be sent.
 */
#include "authoring/ui/Frmstrokes.h"

#include "authoring/CaptureFont.h"
#include "authoring/CharacterService.h"
#include "authoring/Log.h"
#include "authoring/ui/FrmstrokesControls.h"
#include "authoring/ui/StrokeLegend.h"
#include "authoring/ui/StrokePad.h"
#include "exchange/AnimationDownload.h"
#include "exchange/Bookkeeping.h"
#include "exchange/CharacterReservation.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "strokes/AnimationPage.h"
#include "strokes/PageFile.h"
#include "strokes/StrokeData.h"
#include "strokes/ui/StrokePlayer.h"
#include "webservice/AnimationBounds.h"
#include "webservice/SOAPSender.h"
#include "widgets/TileBackground.h"
#include "windows/CharacterCaptureWindow.h"
#include "windows/CharacterFinderWindow.h"
#include "windows/ContributionStatsWindow.h"
#include "windows/HelpWindow.h"
#include "windows/StrokeOrderChartWindow.h"
#include "windows/StudyListAnimationsWindow.h"
#include "windows/TraditionalAnimationsWindow.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace authoring {

namespace {

const QString kTitle = QStringLiteral("ZIVEve");
const QString kCaption = QStringLiteral("Stroke Animations");
// Relative to the program folder; loadCapturedPicture and Command1_Click join it to that folder.
const QString kCaptureFile = QStringLiteral("inkorg/0.bmp");
// Used only for the four buttons that bring in a character or a list of characters.
const QString kLightGreen = QStringLiteral("background-color: rgb(192, 255, 192);");
// Set on "Accept stroke" while a closed stroke waits to be accepted.
const QString kRed = QStringLiteral("background-color: rgb(255, 0, 0);");
// The family the font dialog offers until the contributor picks another; onLoad sets it again on
// each load.
const QString kFirstDialogFont = QStringLiteral("STSong Std Acro Light");

QPushButton* button(const QString& name, const QString& text, QWidget* parent, bool green = false)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (green)
        b->setStyleSheet(kLightGreen);
    return b;
}

QRadioButton* option(const QString& name, const QString& text, QWidget* parent)
{
    auto* o = new QRadioButton(text, parent);
    o->setObjectName(name);
    return o;
}

// Needs a window registry in the context; the registry's single window of type T is shown, raised
// and given focus.
template <class T>
void showWindow(platform::AppContext& context)
{
    T& window = context.windows->get<T>();
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

Frmstrokes::Frmstrokes(platform::AppContext& context)
    : windows::StrokeEditorWindow(context)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Frmstrokes"));
    setWindowTitle(kCaption);
    m_ui->Image15 = new platform::PlainLabel(this);
    m_ui->Image15->setObjectName(QStringLiteral("Image15"));
    m_ui->Image15->hide();

    // Made in the design's order, which is also the order Tab follows.
    QLayout* left = buildPadColumn();
    QLayout* middle = buildOptionColumn();
    buildButtons();
    buildCharacterFields();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle);
    // Stretch factor 1 gives the button column any extra width when the window grows.
    layout->addLayout(arrangeButtonColumn(), 1);
    // buildMenus needs the layout in place, because it puts the menu bar on layout().
    buildMenus();
    resize(platform::twipsToPixels(this, 12450), platform::twipsToPixels(this, 8880));

    // Wiring comes after every widget exists; showState then applies the editor's starting
    // controls, where only Download and the options are on and the pad takes no presses.
    wireOptions();
    wireButtons();
    showState();
}

// The pad and the player share one place; one of them shows. The read-out
// stands under them.
QLayout* Frmstrokes::buildPadColumn()
{
    // Both widgets sit in the same grid cell and overlap; showState keeps exactly one of them
    // visible.
    auto* place = new QWidget(this);
    auto* placeGrid = new QGridLayout(place);
    placeGrid->setContentsMargins(0, 0, 0, 0);
    m_ui->PicMe = new StrokePad(place);
    // A square 7000 twips on each side, the same for pad and player, so switching between them
    // does not move the layout.
    const int side = platform::twipsToPixels(this, 7000);
    m_ui->PicMe->setFixedSize(side, side);
    m_ui->browser = new strokes::StrokePlayer(place);
    m_ui->browser->setObjectName(QStringLiteral("browser"));
    m_ui->browser->setFixedSize(side, side);
    // Hidden until the editor reports that the player has the place.
    m_ui->browser->hide();
    placeGrid->addWidget(m_ui->PicMe, 0, 0);
    placeGrid->addWidget(m_ui->browser, 0, 0);
    m_ui->Label6 = new platform::PlainLabel(this);
    m_ui->Label6->setObjectName(QStringLiteral("Label6"));
    QFont readout = m_ui->Label6->font();
    readout.setPointSize(18);
    m_ui->Label6->setFont(readout);
    auto* left = new QVBoxLayout;
    left->addWidget(place);
    left->addWidget(m_ui->Label6);
    left->addStretch();
    return left;
}

// The point list, the flow and radical choices and the legend of directions.
QLayout* Frmstrokes::buildOptionColumn()
{
    m_ui->ListBox1 = new QListWidget(this);
    m_ui->ListBox1->setObjectName(QStringLiteral("ListBox1"));
    m_ui->Frame3 = new QGroupBox(QStringLiteral("Flow type"), this);
    m_ui->Frame3->setObjectName(QStringLiteral("Frame3"));
    m_ui->Option3 = {option(QStringLiteral("Option3_0"), QStringLiteral("Pause"), m_ui->Frame3),
                     option(QStringLiteral("Option3_1"), QStringLiteral("Combined"), m_ui->Frame3)};
    m_ui->Frame2 = new QGroupBox(QStringLiteral("Radical"), this);
    m_ui->Frame2->setObjectName(QStringLiteral("Frame2"));
    m_ui->Option2 = {option(QStringLiteral("Option2_0"), QStringLiteral("Radical"), m_ui->Frame2),
                     option(QStringLiteral("Option2_1"), QStringLiteral("Non Radical"), m_ui->Frame2)};
    // Pause and Radical start checked; no click is sent, so the editor keeps its own starting
    // values until an option is clicked.
    for (auto [frame, pair] : {std::pair{m_ui->Frame3, &m_ui->Option3}, std::pair{m_ui->Frame2, &m_ui->Option2}}) {
        auto* box = new QVBoxLayout(frame);
        box->addWidget((*pair)[0]);
        box->addWidget((*pair)[1]);
        (*pair)[0]->setChecked(true);
    }

    // Built here so the direction radios exist before wireOptions and showState reach them.
    m_ui->Image1 = buildLegend();
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_ui->Image1);
    auto* frames = new QHBoxLayout;
    frames->addWidget(m_ui->Frame3);
    frames->addWidget(m_ui->Frame2);
    middle->addLayout(frames);
    middle->addWidget(m_ui->ListBox1, 1);
    return middle;
}

void Frmstrokes::buildButtons()
{
    m_ui->Command1 = button(QStringLiteral("Command1"), QStringLiteral("Download Character"), this, true);
    m_ui->Command11 = button(QStringLiteral("Command11"), QStringLiteral("Find Character"), this, true);
    m_ui->Command12 =
        button(QStringLiteral("Command12"), QStringLiteral("Missing characters from your studylist"), this, true);
    m_ui->Command13 = button(QStringLiteral("Command13"), QStringLiteral("Traditional Characters"), this, true);
    m_ui->Command3 = button(QStringLiteral("Command3"), QStringLiteral("Start stroke"), this);
    m_ui->Command4 = button(QStringLiteral("Command4"), QStringLiteral("End stroke "), this);
    m_ui->Command10 = button(QStringLiteral("Command10"), QStringLiteral("Accept stroke"), this);
    m_ui->Command9 = button(QStringLiteral("Command9"), QStringLiteral("Test stroke"), this);
    m_ui->Command2 = button(QStringLiteral("Command2"), QStringLiteral("Test Character"), this);
    m_ui->Command5 = button(QStringLiteral("Command5"), QStringLiteral("Upload Character"), this);
    m_ui->Command7 = button(QStringLiteral("Command7"), QStringLiteral("Clear this stroke"), this);
    m_ui->Command6 = button(QStringLiteral("Command6"), QStringLiteral("Clear all"), this);
    m_ui->Command8 = button(QStringLiteral("Command8"), QStringLiteral("Strokeorder chart"), this);
}

// The character's readings and radicals, the stroke text and the contributor's name.
void Frmstrokes::buildCharacterFields()
{
    // Both labels later take the reading appended directly after the text "=" (showCharacterInfo,
    // takeCharacter).
    m_ui->Label1 = new platform::PlainLabel(QStringLiteral("Translation ="), this);
    m_ui->Label1->setObjectName(QStringLiteral("Label1"));
    m_ui->Label2 = new platform::PlainLabel(QStringLiteral("Pinyin ="), this);
    m_ui->Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel* label : {m_ui->Label1, m_ui->Label2}) {
        QFont f = label->font();
        f.setPointSize(12);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        label->setWordWrap(true);
    }
    m_ui->Label3 = new platform::PlainLabel(QStringLiteral("Radical traditional"), this);
    m_ui->Label3->setObjectName(QStringLiteral("Label3"));
    m_ui->Label4 = new platform::PlainLabel(QStringLiteral("Radical simplified"), this);
    m_ui->Label4->setObjectName(QStringLiteral("Label4"));
    // Radicals[0] holds the traditional radical and Radicals[1] the simplified one, matching the
    // labels set above them in arrangeButtonColumn.
    m_ui->Radicals = {new QLineEdit(this), new QLineEdit(this)};
    for (int i = 0; i < 2; ++i) {
        m_ui->Radicals[size_t(i)]->setObjectName(QStringLiteral("Radicals_%1").arg(i));
        QFont f = m_ui->Radicals[size_t(i)]->font();
        f.setPointSize(16);
        m_ui->Radicals[size_t(i)]->setFont(f);
    }
    m_ui->Text2 = new QPlainTextEdit(this);
    m_ui->Text2->setObjectName(QStringLiteral("Text2"));
    m_ui->Text2->setFixedHeight(platform::twipsToPixels(this, 1200));
    m_ui->Label5 = new platform::PlainLabel(QStringLiteral("Your name (If you want recognition for your work)"), this);
    m_ui->Label5->setObjectName(QStringLiteral("Label5"));
    m_ui->Label5->setWordWrap(true);
    m_ui->Text1 = new QLineEdit(this);
    m_ui->Text1->setObjectName(QStringLiteral("Text1"));
    // As long a name as the service stores beside the largest page.
    m_ui->Text1->setMaxLength(int(webservice::animation::kMaxNameLength));
}

QLayout* Frmstrokes::arrangeButtonColumn()
{
    auto* right = new QVBoxLayout;
    for (QPushButton* b : {m_ui->Command1, m_ui->Command11, m_ui->Command12, m_ui->Command13})
        right->addWidget(b);
    // The stroke buttons in pairs: start and end, accept and test, clear this and clear all, test
    // character and upload.
    auto* strokeButtons = new QGridLayout;
    strokeButtons->addWidget(m_ui->Command3, 0, 0);
    strokeButtons->addWidget(m_ui->Command4, 0, 1);
    strokeButtons->addWidget(m_ui->Command10, 1, 0);
    strokeButtons->addWidget(m_ui->Command9, 1, 1);
    strokeButtons->addWidget(m_ui->Command7, 2, 0);
    strokeButtons->addWidget(m_ui->Command6, 2, 1);
    strokeButtons->addWidget(m_ui->Command2, 3, 0);
    strokeButtons->addWidget(m_ui->Command5, 3, 1);
    right->addLayout(strokeButtons);
    right->addWidget(m_ui->Command8);
    right->addWidget(m_ui->Label1);
    right->addWidget(m_ui->Label2);
    auto* radicals = new QGridLayout;
    radicals->addWidget(m_ui->Label3, 0, 0);
    radicals->addWidget(m_ui->Label4, 0, 1);
    radicals->addWidget(m_ui->Radicals[0], 1, 0);
    radicals->addWidget(m_ui->Radicals[1], 1, 1);
    right->addLayout(radicals);
    right->addWidget(m_ui->Text2);
    right->addWidget(m_ui->Label5);
    right->addWidget(m_ui->Text1);
    right->addStretch();
    return right;
}

// The pad with its list and read-out, and the flow and radical choices.
void Frmstrokes::wireOptions()
{
    // The pad writes each point into ListBox1; Command4_Click later reads the stroke's points back
    // from that list.
    m_ui->PicMe->setPointList(m_ui->ListBox1);
    connect(m_ui->PicMe, &StrokePad::readoutChanged, m_ui->Label6, &QLabel::setText);
    // Each flow option sends its letter; showState then shows Text2 with any header rewrite the
    // editor made.
    for (const auto& [o, letter] :
         {std::pair{m_ui->Option3[0], strokes::kPauseFlow}, std::pair{m_ui->Option3[1], strokes::kCombinedFlow}})
        connect(o, &QRadioButton::clicked, this, [this, flow = letter] {
            m_editor.chooseFlow(flow);
            showState();
        });
    for (const auto& [o, letter] :
         {std::pair{m_ui->Option2[0], strokes::kRadicalPart}, std::pair{m_ui->Option2[1], strokes::kNonRadicalPart}})
        connect(o, &QRadioButton::clicked, this, [this, part = letter] {
            m_editor.choosePart(part);
            showState();
        });
    // Hand edits go into the editor without showState, so the controls stay as they are until the
    // next action.
    connect(m_ui->Text2, &QPlainTextEdit::textChanged, this,
            [this] { m_editor.setStrokeText(m_ui->Text2->toPlainText()); });
}

void Frmstrokes::wireButtons()
{
    connect(m_ui->Command1, &QPushButton::clicked, this, &Frmstrokes::Command1_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &Frmstrokes::Command3_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &Frmstrokes::Command4_Click);
    connect(m_ui->Command10, &QPushButton::clicked, this, &Frmstrokes::Command10_Click);
    connect(m_ui->Command9, &QPushButton::clicked, this, &Frmstrokes::Command9_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Frmstrokes::Command2_Click);
    connect(m_ui->Command5, &QPushButton::clicked, this, &Frmstrokes::Command5_Click);
    connect(m_ui->Command7, &QPushButton::clicked, this, &Frmstrokes::Command7_Click);
    connect(m_ui->Command6, &QPushButton::clicked, this, &Frmstrokes::Command6_Click);
    // Each of these windows comes from the registry, so these buttons need context().windows.
    connect(m_ui->Command8, &QPushButton::clicked, this,
            [this] { showWindow<windows::StrokeOrderChartWindow>(this->context()); });
    connect(m_ui->Command11, &QPushButton::clicked, this,
            [this] { showWindow<windows::CharacterFinderWindow>(this->context()); });
    connect(m_ui->Command12, &QPushButton::clicked, this,
            [this] { showWindow<windows::StudyListAnimationsWindow>(this->context()); });
    connect(m_ui->Command13, &QPushButton::clicked, this,
            [this] { showWindow<windows::TraditionalAnimationsWindow>(this->context()); });
}

Frmstrokes::~Frmstrokes() = default;

QWidget* Frmstrokes::buildLegend()
{
    auto* legend = new QGroupBox(this);
    legend->setObjectName(QStringLiteral("Image1"));
    legend->setStyleSheet(QStringLiteral("QGroupBox { background: white; }"));
    auto* grid = new QGridLayout(legend);
    grid->setVerticalSpacing(2);
    int column = 1;
    // Headings fill columns 1 to 3; column 0 holds the radios.
    for (const char* head : {"Stroke", "Direction", "Name"}) {
        auto* label = new platform::PlainLabel(QString::fromLatin1(head), legend);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, 0, column++);
    }
    // Gives each direction radio its option index as its id in the group.
    auto* group = new QButtonGroup(this);
    const int sample = platform::twipsToPixels(this, 400);
    // Rows follow the legend's own order; kLegendOptions gives the option index that the radio of
    // each row carries, and Option1 is filled by that index.
    for (int row = 0; row < StrokeEditor::kDirectionOptions; ++row) {
        const int index = kLegendOptions[row];
        QRadioButton* o = option(QStringLiteral("Option1_%1").arg(index), QString(), legend);
        m_ui->Option1[size_t(index)] = o;
        group->addButton(o, index);
        auto* picture = new platform::PlainLabel(legend);
        // The picture of the row's stroke, 400 twips on each side.
        picture->setPixmap(strokeSample(row, sample));
        auto* arrow = new platform::PlainLabel(QString::fromUtf8(kLegendRows[row].arrow), legend);
        QFont large = arrow->font();
        large.setPointSize(14);
        arrow->setFont(large);
        auto* name = new platform::PlainLabel(QString::fromUtf8(kLegendRows[row].name), legend);
        grid->addWidget(o, row + 1, 0);
        grid->addWidget(picture, row + 1, 1);
        grid->addWidget(arrow, row + 1, 2, Qt::AlignCenter);
        grid->addWidget(name, row + 1, 3);
        // A click sends the option index, not the row number.
        connect(o, &QRadioButton::clicked, this, [this, index] {
            m_editor.chooseDirection(index);
            showState();
        });
    }
    return legend;
}

void Frmstrokes::buildMenus()
{
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* statistics = file->addAction(QStringLiteral("Statistics"));
    statistics->setObjectName(QStringLiteral("mnuStatistics"));
    connect(statistics, &QAction::triggered, this,
            [this] { showWindow<windows::ContributionStatsWindow>(this->context()); });
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // With a registry the window is unloaded through it; without one it only closes.
    connect(exit, &QAction::triggered, this, [this] {
        if (platform::WindowRegistry* registry = this->context().windows)
            registry->unload(this);
        else
            close();
    });
    QMenu* font = menu->addMenu(QStringLiteral("Font"));
    font->setObjectName(QStringLiteral("mnuFontMenu"));
    QAction* chooseFont = font->addAction(QStringLiteral("Font"));
    chooseFont->setObjectName(QStringLiteral("mnuFont"));
    connect(chooseFont, &QAction::triggered, this, &Frmstrokes::mnuFont_Click);
    QMenu* help = menu->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelpMenu"));
    QAction* showHelp = help->addAction(QStringLiteral("Help"));
    showHelp->setObjectName(QStringLiteral("mnuHelp"));
    connect(showHelp, &QAction::triggered, this,
            [this] { windows::ShowHelpWindow(this->context(), QStringLiteral("\\strokes.rtf")); });
    layout()->setMenuBar(menu);
}

void Frmstrokes::onLoad()
{
    // A fresh sender on each load, released in onUnload; Command5_Click uses it without a check,
    // so an upload needs a load or a download first.
    m_sender = std::make_unique<webservice::SOAPSender>();
    m_fontDialogName = kFirstDialogFont;
    m_ui->PicMe->clearInk();
    QString error;
    // When the saved name cannot be read, a warning is logged and the name box starts empty.
    const std::optional<QString> nickname =
        exchange::Bookkeeping::readText(context().folder.path(), QStringLiteral("nickname"), &error);
    if (!nickname)
        qCWarning(lcAuthoring) << "the contributor's name could not be read:" << error;
    m_ui->Text1->setText(nickname.value_or(QString()));
    // Centres the window on its screen's available area.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void Frmstrokes::onUnload()
{
    QString error;
    // The name box is saved as it stands, an empty name included; a failure is only logged.
    if (!exchange::Bookkeeping::writeText(context().folder.path(), QStringLiteral("nickname"), m_ui->Text1->text(),
                                          &error))
        qCWarning(lcAuthoring) << "the contributor's name could not be saved:" << error;
    m_sender.reset();
}

void Frmstrokes::resizeEvent(QResizeEvent* event)
{
    windows::StrokeEditorWindow::resizeEvent(event);
    // The background is tiled again for the new size.
    widgets::TileFormBackground(this, m_ui->Image15, context().folder.path());
}

QString Frmstrokes::serviceHost() const
{
    return context().state.serviceHost();
}

void Frmstrokes::tell(const QString& text)
{
    // Without a dialog service the message is dropped.
    if (platform::Dialogs* dialogs = context().dialogs)
        dialogs->message(this, kTitle, text);
}

// A one-way copy from the editor's state to the widgets; each handler calls it after changing the
// editor, and the buttons it does not touch stay enabled.
void Frmstrokes::showState()
{
    const EditorControls& c = m_editor.controls();
    m_ui->Command1->setEnabled(c.download);
    m_ui->Command3->setEnabled(c.startStroke);
    m_ui->Command4->setEnabled(c.endStroke);
    m_ui->Command9->setEnabled(c.testStroke);
    m_ui->Command9->setText(c.testStrokeReturns ? QStringLiteral("Return") : QStringLiteral("Test stroke"));
    m_ui->Command2->setEnabled(c.testCharacter);
    m_ui->Command5->setEnabled(c.upload);
    // An empty style sheet gives the button its normal look back.
    m_ui->Command10->setStyleSheet(c.acceptRed ? kRed : QString());
    for (QGroupBox* frame : {m_ui->Frame2, m_ui->Frame3})
        frame->setEnabled(c.options);
    // All seven direction radios follow the same options flag as the two frames.
    for (QRadioButton* o : m_ui->Option1)
        o->setEnabled(c.options);
    m_ui->PicMe->setEnabled(c.pad);
    // The pad and the player are never both shown.
    m_ui->PicMe->setVisible(!c.playerShown);
    m_ui->browser->setVisible(c.playerShown);
    // Stops playback when the player is hidden, so it does not keep running behind the pad.
    if (!c.playerShown)
        m_ui->browser->stop();
    // Comparing first avoids a setPlainText that would move the cursor and send textChanged back
    // to the editor with the same text.
    if (m_ui->Text2->toPlainText() != m_editor.strokeText())
        m_ui->Text2->setPlainText(m_editor.strokeText());
}

void Frmstrokes::showCharacterInfo(const QString& translation, const QString& pinyin)
{
    // No space is added: a translation "water" reads "Translation =water".
    m_ui->Label1->setText(QStringLiteral("Translation =") + translation);
    m_ui->Label2->setText(QStringLiteral("Pinyin =") + pinyin);
}

void Frmstrokes::loadCapturedPicture()
{
    const QString path = QDir(context().folder.path()).filePath(kCaptureFile);
    // Read as an image: QPixmap::load caches by name, size and second, and
    // two captures within one second would give the earlier character.
    QImage picture;
    // With no file, or one that cannot be read, the image stays null and the pad gets an empty
    // pixmap, so the previous picture goes.
    if (QFile::exists(path) && !picture.load(path))
        qCWarning(lcAuthoring) << "the captured picture could not be read:" << path;
    m_ui->PicMe->setPicture(QPixmap::fromImage(picture));
}

void Frmstrokes::playPageFile()
{
    QString error;
    // The draft's page is written out first; on failure the player shows why and nothing plays.
    if (!strokes::writePageFile(context().folder.path(), m_editor.draft().page(), &error)) {
        m_ui->browser->showMessage(QStringLiteral("The strokes could not be written to \"strokes.html\": ") + error);
        return;
    }
    // Lets queued events run before the file is read back.
    QCoreApplication::processEvents();
    const std::optional<QString> page = strokes::readPageFile(context().folder.path(), &error);
    // What plays is what the file holds after reading and parsing, not the draft in memory; an
    // error from either step ends up in error.
    const std::optional<strokes::StrokeData> played = page ? strokes::AnimationPage::read(*page, &error) : std::nullopt;
    if (!played) {
        m_ui->browser->showMessage(QStringLiteral("These strokes cannot be played: ") + error);
        return;
    }
    m_ui->browser->setStrokeData(*played);
    // Playback starts from the beginning on every test.
    m_ui->browser->replay();
}

void Frmstrokes::takeCharacter(const windows::HandedCharacter& character)
{
    // The pad shows whatever capture file is on disk now.
    loadCapturedPicture();
    m_editor.takeCharacter(character.key);
    setWindowTitle(character.key);
    // Readings and radicals missing from the hand-over leave the earlier text in place.
    if (character.translation)
        m_ui->Label1->setText(QStringLiteral("Translation =") + *character.translation);
    if (character.pinyin)
        m_ui->Label2->setText(QStringLiteral("Pinyin =") + *character.pinyin);
    if (character.traditionalRadical)
        m_ui->Radicals[0]->setText(*character.traditionalRadical);
    if (character.simplifiedRadical)
        m_ui->Radicals[1]->setText(*character.simplifiedRadical);
    showState();
}

void Frmstrokes::Command1_Click()
{
    // Each download gets its own sender, replacing the one onLoad made.
    m_sender = std::make_unique<webservice::SOAPSender>();
    const exchange::ReservedCharacter reserved =
        exchange::CharacterReservation::reserveNext(*m_sender, serviceHost(), QDate::currentDate());
    // Traced strokes stay until a new character is really there.
    if (!reserved.ok) {
        tell(reserved.noneFree ? QStringLiteral("Every character has been taken: there is no free character left "
                                                "on the service.")
                               : QStringLiteral("No character could be reserved: ") + reserved.error);
        return;
    }
    // The editor, the ink and the list are cleared only after a reservation succeeds, so a failed
    // one keeps the traced strokes.
    m_editor.beginDownload();
    m_ui->PicMe->clearInk();
    m_ui->ListBox1->clear();
    // The old capture is removed so that a failed capture leaves an empty pad rather than the
    // previous character's picture.
    QFile::remove(QDir(context().folder.path()).filePath(kCaptureFile));
    showCharacterInfo(reserved.translation, reserved.pinyin);
    const QChar character = exchange::AnimationDownload::character(reserved.nummer);
    // The capture window draws the character followed by a space; a failure is only logged.
    if (!context().windows->get<windows::CharacterCaptureWindow>().captureCharacter(QString(character)
                                                                                    + QLatin1Char(' ')))
        qCWarning(lcAuthoring) << "the picture of the character could not be made";
    // The key is the decimal nummer, for example 4711 gives "4711", which Command5_Click parses
    // back with toLongLong.
    m_editor.takeCharacter(QString::number(reserved.nummer));
    // The caption names the character held, whichever way it came.
    setWindowTitle(m_editor.characterKey());
    loadCapturedPicture();
    // Radical boxes change only when shapes are known for the radical; otherwise they keep their
    // earlier text.
    if (const auto shapes = exchange::CharacterReservation::radicalShapes(reserved.radical)) {
        m_ui->Radicals[0]->setText(shapes->traditional);
        m_ui->Radicals[1]->setText(shapes->simplified);
    }
    showState();
    if (reserved.takenMeanwhile > 0)
        tell(QStringLiteral("The character offered first was taken by another contributor meanwhile, so you have "
                            "the next free one: %1")
                 .arg(character));
}

void Frmstrokes::Command3_Click()
{
    // The editor's controls are shown before the message; the point list is kept.
    if (m_editor.startStroke() == StrokeEditor::StartResult::NoDirection) {
        showState();
        tell(QStringLiteral("You need to choose a stroke direction first"));
        return;
    }
    // A started stroke begins with an empty point list.
    m_ui->ListBox1->clear();
    showState();
}

void Frmstrokes::Command4_Click()
{
    // Points are passed in the list's order, which is the order the pad wrote them.
    QStringList points;
    for (int i = 0; i < m_ui->ListBox1->count(); ++i)
        points << m_ui->ListBox1->item(i)->text();
    m_editor.endStroke(points);
    m_ui->ListBox1->clear();
    showState();
}

void Frmstrokes::Command10_Click()
{
    m_editor.acceptStroke();
    showState();
}

void Frmstrokes::Command9_Click()
{
    // showState runs before playing, so the player is visible when playback starts.
    const bool play = m_editor.testStroke();
    showState();
    if (play)
        playPageFile();
}

void Frmstrokes::Command2_Click()
{
    m_editor.testCharacter();
    showState();
    // "Test Character" always plays the whole draft.
    playPageFile();
}

void Frmstrokes::Command5_Click()
{
    bool numeric = false;
    // An empty or non-numeric key leaves numeric false, so nothing is sent.
    const qint64 nummer = m_editor.characterKey().toLongLong(&numeric);
    // Only an animation that plays is ever sent; the button may have been
    // reached some other way than the editor's state allows.
    if (const QString refusal = m_editor.uploadRefusal(); !refusal.isEmpty() || !numeric) {
        tell(refusal.isEmpty() ? QStringLiteral("There is no character to upload: download or choose one first.")
                               : refusal);
        return;
    }
    // Refuses when the strokes or the character differ from what "Test Character" last played.
    if (!m_editor.testedAsSent()) {
        tell(QStringLiteral("The strokes changed after \"Test Character\": press \"Test Character\" to check them "
                            "before you upload."));
        return;
    }
    const exchange::AnimationDelivery delivered =
        exchange::CharacterReservation::deliver(*m_sender, serviceHost(), nummer, m_ui->Text1->text(),
                                                m_editor.draft().strokeData(), QDateTime::currentDateTime());
    // On this refusal and on a failure below, nothing is cleared, so the contributor can keep the
    // strokes or try again.
    if (delivered.alreadyAnimated) {
        // The finder offers any character, also one the service has no row
        // for; its update changes no row either, and nobody else is to blame.
        CharacterService service([this] { return serviceHost(); });
        // A character the service reports as Free was never on the service, since the update
        // changed no row.
        tell(service.check(nummer).state == CharacterState::Free
                 ? QStringLiteral("The service does not know this character, so your animation was not sent. Your "
                                  "strokes are kept.")
                 : QStringLiteral("Another contributor has already delivered this character, so your animation was "
                                  "not sent. Your strokes are kept."));
        return;
    }
    if (!delivered.ok) {
        tell(QStringLiteral(" Something went wrong and your animations is not send. Try again") + QStringLiteral("\r\n")
             + delivered.error);
        return;
    }
    tell(QStringLiteral("Your animations have ben delivered"));
    // Only after a delivery succeeds are the list, the ink, the editor and the caption reset for
    // the next character.
    m_ui->ListBox1->clear();
    m_ui->PicMe->clearInk();
    m_editor.uploaded();
    setWindowTitle(kCaption);
    showState();
}

void Frmstrokes::Command7_Click()
{
    m_ui->ListBox1->clear();
    m_editor.clearThisStroke();
    m_ui->PicMe->clearInk();
    showState();
}

void Frmstrokes::Command6_Click()
{
    m_ui->ListBox1->clear();
    m_editor.clearAll();
    m_ui->PicMe->clearInk();
    showState();
}

void Frmstrokes::mnuFont_Click()
{
    if (platform::Dialogs* dialogs = context().dialogs) {
        // A cancelled dialog leaves the name unchanged.
        if (const std::optional<QFont> chosen = dialogs->chooseFont(this, QFont(m_fontDialogName)))
            m_fontDialogName = chosen->family();
    }
    // Runs even without a dialog service, so the capture font always follows the current name.
    authoring::setCaptureFontName(m_fontDialogName);
}

} // namespace authoring

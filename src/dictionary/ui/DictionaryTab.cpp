/*
 * Builds the dictionary tab's widgets at fixed positions through platform::place and wires each
 * button to a search. The English and pinyin rows go to m_english and m_pinyin, whose "more"
 * continues each row's own search, and the radical row goes to CharacterSearch. Every search
 * returns a SearchDisplay that display writes into the boxes. Options, sources, the study list,
 * speech and other windows come through m_hooks; each hook is checked first, so an unset one does
 * nothing or yields default values. A focus visit to a search box empties the results unless
 * KeepResultsOnFocus is set, which streamEnded does once speech ends.
 */
#include "dictionary/ui/DictionaryTab.h"

#include "dictionary/CharacterSearch.h"
#include "dictionary/StudyList.h"
#include "dictionary/ui/ChartFont.h"
#include "dictionary/ui/DictionaryTabControls.h"
#include "dictionary/ui/SearchBox.h"
#include "platform/OleColor.h"
#include "platform/OutsideText.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "widgets/FocusIfShown.h"
#include "widgets/SpeechPanel.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace dictionary {

namespace {

const QColor kSearchRed(0xFF, 0, 0);
// The stored colour values are converted through OleColor to QColor.
const QColor kSearchBack = platform::OleColor::fromStored(0x00FFC0C0).toQColor();
const QColor kStrokesBack = platform::OleColor::fromStored(0x00C0FFFF).toQColor();

// The new widget belongs to its Qt parent. The object name is what lookups by name find.
template <class T>
T* make(QWidget* parent, const QString& name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// Both the text or base pair and the button pair are set, so one call colours line edits and
// buttons alike.
void colour(QWidget* widget, const QColor& text, const QColor& back)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, back);
    widget->setPalette(p);
}

QLabel* rowCaption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = make<platform::PlainLabel>(parent, QLatin1String(name));
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kSearchRed);
    label->setPalette(p);
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = make<QPushButton>(parent, QLatin1String(name));
    b->setText(caption);
    b->setToolTip(platform::plainTip(tip));
    return b;
}

// The text the result box shows: its lines end in CR LF as the searches
// write them; the box breaks lines on LF alone.
QString displayed(const QString& text)
{
    // Only CR LF pairs are changed; a lone CR stays as it is.
    QString copy = text;
    return copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

DictionaryTab::DictionaryTab(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("dictionaryTab"));
    // The result area is built first, so widgets made later stack above it as siblings.
    buildResultArea();
    buildSearchRows();

    auto* groupB = new QFrame(this);
    groupB->setObjectName(QStringLiteral("FrameB"));
    platform::place(groupB, 8160, 6915, 1455, 1300);
    // Positions of the toggles are relative to groupB, not to the tab.
    auto toggle = [groupB](const char* name, double left, double top, const QString& tip) {
        auto* b = button(groupB, name, QString(), tip);
        platform::place(b, left, top, 645, 495);
        return b;
    };
    // The toggles start with no caption; the show…Face methods give them their faces.
    m_ui->Command14 = toggle("Command14", 120, 210, QStringLiteral("Simplified or traditional characters"));
    m_ui->Command21 = toggle("Command21", 780, 210,
                             QStringLiteral("One result row or many. Voice function works only with one result line!"));
    m_ui->Command8 = toggle("Command8", 110, 720, QStringLiteral("Togle between wildcard search and exact match"));
    QFont black(QStringLiteral("Arial Black"));
    black.setPointSize(18);
    black.setBold(true);
    // The heavy font is for this button's "=" or "~" face.
    m_ui->Command8->setFont(black);
    m_ui->Command20 = toggle("Command20", 770, 720, QStringLiteral("Voice on or off"));

    m_ui->FrameA = new QFrame(this);
    m_ui->FrameA->setObjectName(QStringLiteral("FrameA"));
    platform::place(m_ui->FrameA, 120, 6885, 855, 1300);
    m_ui->SpeakBtn = button(m_ui->FrameA, "SpeakBtn", QStringLiteral("♫"), QStringLiteral("Listen again"));
    platform::place(m_ui->SpeakBtn, 120, 210, 645, 495);
    m_ui->Command12 = button(m_ui->FrameA, "Command12", QStringLiteral("存"), QStringLiteral("Save to study list"));
    platform::place(m_ui->Command12, 120, 720, 645, 495);

    m_ui->FrameC = new QFrame(this);
    m_ui->FrameC->setObjectName(QStringLiteral("FrameC"));
    platform::place(m_ui->FrameC, 9720, 6915, 855, 1300);
    m_ui->Command29 = button(m_ui->FrameC, "Command29", QStringLiteral("字"), QStringLiteral("Character info"));
    platform::place(m_ui->Command29, 120, 220, 645, 495);

    m_ui->Command27 = button(m_ui->FrameC, "Command27", QStringLiteral("译"), QStringLiteral("Auto Translator"));
    platform::place(m_ui->Command27, 120, 720, 645, 495);
    connect(m_ui->Command27, &QPushButton::clicked, this, [this] {
        if (m_hooks.openAutoTranslator)
            m_hooks.openAutoTranslator();
    });

    // Each toggle click only hands changed options to the setOptions hook; the faces are left to
    // the show…Face methods.
    connect(m_ui->Command12, &QPushButton::clicked, this, &DictionaryTab::Command12_Click);
    connect(m_ui->Command14, &QPushButton::clicked, this, &DictionaryTab::Command14_Click);
    connect(m_ui->Command8, &QPushButton::clicked, this, &DictionaryTab::Command8_Click);
    connect(m_ui->Command20, &QPushButton::clicked, this, &DictionaryTab::Command20_Click);
    connect(m_ui->Command21, &QPushButton::clicked, this, &DictionaryTab::Command21_Click);
    connect(m_ui->Command29, &QPushButton::clicked, this, &DictionaryTab::Command29_Click);
}

DictionaryTab::~DictionaryTab() = default;

// The panel speaks the hidden ChineseTexttovoice box, whose text display fills, and marks text in
// the result box.
void DictionaryTab::attachVoice(widgets::SpeechPanel& panel)
{
    panel.setSpeakButton(m_ui->SpeakBtn);
    panel.setMarkedTextBox(m_ui->TextBox1);
    panel.setSpokenText([this] { return m_ui->ChineseTexttovoice->text(); });
    connect(&panel, &widgets::SpeechPanel::streamEnded, this, &DictionaryTab::streamEnded);
}

// Cells report the first cell's font as all of them, since changeFont gives every cell the same
// change. The final return serves values outside the enum.
QFont DictionaryTab::boxFont(FontBox box) const
{
    switch (box) {
    case FontBox::Result: return m_ui->TextBox1->font();
    case FontBox::Cells: return m_ui->Rad[0]->font();
    case FontBox::English: return m_ui->Text6->font();
    case FontBox::Pinyin: return m_ui->Text8->font();
    }
    return font();
}

void DictionaryTab::changeFont(FontBox box, const std::function<void(QFont&)>& change)
{
    // The change is applied to each widget's current font, so it alters only what it touches and
    // keeps the rest.
    auto apply = [&change](QWidget* widget) {
        QFont f = widget->font();
        change(f);
        widget->setFont(f);
    };
    switch (box) {
    case FontBox::Result: return apply(m_ui->TextBox1);
    case FontBox::Cells:
        for (QLineEdit* cell : m_ui->Rad) {
            QFont f = cell->font();
            change(f);
            // withChartFonts is applied again after the change, so a new family keeps the chart
            // fallbacks for the radical forms.
            cell->setFont(withChartFonts(f));
        }
        return;
    case FontBox::English: return apply(m_ui->Text6);
    case FontBox::Pinyin: return apply(m_ui->Text8);
    }
}

QStringList DictionaryTab::foundCharacters() const
{
    // m_foundCount is one more than the list's size, as display sets it, so this returns the whole
    // list: 3 found gives a count of 4 and mid(0, 3). After a save the count is 0, qMax gives 0,
    // and the list is empty.
    return m_foundCharacters.mid(0, qMax(0, m_foundCount - 1));
}

void DictionaryTab::buildResultArea()
{
    m_ui->Image3 = make<platform::PlainLabel>(this, QStringLiteral("Image3"));
    m_ui->Image3->setText(QStringLiteral("词典"));
    m_ui->Image3->setAlignment(Qt::AlignCenter);
    QFont big = m_ui->Image3->font();
    big.setPointSize(48);
    m_ui->Image3->setFont(big);
    // The large caption lets mouse clicks through to the result box under it; it is raised above
    // that box below.
    m_ui->Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = m_ui->Image3->palette();
    p.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xFF));
    m_ui->Image3->setPalette(p);
    platform::place(m_ui->Image3, 2880, 1500, 5535, 1485);

    m_ui->TextBox1 = make<QPlainTextEdit>(this, QStringLiteral("TextBox1"));
    m_ui->TextBox1->setReadOnly(true);
    // The design's size of the Chinese font; the font settings change it.
    QFont chinese = m_ui->TextBox1->font();
    chinese.setPointSize(20);
    m_ui->TextBox1->setFont(chinese);
    // Read-only, yet its text can still be selected and copied.
    m_ui->TextBox1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    platform::place(m_ui->TextBox1, 45, 660, 10550, 3495);
    connect(m_ui->TextBox1, &QPlainTextEdit::textChanged, this, &DictionaryTab::resultChanged);
    m_ui->Image3->raise();

    auto box = [this](const char* name, double left, double top, double width, double height) {
        auto* b = make<QLineEdit>(this, QLatin1String(name));
        b->setReadOnly(true);
        platform::place(b, left, top, width, height);
        return b;
    };
    m_ui->Text11 = box("Text11", 45, 4140, 10575, 495);
    m_ui->Text25 = box("Text25", 50, 4620, 5535, 495);
    m_ui->Text12 = box("Text12", 5640, 4620, 4980, 495);
    m_ui->ChineseTexttovoice = box("ChineseTexttovoice", 2040, 3480, 1815, 375);
    // The box is never shown; it only carries the text to be spoken.
    m_ui->ChineseTexttovoice->hide();

    // Cells sit 960 apart from 120 on, so cell 2 starts at 2040, and its strokes button, character
    // and number stack downward there.
    for (int k = 0; k < kCellCount; ++k) {
        const double left = 120 + 960 * k;
        m_ui->CmdStrokes[k] = button(this, "", QStringLiteral("Strokes"), QString());
        // Each button is named with its index after creation, since the helper takes a fixed name.
        m_ui->CmdStrokes[k]->setObjectName(QStringLiteral("CmdStrokes_%1").arg(k));
        colour(m_ui->CmdStrokes[k], palette().color(QPalette::ButtonText), kStrokesBack);
        platform::place(m_ui->CmdStrokes[k], left, 5160, 855, 255);
        m_ui->CmdStrokes[k]->hide();
        // k is captured by value. The Tag the click passes on is the strokes code that display
        // stores there.
        connect(m_ui->CmdStrokes[k], &QPushButton::clicked, this, [this, k] {
            if (m_hooks.showStrokes)
                m_hooks.showStrokes(m_ui->CmdStrokes[k]->property("Tag").toString());
        });

        m_ui->Rad[k] = make<QLineEdit>(this, QStringLiteral("Rad_%1").arg(k));
        m_ui->Rad[k]->setReadOnly(true);
        m_ui->Rad[k]->setAlignment(Qt::AlignCenter);
        QFont cell = m_ui->Rad[k]->font();
        cell.setPointSize(28);
        m_ui->Rad[k]->setFont(withChartFonts(cell));
        platform::place(m_ui->Rad[k], left, 5460, 900, 900);

        m_ui->radnr[k] = make<QLineEdit>(this, QStringLiteral("radnr_%1").arg(k));
        m_ui->radnr[k]->setReadOnly(true);
        // The number boxes take the converted stored colour as text over the search rows'
        // background.
        colour(m_ui->radnr[k], platform::OleColor::fromStored(0x80000002).toQColor(), kSearchBack);
        platform::place(m_ui->radnr[k], left, 6300, 900, 375);
    }
}

void DictionaryTab::buildSearchRows()
{
    auto searchBox = [this](const char* name, double pointSize, bool bold, const QString& tip) {
        auto* b = make<SearchBox>(this, QLatin1String(name));
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(pointSize);
        f.setBold(bold);
        b->setFont(f);
        b->setToolTip(platform::plainTip(tip));
        // Every search box gets red text on the same background as the number boxes.
        colour(b, kSearchRed, kSearchBack);
        return b;
    };

    m_ui->Label18 = rowCaption(this, "Label18", QStringLiteral("English"));
    platform::place(m_ui->Label18, 1080, 6780, 2175, 255);
    m_ui->Text6 = searchBox("Text6", 12, true, QStringLiteral("Search English to Chinese"));
    platform::place(m_ui->Text6, 1080, 7020, 2175, 615);
    m_ui->Command5 = button(this, "Command5", QStringLiteral("Start search"), QStringLiteral("Start the search"));
    platform::place(m_ui->Command5, 2175, 7740, 1080, 495);
    m_ui->Command2 = button(this, "Command2", QStringLiteral("Search more"),
                            QStringLiteral("Search for more words with this meaning"));
    platform::place(m_ui->Command2, 1080, 7740, 1080, 495);

    m_ui->Label2 = rowCaption(this, "Label2", QStringLiteral("Pinyin"));
    platform::place(m_ui->Label2, 3360, 6780, 2055, 255);
    m_ui->Text8 = searchBox("Text8", 12, true, QStringLiteral("Search Pinyin to character"));
    platform::place(m_ui->Text8, 3360, 7020, 2055, 615);
    m_ui->Command4 = button(this, "Command4", QStringLiteral("Start search"), QStringLiteral("Start the search"));
    platform::place(m_ui->Command4, 4455, 7740, 1050, 495);
    m_ui->Command6 = button(this, "Command6", QStringLiteral("Search more"),
                            QStringLiteral("Search for more words with this meaning"));
    platform::place(m_ui->Command6, 3360, 7740, 1080, 495);

    m_ui->Label5 = rowCaption(this, "Label5", QStringLiteral("Radicals and strokes"));
    platform::place(m_ui->Label5, 5880, 6780, 1935, 255);
    m_ui->Text21 = searchBox("Text21", 9.75, false, QStringLiteral("Search radicals/strokes"));
    m_ui->Text21->selectsAllOnPress = false;
    platform::place(m_ui->Text21, 5520, 7020, 2535, 615);
    m_ui->Command9 = button(this, "Command9", QStringLiteral("Rad/strokes"),
                            QStringLiteral("Enter radical number and additional number of strokes in the form: 2.3"));
    platform::place(m_ui->Command9, 5520, 7740, 1080, 495);
    m_ui->Command11 =
        button(this, "Command11", QStringLiteral("Radical"),
               QStringLiteral("Enter a radicalnuber and press this button for search after all characters "
                              "with that radicalnumber"));
    platform::place(m_ui->Command11, 6615, 7740, 720, 495);
    m_ui->Command17 =
        button(this, "Command17", QStringLiteral("Strokes"),
               QStringLiteral("Enter the total number of strokes in the character and press this button."));
    platform::place(m_ui->Command17, 7350, 7740, 705, 495);

    connect(m_ui->Command5, &QPushButton::clicked, this, &DictionaryTab::SokaFirst);
    // Enter in the English box searches, then selects the box's text. The pinyin box's Enter only
    // searches.
    connect(m_ui->Text6, &SearchBox::enterPressed, this, [this] {
        SokaFirst();
        m_ui->Text6->selectAll();
    });
    connect(m_ui->Command2, &QPushButton::clicked, this, &DictionaryTab::Command2_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &DictionaryTab::SokaPinyin);
    connect(m_ui->Text8, &SearchBox::enterPressed, this, &DictionaryTab::SokaPinyin);
    connect(m_ui->Command6, &QPushButton::clicked, this, &DictionaryTab::Command6_Click);
    connect(m_ui->Command9, &QPushButton::clicked, this, &DictionaryTab::Command9_Click);
    connect(m_ui->Command11, &QPushButton::clicked, this, &DictionaryTab::Command11_Click);
    connect(m_ui->Command17, &QPushButton::clicked, this, &DictionaryTab::Command17_Click);
    // Told once the focus has settled, when the widget that lost it is known.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto* box = qobject_cast<SearchBox*>(now);
        if (!box || box->parentWidget() != this)
            return;
        // The reason is taken from the box, so each visit is judged once; a box with no recorded
        // reason is ignored.
        const auto reason = box->takeFocusReason();
        // The window coming back to the front, or a closed menu, is no visit of the box.
        if (!reason || *reason == Qt::ActiveWindowFocusReason || *reason == Qt::PopupFocusReason)
            return;
        // Nor is the focus the tab strip hands back when the user returns to
        // this tab, or that moves on because its holder was hidden.
        if ((qobject_cast<QTabBar*>(old) && *reason == Qt::OtherFocusReason) || (old && !old->isVisible()))
            return;
        searchBoxFocused(box);
    });
}

void DictionaryTab::Command12_Click()
{
    QStringList found = foundCharacters();
    // The study list hook may be unset, in which case a null list is passed on. The pinyin and
    // translation boxes are saved along with the characters.
    StudyList::saveFound(found, options().simplified, m_ui->Text12->text(), m_ui->Text25->text(),
                         m_hooks.studyList ? m_hooks.studyList() : nullptr, sources().characters);
    // After a save, foundCharacters stays empty until a later search reports characters again.
    m_foundCharacters.clear();
    m_foundCount = 0;
}

void DictionaryTab::toggle(OptionToggle which)
{
    if (m_hooks.setOptions)
        m_hooks.setOptions(toggled(options(), which));
}

void DictionaryTab::Command14_Click()
{
    toggle(OptionToggle::CharacterSet);
}

void DictionaryTab::Command8_Click()
{
    toggle(OptionToggle::Matching);
}

void DictionaryTab::Command20_Click()
{
    toggle(OptionToggle::AutoSpeak);
}

void DictionaryTab::Command21_Click()
{
    toggle(OptionToggle::ResultRows);
}

void DictionaryTab::Command29_Click()
{
    // The card opens only when opensCharacterCard accepts the English box's text under the current
    // options, and the hook is set.
    if (opensCharacterCard(m_ui->Text6->text(), options()) && m_hooks.showCharacterCard)
        m_hooks.showCharacterCard(foundCharacters());
}

SearchOptions DictionaryTab::options() const
{
    // Without a hook, searches run with default-constructed options.
    return m_hooks.options ? m_hooks.options() : SearchOptions{};
}

SearchSources DictionaryTab::sources() const
{
    return m_hooks.sources ? m_hooks.sources() : SearchSources{};
}

void DictionaryTab::SokaFirst()
{
    // The text is read from the box at each click, so a changed box starts a new search through
    // m_english.
    display(m_english.search(m_ui->Text6->text(), options(), sources()));
}

void DictionaryTab::SokaPinyin()
{
    display(m_pinyin.search(m_ui->Text8->text(), options(), sources()));
}

void DictionaryTab::Command2_Click()
{
    // "Search more" hands the box's current text to m_english as well, which continues or restarts
    // that row's search.
    display(m_english.more(m_ui->Text6->text(), options(), sources()));
}

void DictionaryTab::Command6_Click()
{
    display(m_pinyin.more(m_ui->Text8->text(), options(), sources()));
}

void DictionaryTab::Command9_Click()
{
    // All three radical-row buttons read the same box and differ only in the search they run.
    display(CharacterSearch::byRadicalStrokes(m_ui->Text21->text(), sources().characters));
}

void DictionaryTab::Command11_Click()
{
    display(CharacterSearch::byRadical(m_ui->Text21->text(), sources().characters));
}

void DictionaryTab::Command17_Click()
{
    display(CharacterSearch::byStrokeCount(m_ui->Text21->text(), sources().characters));
}

void DictionaryTab::display(const SearchDisplay& shown)
{
    // Only what the display sets is applied; a field it leaves unset keeps its box as it was.
    if (shown.hidePicture)
        m_ui->Image3->hide();
    // Cells are cleared before new ones are written. Without clearCells, strokes buttons shown by
    // an earlier search stay visible.
    if (shown.clearCells)
        RensaBilder();
    // Cells beyond kCellCount are dropped.
    for (int k = 0; k < int(shown.cells.size()) && k < kCellCount; ++k) {
        const CharacterCell& cell = shown.cells[k];
        m_ui->radnr[k]->setText(cell.radicalStrokes);
        m_ui->Rad[k]->setText(cell.radical);
        if (!cell.strokesCode.isEmpty()) {
            m_ui->CmdStrokes[k]->setProperty("Tag", cell.strokesCode);
            m_ui->CmdStrokes[k]->show();
        }
    }
    if (shown.foundCharacters) {
        m_foundCharacters = *shown.foundCharacters;
        // The count is kept one above the size; foundCharacters subtracts that one again.
        m_foundCount = qint16(m_foundCharacters.size() + 1);
    }
    if (shown.voiceText)
        m_ui->ChineseTexttovoice->setText(*shown.voiceText);
    if (shown.line)
        m_ui->Text11->setText(*shown.line);
    if (shown.tonePinyin)
        m_ui->Text12->setText(*shown.tonePinyin);
    if (shown.translations)
        m_ui->Text25->setText(*shown.translations);
    // Unchanged text is not set again, since setPlainText would fire textChanged and resultChanged
    // would reset the list's position and focus.
    if (shown.result && m_ui->TextBox1->toPlainText() != displayed(*shown.result))
        m_ui->TextBox1->setPlainText(displayed(*shown.result));
    // The detail boxes show the start of their text even when it is longer than the box.
    for (QLineEdit* box : {m_ui->Text11, m_ui->Text12, m_ui->Text25})
        box->setCursorPosition(0);
    if (shown.missingWord && m_hooks.recordMissingWord)
        m_hooks.recordMissingWord(*shown.missingWord);
    // This runs after the result is written, so the list's first line is the new one.
    if (shown.showListFromTop)
        showListFromTop();
    // Speech comes last, after the voice text is in its box.
    if (shown.speak && m_hooks.speak)
        m_hooks.speak();
}

// Only the result and detail boxes are cleared, and the picture is hidden; the cells are
// RensaBilder's.
void DictionaryTab::Rensa()
{
    m_ui->TextBox1->clear();
    m_ui->Text25->clear();
    m_ui->Text11->clear();
    m_ui->Text12->clear();
    m_ui->Image3->hide();
}

void DictionaryTab::RensaBilder()
{
    for (int i = 0; i < kCellCount; ++i) {
        m_ui->CmdStrokes[i]->hide();
        m_ui->radnr[i]->clear();
        m_ui->Rad[i]->clear();
    }
}

void DictionaryTab::resultChanged()
{
    // In list mode every change shows the list from its first line.
    if (options().viewAll)
        showListFromTop();
}

void DictionaryTab::showListFromTop()
{
    // The list takes the focus only when no search box holds it: a click
    // into a box empties the list, and the word typed next must stay there.
    const QWidget* focused = QApplication::focusWidget();
    if (focused != m_ui->Text6 && focused != m_ui->Text8 && focused != m_ui->Text21)
        widgets::focusIfShown(m_ui->TextBox1);
    m_ui->TextBox1->moveCursor(QTextCursor::Start);
}

void DictionaryTab::searchBoxFocused(SearchBox* box)
{
    // The flag is one-shot: the first visit after speech keeps everything, and later visits clear
    // again.
    if (KeepResultsOnFocus) {
        KeepResultsOnFocus = false;
        return;
    }
    // The English box keeps its own text; the other two empty theirs too.
    if (box != m_ui->Text6)
        m_ui->Text6->clear();
    // The pinyin and radical boxes are emptied even when they are the box that took focus.
    m_ui->Text8->clear();
    RensaBilder();
    m_ui->Text21->clear();
    // An empty result box is left alone, so no change reaches resultChanged for it.
    if (!m_ui->TextBox1->toPlainText().isEmpty())
        m_ui->TextBox1->clear();
    m_ui->Text11->clear();
    m_ui->Text25->clear();
    m_ui->Text12->clear();
}

void DictionaryTab::streamEnded()
{
    // Whether the box had focus is read before focusing it, since focusIfShown changes that.
    const bool hadFocus = m_ui->Text6->hasFocus();
    KeepResultsOnFocus = true;
    widgets::focusIfShown(m_ui->Text6);
    // The flag is for the focus coming back to the box. When the box had it
    // already, or cannot take it now, no focus event would clear it, and it
    // would keep the results of a later, unrelated visit instead.
    if (hadFocus || !m_ui->Text6->hasFocus())
        KeepResultsOnFocus = false;
}

void DictionaryTab::showSimplifiedFace(bool simplified)
{
    // These faces only show a state; clicking the button asks the hook to change it.
    m_ui->Command14->setText(simplified ? QStringLiteral("简") : QStringLiteral("繁"));
}

void DictionaryTab::showAllRowsFace(bool allRows)
{
    m_ui->Command21->setText(allRows ? QStringLiteral("≡") : QStringLiteral("—"));
}

void DictionaryTab::showExactFace(bool exact)
{
    m_ui->Command8->setText(exact ? QStringLiteral("=") : QStringLiteral("~"));
}

void DictionaryTab::showVoiceFace(bool voiceOn)
{
    m_ui->Command20->setText(voiceOn ? QStringLiteral("♪") : QStringLiteral("✕"));
}

} // namespace dictionary

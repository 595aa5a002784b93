#include "shell/ui/DictionaryTab.h"

#include "dictionary/OptionToggles.h"
#include "dictionary/StudyList.h"
#include "platform/OleColor.h"
#include "platform/ui/TwipsLayout.h"
#include "shell/Globals.h"
#include "widgets/FocusIfShown.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <utility>

namespace shell {

namespace {

const QColor kSearchRed(0xFF, 0, 0);
const QColor kSearchBack = platform::OleColor::fromStored(0x00FFC0C0).toQColor();
const QColor kStrokesBack = platform::OleColor::fromStored(0x00C0FFFF).toQColor();

template <class T>
T* make(QWidget* parent, const QString& name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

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
    auto* label = make<QLabel>(parent, QLatin1String(name));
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
    b->setToolTip(tip);
    return b;
}

// The text the result box shows: its lines end in CR LF as the searches
// write them; the box breaks lines on LF alone.
QString displayed(const QString& text)
{
    QString copy = text;
    return copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The characters the last search found, while its result stands: FoundCount
// is one more than their number, and the window's load sets it to 1.
QStringList standingFound()
{
    return globals().foundCharacters.mid(0, qMax(0, globals().foundCount - 1));
}

} // namespace

void SearchBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    // No apostrophe can be typed (a pasted one is searched for as it is).
    if (event->text() == QLatin1String("'")) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (selectsAllOnPress)
        selectAll();
}

void SearchBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_reason = event->reason();
}

std::optional<Qt::FocusReason> SearchBox::takeFocusReason()
{
    return std::exchange(m_reason, std::nullopt);
}

DictionaryTab::DictionaryTab(QWidget* parent) : QWidget(parent)
{
    buildResultArea();
    buildSearchRows();

    auto* groupB = new QFrame(this);
    groupB->setObjectName(QStringLiteral("FrameB"));
    platform::place(groupB, 8160, 6915, 1455, 1300);
    auto toggle = [groupB](const char* name, double left, double top, const QString& tip) {
        auto* b = button(groupB, name, QString(), tip);
        platform::place(b, left, top, 645, 495);
        return b;
    };
    Command14 = toggle("Command14", 120, 210, QStringLiteral("Simplified or traditional characters"));
    Command21 = toggle("Command21", 780, 210,
                       QStringLiteral("One result row or many. Voice function works only with one result line!"));
    Command8 = toggle("Command8", 110, 720, QStringLiteral("Togle between wildcard search and exact match"));
    QFont black(QStringLiteral("Arial Black"));
    black.setPointSize(18);
    black.setBold(true);
    Command8->setFont(black);
    Command20 = toggle("Command20", 770, 720, QStringLiteral("Voice on or off"));

    FrameA = new QFrame(this);
    FrameA->setObjectName(QStringLiteral("FrameA"));
    platform::place(FrameA, 120, 6885, 855, 1300);
    SpeakBtn = button(FrameA, "SpeakBtn", QStringLiteral("♫"), QStringLiteral("Listen again"));
    platform::place(SpeakBtn, 120, 210, 645, 495);
    Command12 = button(FrameA, "Command12", QStringLiteral("存"), QStringLiteral("Save to study list"));
    platform::place(Command12, 120, 720, 645, 495);

    FrameC = new QFrame(this);
    FrameC->setObjectName(QStringLiteral("FrameC"));
    platform::place(FrameC, 9720, 6915, 855, 1300);
    Command29 = button(FrameC, "Command29", QStringLiteral("字"), QStringLiteral("Character info"));
    platform::place(Command29, 120, 220, 645, 495);

    Command27 = button(FrameC, "Command27", QStringLiteral("译"), QStringLiteral("Auto Translator"));
    platform::place(Command27, 120, 720, 645, 495);
    connect(Command27, &QPushButton::clicked, this, [this] {
        if (m_hooks.openAutoTranslator)
            m_hooks.openAutoTranslator();
    });

    connect(Command12, &QPushButton::clicked, this, &DictionaryTab::Command12_Click);
    connect(Command14, &QPushButton::clicked, this, &DictionaryTab::Command14_Click);
    connect(Command8, &QPushButton::clicked, this, &DictionaryTab::Command8_Click);
    connect(Command20, &QPushButton::clicked, this, &DictionaryTab::Command20_Click);
    connect(Command21, &QPushButton::clicked, this, &DictionaryTab::Command21_Click);
    connect(Command29, &QPushButton::clicked, this, &DictionaryTab::Command29_Click);
}

void DictionaryTab::buildResultArea()
{
    Image3 = make<QLabel>(this, QStringLiteral("Image3"));
    Image3->setText(QStringLiteral("词典"));
    Image3->setAlignment(Qt::AlignCenter);
    QFont big = Image3->font();
    big.setPointSize(48);
    Image3->setFont(big);
    Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = Image3->palette();
    p.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xFF));
    Image3->setPalette(p);
    platform::place(Image3, 2880, 1500, 5535, 1485);

    TextBox1 = make<QPlainTextEdit>(this, QStringLiteral("TextBox1"));
    TextBox1->setReadOnly(true);
    // The design's size of the Chinese font; the font settings change it.
    QFont chinese = TextBox1->font();
    chinese.setPointSize(20);
    TextBox1->setFont(chinese);
    TextBox1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    platform::place(TextBox1, 45, 660, 10550, 3495);
    connect(TextBox1, &QPlainTextEdit::textChanged, this, &DictionaryTab::resultChanged);
    Image3->raise();

    auto box = [this](const char* name, double left, double top, double width, double height) {
        auto* b = make<QLineEdit>(this, QLatin1String(name));
        b->setReadOnly(true);
        platform::place(b, left, top, width, height);
        return b;
    };
    Text11 = box("Text11", 45, 4140, 10575, 495);
    Text25 = box("Text25", 50, 4620, 5535, 495);
    Text12 = box("Text12", 5640, 4620, 4980, 495);
    ChineseTexttovoice = box("ChineseTexttovoice", 2040, 3480, 1815, 375);
    ChineseTexttovoice->hide();

    for (int k = 0; k < dictionary::kCellCount; ++k) {
        const double left = 120 + 960 * k;
        CmdStrokes[k] = button(this, "", QStringLiteral("Strokes"), QString());
        CmdStrokes[k]->setObjectName(QStringLiteral("CmdStrokes%1").arg(k));
        colour(CmdStrokes[k], palette().color(QPalette::ButtonText), kStrokesBack);
        platform::place(CmdStrokes[k], left, 5160, 855, 255);
        CmdStrokes[k]->hide();
        connect(CmdStrokes[k], &QPushButton::clicked, this, [this, k] {
            if (m_hooks.showStrokes)
                m_hooks.showStrokes(CmdStrokes[k]->property("Tag").toString());
        });

        Rad[k] = make<QLineEdit>(this, QStringLiteral("Rad%1").arg(k));
        Rad[k]->setReadOnly(true);
        Rad[k]->setAlignment(Qt::AlignCenter);
        QFont cell = Rad[k]->font();
        cell.setPointSize(28);
        Rad[k]->setFont(cell);
        platform::place(Rad[k], left, 5460, 900, 900);

        radnr[k] = make<QLineEdit>(this, QStringLiteral("radnr%1").arg(k));
        radnr[k]->setReadOnly(true);
        colour(radnr[k], platform::OleColor::fromStored(0x80000002).toQColor(), kSearchBack);
        platform::place(radnr[k], left, 6300, 900, 375);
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
        b->setToolTip(tip);
        colour(b, kSearchRed, kSearchBack);
        return b;
    };

    Label18 = rowCaption(this, "Label18", QStringLiteral("English"));
    platform::place(Label18, 1080, 6780, 2175, 255);
    Text6 = searchBox("Text6", 12, true, QStringLiteral("Search English to Chinese"));
    platform::place(Text6, 1080, 7020, 2175, 615);
    Command5 = button(this, "Command5", QStringLiteral("Start search"), QStringLiteral("Start the search"));
    platform::place(Command5, 2175, 7740, 1080, 495);
    Command2 = button(this, "Command2", QStringLiteral("Search more"),
                      QStringLiteral("Search for more words with this meaning"));
    platform::place(Command2, 1080, 7740, 1080, 495);

    Label2 = rowCaption(this, "Label2", QStringLiteral("Pinyin"));
    platform::place(Label2, 3360, 6780, 2055, 255);
    Text8 = searchBox("Text8", 12, true, QStringLiteral("Search Pinyin to character"));
    platform::place(Text8, 3360, 7020, 2055, 615);
    Command4 = button(this, "Command4", QStringLiteral("Start search"), QStringLiteral("Start the search"));
    platform::place(Command4, 4455, 7740, 1050, 495);
    Command6 = button(this, "Command6", QStringLiteral("Search more"),
                      QStringLiteral("Search for more words with this meaning"));
    platform::place(Command6, 3360, 7740, 1080, 495);

    Label5 = rowCaption(this, "Label5", QStringLiteral("Radicals and strokes"));
    platform::place(Label5, 5880, 6780, 1935, 255);
    Text21 = searchBox("Text21", 9.75, false, QStringLiteral("Search radicals/strokes"));
    Text21->selectsAllOnPress = false;
    platform::place(Text21, 5520, 7020, 2535, 615);
    Command9 = button(this, "Command9", QStringLiteral("Rad/strokes"),
                      QStringLiteral("Enter radical number and additional number of strokes in the form: 2.3"));
    platform::place(Command9, 5520, 7740, 1080, 495);
    Command11 = button(this, "Command11", QStringLiteral("Radical"),
                       QStringLiteral("Enter a radicalnuber and press this button for search after all characters "
                                      "with that radicalnumber"));
    platform::place(Command11, 6615, 7740, 720, 495);
    Command17 = button(this, "Command17", QStringLiteral("Strokes"),
                       QStringLiteral("Enter the total number of strokes in the character and press this button."));
    platform::place(Command17, 7350, 7740, 705, 495);

    connect(Command5, &QPushButton::clicked, this, &DictionaryTab::SokaFirst);
    connect(Text6, &SearchBox::enterPressed, this, [this] {
        SokaFirst();
        Text6->selectAll();
    });
    connect(Command2, &QPushButton::clicked, this, &DictionaryTab::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &DictionaryTab::SokaPinyin);
    connect(Text8, &SearchBox::enterPressed, this, &DictionaryTab::SokaPinyin);
    connect(Command6, &QPushButton::clicked, this, &DictionaryTab::Command6_Click);
    connect(Command9, &QPushButton::clicked, this, &DictionaryTab::Command9_Click);
    connect(Command11, &QPushButton::clicked, this, &DictionaryTab::Command11_Click);
    connect(Command17, &QPushButton::clicked, this, &DictionaryTab::Command17_Click);
    // Told once the focus has settled, when the widget that lost it is known.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto* box = qobject_cast<SearchBox*>(now);
        if (!box || box->parentWidget() != this)
            return;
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
    QStringList found = standingFound();
    dictionary::StudyList::saveFound(found, options().simplified, Text12->text(), Text25->text(),
                                     m_hooks.studyList ? m_hooks.studyList() : nullptr, sources().characters);
    globals().foundCharacters.clear();
    globals().foundCount = 0;
}

void DictionaryTab::toggle(dictionary::OptionToggle which)
{
    if (m_hooks.setOptions)
        m_hooks.setOptions(dictionary::toggled(options(), which));
}

void DictionaryTab::Command14_Click()
{
    toggle(dictionary::OptionToggle::CharacterSet);
}

void DictionaryTab::Command8_Click()
{
    toggle(dictionary::OptionToggle::Matching);
}

void DictionaryTab::Command20_Click()
{
    toggle(dictionary::OptionToggle::AutoSpeak);
}

void DictionaryTab::Command21_Click()
{
    toggle(dictionary::OptionToggle::ResultRows);
}

void DictionaryTab::Command29_Click()
{
    if (dictionary::opensCharacterCard(Text6->text(), options()) && m_hooks.showCharacterCard)
        m_hooks.showCharacterCard(standingFound());
}

dictionary::SearchOptions DictionaryTab::options() const
{
    return m_hooks.options ? m_hooks.options() : dictionary::SearchOptions{};
}

dictionary::SearchSources DictionaryTab::sources() const
{
    return m_hooks.sources ? m_hooks.sources() : dictionary::SearchSources{};
}

void DictionaryTab::SokaFirst()
{
    display(m_english.search(Text6->text(), options(), sources()));
}

void DictionaryTab::SokaPinyin()
{
    display(m_pinyin.search(Text8->text(), options(), sources()));
}

void DictionaryTab::Command2_Click()
{
    display(m_english.more(Text6->text(), options(), sources()));
}

void DictionaryTab::Command6_Click()
{
    display(m_pinyin.more(Text8->text(), options(), sources()));
}

void DictionaryTab::Command9_Click()
{
    display(dictionary::CharacterSearch::byRadicalStrokes(Text21->text(), sources().characters));
}

void DictionaryTab::Command11_Click()
{
    display(dictionary::CharacterSearch::byRadical(Text21->text(), sources().characters));
}

void DictionaryTab::Command17_Click()
{
    display(dictionary::CharacterSearch::byStrokeCount(Text21->text(), sources().characters));
}

void DictionaryTab::display(const dictionary::SearchDisplay& shown)
{
    if (shown.hidePicture)
        Image3->hide();
    if (shown.clearCells)
        RensaBilder();
    for (int k = 0; k < int(shown.cells.size()) && k < dictionary::kCellCount; ++k) {
        const dictionary::CharacterCell& cell = shown.cells[k];
        radnr[k]->setText(cell.radicalStrokes);
        Rad[k]->setText(cell.radical);
        if (!cell.strokesCode.isEmpty()) {
            CmdStrokes[k]->setProperty("Tag", cell.strokesCode);
            CmdStrokes[k]->show();
        }
    }
    if (shown.foundCharacters) {
        QStringList found = *shown.foundCharacters;
        globals().foundCharacters = found;
        globals().foundCount = qint16(found.size() + 1);
    }
    if (shown.voiceText)
        ChineseTexttovoice->setText(*shown.voiceText);
    if (shown.line)
        Text11->setText(*shown.line);
    if (shown.tonePinyin)
        Text12->setText(*shown.tonePinyin);
    if (shown.translations)
        Text25->setText(*shown.translations);
    if (shown.result && TextBox1->toPlainText() != displayed(*shown.result))
        TextBox1->setPlainText(displayed(*shown.result));
    for (QLineEdit* box : {Text11, Text12, Text25})
        box->setCursorPosition(0);
    if (shown.missingWord && m_hooks.recordMissingWord)
        m_hooks.recordMissingWord(*shown.missingWord);
    if (shown.showListFromTop) {
        widgets::focusIfShown(TextBox1);
        TextBox1->moveCursor(QTextCursor::Start);
    }
    if (shown.speak && m_hooks.speak)
        m_hooks.speak();
}

void DictionaryTab::Rensa()
{
    TextBox1->clear();
    Text25->clear();
    Text11->clear();
    Text12->clear();
    Image3->hide();
}

void DictionaryTab::RensaBilder()
{
    for (int i = 0; i < dictionary::kCellCount; ++i) {
        CmdStrokes[i]->hide();
        radnr[i]->clear();
        Rad[i]->clear();
    }
}

void DictionaryTab::resultChanged()
{
    // In list mode every change shows the list from its first line.
    if (!options().viewAll)
        return;
    widgets::focusIfShown(TextBox1);
    TextBox1->moveCursor(QTextCursor::Start);
}

void DictionaryTab::searchBoxFocused(SearchBox* box)
{
    if (KeepResultsOnFocus) {
        KeepResultsOnFocus = false;
        return;
    }
    // The English box keeps its own text; the other two empty theirs too.
    if (box != Text6)
        Text6->clear();
    Text8->clear();
    RensaBilder();
    Text21->clear();
    if (!TextBox1->toPlainText().isEmpty())
        TextBox1->clear();
    Text11->clear();
    Text25->clear();
    Text12->clear();
}

void DictionaryTab::streamEnded()
{
    const bool hadFocus = Text6->hasFocus();
    KeepResultsOnFocus = true;
    widgets::focusIfShown(Text6);
    // The flag is for the focus coming back to the box. When the box had it
    // already, or cannot take it now, no focus event would clear it, and it
    // would keep the results of a later, unrelated visit instead.
    if (hadFocus || !Text6->hasFocus())
        KeepResultsOnFocus = false;
}

void DictionaryTab::showSimplifiedFace(bool simplified)
{
    Command14->setText(simplified ? QStringLiteral("简") : QStringLiteral("繁"));
}

void DictionaryTab::showAllRowsFace(bool allRows)
{
    Command21->setText(allRows ? QStringLiteral("≡") : QStringLiteral("—"));
}

void DictionaryTab::showExactFace(bool exact)
{
    Command8->setText(exact ? QStringLiteral("=") : QStringLiteral("~"));
}

void DictionaryTab::showVoiceFace(bool voiceOn)
{
    Command20->setText(voiceOn ? QStringLiteral("♪") : QStringLiteral("✕"));
}

} // namespace shell

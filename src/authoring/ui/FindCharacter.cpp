/*
 * The character finder window: a pinyin input method reads the typed box (TextBox2), shows its
 * candidate page in Label2 and writes into the read-only TextBox3. A chosen candidate goes to
 * offer, which turns it into its code text key and hands it over through the window's
 * CharacterService. Only when the hand-over succeeds is the character appended, the key put in
 * both window titles and the finder unloaded. The Simplified and Traditional options reload the
 * shared character index. An event filter that runs before the input method gives Enter and
 * Backspace their own meaning on an empty box.
 */
#include "authoring/ui/FindCharacter.h"

#include "authoring/ui/FindCharacterControls.h"
#include "authoring/ui/HandOver.h"
#include "input/CharacterIndex.h"
#include "input/CodeText.h"
#include "input/ui/PinyinBox.h"
#include "platform/KeyMap.h"
#include "platform/ProgramState.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "platform/ui/WindowRegistry.h"
#include "widgets/TileBackground.h"
#include "windows/StrokeEditorWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace authoring {

namespace {

// Qt uses the first of these families that is installed, so the list runs from most to least
// wanted.
QFont chineseFont(double points, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("STSong Std Acro Light"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("HanaMinA"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

FindCharacter::FindCharacter(platform::AppContext& context)
    : windows::CharacterFinderWindow(context)
    , m_ui(std::make_unique<Controls>())
    , m_service([this] { return this->context().state.serviceHost(); })
{
    setObjectName(QStringLiteral("FindCharacter"));
    setWindowTitle(QStringLiteral("Find Character"));
    m_ui->Image15 = new platform::PlainLabel(this);
    m_ui->Image15->setObjectName(QStringLiteral("Image15"));
    m_ui->Image15->hide();
    m_ui->Label2 = new platform::PlainLabel(this);
    m_ui->Label2->setObjectName(QStringLiteral("Label2"));
    m_ui->Label2->setFont(chineseFont(18, false));
    // Positions and sizes are in twips, the same unit the window size below is converted from.
    platform::place(m_ui->Label2, 0, 0, 10695, 495);
    m_ui->TextBox3 = new QPlainTextEdit(this);
    m_ui->TextBox3->setObjectName(QStringLiteral("TextBox3"));
    m_ui->TextBox3->setReadOnly(true);
    m_ui->TextBox3->setFont(chineseFont(36, true));
    platform::place(m_ui->TextBox3, 0, 480, 10695, 1170);
    m_ui->TextBox2 = new QLineEdit(this);
    m_ui->TextBox2->setObjectName(QStringLiteral("TextBox2"));
    QFont typed(QStringLiteral("MS Song"));
    typed.setPointSizeF(14.25);
    typed.setBold(true);
    m_ui->TextBox2->setFont(typed);
    platform::place(m_ui->TextBox2, 0, 1800, 10665, 495);
    m_ui->Option2[0] = new QRadioButton(QStringLiteral("Simplified"), this);
    m_ui->Option2[1] = new QRadioButton(QStringLiteral("Traditional"), this);
    for (int i = 0; i < 2; ++i) {
        m_ui->Option2[i]->setObjectName(QStringLiteral("Option2_%1").arg(i));
        m_ui->Option2[i]->setAutoFillBackground(true);
        // The first option ends where the second begins rather than a pixel under it.
        platform::place(m_ui->Option2[i], 0, 2280 + 240 * i, 1695, i == 0 ? 240 : 255);
        connect(m_ui->Option2[i], &QRadioButton::clicked, this, &FindCharacter::Option2_Click);
    }
    // Only the mark is set here; no click is sent, so the index keeps whatever tables it already
    // holds until the contributor clicks an option.
    m_ui->Option2[0]->setChecked(true);
    setFixedSize(platform::twipsToPixels(this, 10710), platform::twipsToPixels(this, 2895));
    makeInput();
}

FindCharacter::~FindCharacter() = default;

// Builds the input method on TextBox2; clearInput calls this again after deleting the previous
// one.
void FindCharacter::makeInput()
{
    // Enter and Backspace on an empty box are this window's own (eventFilter).
    const input::PinyinBoxPolicy policy{input::PinyinBoxPolicy::TypedAt::Caret, input::PinyinBoxPolicy::Enter::Nothing,
                                        input::PinyinBoxPolicy::Backspace::Nothing, true};
    // The input method reaches the window only through these callbacks: TextBox3 is its target
    // text, hiding means hiding the finder, and a chosen row goes to offer.
    input::PinyinInputMethod::Io io;
    io.target = [this] { return m_ui->TextBox3->toPlainText(); };
    io.setTarget = [this](const QString& text) { m_ui->TextBox3->setPlainText(text); };
    io.hideWindow = [this] { hide(); };
    io.choice = [this](int row) { return offer(row); };
    m_input = new input::PinyinBox(m_ui->TextBox2, m_ui->Label2, policy, std::move(io), input::characterIndex());
    // Installed after the input method's filter, so it sees the keys first.
    m_ui->TextBox2->removeEventFilter(this);
    m_ui->TextBox2->installEventFilter(this);
}

void FindCharacter::onLoad()
{
    // The service starts afresh on each load, and the background is tiled from the program folder.
    m_service.restart();
    widgets::TileFormBackground(this, m_ui->Image15, context().folder.path());
}

void FindCharacter::clearInput()
{
    // A fresh input method: its page and line start over with the box.
    delete m_input;
    m_ui->TextBox2->clear();
    m_ui->Label2->clear();
    makeInput();
}

// Loads the tables and code texts of the checked script into the shared index, so later candidates
// and offer's code text lookups follow that script. Focus goes back to the typing box so typing
// can go on.
void FindCharacter::Option2_Click()
{
    input::CharacterIndex& index = input::characterIndex();
    if (m_ui->Option2[0]->isChecked()) {
        index.LoadSimplifiedTables();
        index.LoadSimplifiedCodeTexts();
    } else if (m_ui->Option2[1]->isChecked()) {
        index.LoadTraditionalTables();
        index.LoadTraditionalCodeTexts();
    }
    m_ui->TextBox2->setFocus();
}

bool FindCharacter::eventFilter(QObject* watched, QEvent* event)
{
    // Only on an empty typing box; while pinyin is being typed, these keys go on to the base class
    // and the input method.
    if (watched == m_ui->TextBox2 && event->type() == QEvent::KeyPress && m_ui->TextBox2->text().isEmpty()) {
        const int key = platform::KeyMap::virtualKey(static_cast<QKeyEvent*>(event));
        if (key == platform::KeyMap::Enter) {
            // Enter replaces everything chosen so far with a single CR LF line break.
            m_ui->TextBox3->setPlainText(QStringLiteral("\r\n"));
            m_ui->TextBox2->setFocus();
            return true;
        }
        if (key == platform::KeyMap::Backspace) {
            const QString chosen = m_ui->TextBox3->toPlainText();
            // Backspace drops the last QChar of the chosen text; an empty text stays empty. Either
            // way the key is consumed.
            if (!chosen.isEmpty())
                m_ui->TextBox3->setPlainText(chosen.chopped(1));
            m_ui->TextBox2->setFocus();
            return true;
        }
    }
    // Other keys and other watched objects get the base class's handling.
    return windows::CharacterFinderWindow::eventFilter(watched, event);
}

bool FindCharacter::offer(int row)
{
    const input::CharacterIndex& index = input::characterIndex();
    // The candidate shown in that row of the current page.
    const QString character = index.CharTable(row);
    // The key is the character's own code text: the program starts with the
    // tables loaded but not their code texts, which CodeTextTable needs.
    const QString key = character.size() == 1 ? input::codeTextOf(character.front().unicode()) : QString();
    // When the hand-over is refused, TextBox3, the titles and the window stay as they are, and
    // false goes back to the input method.
    if (!handOverCharacter(*this, m_service, key))
        return false;
    m_ui->TextBox3->setPlainText(m_ui->TextBox3->toPlainText() + character);
    setWindowTitle(key);
    // Without a window registry, the stroke editor's title is left unchanged and the finder stays
    // open.
    if (context().windows) {
        context().windows->get<windows::StrokeEditorWindow>().setWindowTitle(key);
        context().windows->unload(this);
    }
    return true;
}

} // namespace authoring

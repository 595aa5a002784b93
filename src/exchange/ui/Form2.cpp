/*
 * Builds the window for entering a new word and sending it to the exchange service. The window
 * opens with the pinyin input line Txtenter: each candidate the user picks adds a six-character
 * code group to the hidden TextBox3 and adds its character to TextBox1, and Backspace in Txtenter
 * takes one of each back off. "Download word" and "Next" fetch a missing word into Text1 and keep
 * its id. "Upload" sends the codes, the pinyin, the translation and that id, and "Delete this
 * word" removes that id. onLoad must run before "Upload" or "Delete this word" can be used,
 * because it creates the sender that both of them dereference.
 */
#include "exchange/ui/Form2.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"
#include "dictionary/DictionaryFiles.h"
#include "dictionary/WordDictionary.h"
#include "exchange/MissingWordQueue.h"
#include "exchange/NewWordUpload.h"
#include "exchange/ui/ExchangeWindow.h"
#include "exchange/ui/Form2Controls.h"
#include "input/CharacterIndex.h"
#include "input/ui/PinyinBox.h"
#include "platform/Database.h"
#include "platform/KeyMap.h"
#include "platform/ui/AppContext.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "webservice/NewWordBounds.h"
#include "webservice/SOAPSender.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace exchange {

using webservice::SOAPSender;

namespace {

// A wrapped, centred caption that lets the form show through behind it.
QLabel* centredLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new platform::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Sets the object name and hands the widget back, so that one line can create a control, name it
// and store it.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

Form2::Form2(platform::AppContext& context) : windows::NewWordEntryWindow(context), m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("New words to Cedict"));
    // Sizes here and in each place call are in twips, the unit of the design, and twipsToPixels
    // turns them into pixels for this widget.
    resize(platform::twipsToPixels(this, 10470), platform::twipsToPixels(this, 3615));

    m_ui->KinaLabel = named(new platform::PlainLabel(this), "KinaLabel");
    platform::place(m_ui->KinaLabel, 0, 0, 10455, 615);
    m_ui->TextBox3 = named(new QLineEdit(this), "TextBox3");
    platform::place(m_ui->TextBox3, 120, 1200, 3495, 480);
    // This box is never shown to the user: it holds the code groups that an upload sends, and it
    // changes only in choose and on Backspace.
    m_ui->TextBox3->setVisible(false);
    m_ui->TextBox1 = named(new QLineEdit(this), "TextBox1");
    platform::place(m_ui->TextBox1, 120, 2040, 3495, 480);
    m_ui->Label3 = centredLabel(QStringLiteral("Label3"), QStringLiteral("Input Chinese here"), this);
    platform::place(m_ui->Label3, 120, 2760, 3495, 255);
    m_ui->Txtenter = named(new QLineEdit(this), "Txtenter");
    platform::place(m_ui->Txtenter, 120, 3000, 3495, 480);
    m_ui->Label1 =
        centredLabel(QStringLiteral("Label1"), QStringLiteral("Translation ( with ; between each translation )"), this);
    // Two lines' height upward from the designed one, so the caption is not clipped.
    platform::place(m_ui->Label1, 3840, 840, 3975, 495);
    m_ui->Text1 = named(new QLineEdit(this), "Text1");
    platform::place(m_ui->Text1, 3840, 1320, 3975, 375);
    m_ui->Label2 = centredLabel(QStringLiteral("Label2"),
                                QStringLiteral("Pinyin Enter pinyin with tonenumber at the end of each word. one space "
                                               "between each pinyin"),
                                this);
    platform::place(m_ui->Label2, 3840, 1920, 3975, 735);
    m_ui->Text2 = named(new QLineEdit(this), "Text2");
    platform::place(m_ui->Text2, 3840, 2640, 3975, 375);
    m_ui->Command1 = named(new QPushButton(QStringLiteral("Download word"), this), "Command1");
    platform::place(m_ui->Command1, 3840, 3000, 3975, 495);
    m_ui->Command3 = named(new QPushButton(QStringLiteral("Delete this word"), this), "Command3");
    platform::place(m_ui->Command3, 8400, 720, 1695, 495);
    m_ui->Command4 = named(new QPushButton(QStringLiteral("Next"), this), "Command4");
    platform::place(m_ui->Command4, 8400, 1320, 1695, 495);
    m_ui->Command2 = named(new QPushButton(QStringLiteral("Upload"), this), "Command2");
    platform::place(m_ui->Command2, 8400, 3000, 1695, 495);

    // The service takes no more of a new word than these boxes hold (Qt's
    // own bound, named where both ends read it).
    for (QLineEdit* box : {m_ui->TextBox3, m_ui->Text1, m_ui->Text2})
        box->setMaxLength(int(webservice::newword::kMaxTextLength));

    connect(m_ui->Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(m_ui->Command4, &QPushButton::clicked, this, &Form2::Command4_Click);
    connect(m_ui->Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(m_ui->Command3, &QPushButton::clicked, this, &Form2::Command3_Click);

    // The shared typing rules, but a choice appends its code group and
    // character here, and Enter and the full-width keys add nothing: the two
    // boxes must hold code groups and their characters only.
    const input::PinyinBoxPolicy policy{input::PinyinBoxPolicy::TypedAt::Caret, input::PinyinBoxPolicy::Enter::Nothing,
                                        input::PinyinBoxPolicy::Backspace::Nothing, true};
    // Both callbacks capture this, so they may only be called while the form exists; a candidate
    // picked by row goes to choose.
    input::PinyinInputMethod::Io io;
    io.hideWindow = [this] { hide(); };
    io.choice = [this](int row) { return choose(row); };
    m_input = new input::PinyinBox(m_ui->Txtenter, m_ui->KinaLabel, policy, std::move(io), input::characterIndex());
    // Installed after the input method's own filter, so it sees Backspace first.
    m_ui->Txtenter->installEventFilter(this);
}

Form2::~Form2() = default;

// The character tables are loaded again each time the window loads, and the missing-word id goes
// back to 0, so the next "Next" starts from the beginning of the queue.
void Form2::onLoad()
{
    input::CharacterIndex& index = input::characterIndex();
    index.LoadSimplifiedTables();
    index.LoadSimplifiedCodeTexts();
    m_sender = std::make_unique<SOAPSender>();
    m_missingWordId = 0;
    // Without the character database the window still comes up; a choice
    // then says why it adds nothing.
    m_characters =
        platform::Database::open(QDir(context().folder.path()).filePath(dictionary::characterDatabaseFile()), nullptr);
    centreOnScreen(this);
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // This acts only when a character has already been chosen; if TextBox1 is empty, Backspace
    // passes through unchanged.
    if (watched == m_ui->Txtenter && event->type() == QEvent::KeyPress
        && platform::KeyMap::virtualKey(static_cast<QKeyEvent*>(event)) == platform::KeyMap::Backspace
        && !m_ui->TextBox1->text().isEmpty()) {
        // One character and its code group go, whatever the box holds; the
        // key then acts in the box as usual.
        m_ui->KinaLabel->clear();
        m_ui->TextBox1->setText(m_ui->TextBox1->text().chopped(1));
        const QString codes = m_ui->TextBox3->text();
        // This drops the last six-character group. For example, two characters make twelve
        // characters of codes, which become six. With fewer than six, std::max keeps the count at
        // 0 and the box is emptied.
        m_ui->TextBox3->setText(codes.left(std::max<qsizetype>(0, codes.size() - 6)));
    }
    // The base filter is always called, so Backspace still edits Txtenter after both boxes have
    // been shortened.
    return windows::NewWordEntryWindow::eventFilter(watched, event);
}

bool Form2::choose(int row)
{
    // The code text of the row is read as a character number, and the database row is looked up by
    // that number. If either step fails, found stays empty.
    const QString codeText = input::characterIndex().CodeTextTable(row);
    bool numberOk = false;
    const qint64 nummer = codeText.toLongLong(&numberOk);
    std::optional<dictionary::CharacterRow> found;
    if (m_characters && numberOk)
        found = dictionary::CharacterDatabase(*m_characters).byNumber(nummer);
    const QString traditional = found ? found->traditionellform.trimmed() : QString();
    // When the traditional form is blank, the code stored for the character is used instead. When
    // no row was found, code stays empty and the length check below rejects it.
    const QString code = traditional.isEmpty() && found ? found->teckenkod.trimmed() : traditional;
    const std::optional<char16_t> unit = dictionary::unitOfCode(code);
    // A usable code converts to one UTF-16 unit and is exactly six characters long. This keeps
    // every group in TextBox3 the same length that the Backspace handler removes.
    if (!unit || code.size() != 6) {
        m_ui->KinaLabel->setText(QStringLiteral("This character is not in the character database."));
        return false;
    }
    m_ui->TextBox3->setText(m_ui->TextBox3->text() + code);
    m_ui->TextBox1->setText(m_ui->TextBox1->text() + QChar(*unit));
    return true;
}

// Any partial upload is forgotten, and "Download word" stays disabled until an upload gives its
// result. Each fetch uses a fresh sender.
void Form2::fetch(qint64 afterId)
{
    m_upload.forget();
    m_ui->Command1->setEnabled(false);
    m_sender = std::make_unique<SOAPSender>();
    const MissingWordFetched fetched = MissingWordQueue::next(*m_sender, serviceHostOf(this), afterId);
    if (!fetched.ok) {
        tell(this, QStringLiteral("The missing word could not be fetched: ") + fetched.error);
        return;
    }
    // When the queue has no word after afterId, the fetch returns quietly and the boxes keep what
    // they had.
    if (!fetched.word)
        return;
    m_ui->Text1->setText(fetched.word->word);
    m_missingWordId = fetched.word->id;
    const auto words =
        platform::Database::open(QDir(context().folder.path()).filePath(dictionary::wordDictionaryFile()), nullptr);
    if (!words)
        return;
    // value_or(false) means a failed dictionary query gives no warning; a word whose translation
    // already ends with the fetched word only triggers a warning and is still kept for entry.
    if (dictionary::WordDictionary(*words).hasTranslationEndingWith(fetched.word->word).value_or(false))
        tell(this, QStringLiteral("Word exist in database!"));
}

void Form2::Command1_Click()
{
    // An id of 0 asks the queue for its first word.
    fetch(0);
}

void Form2::Command4_Click()
{
    // Passing the id of the word on screen asks for the word that comes after it.
    fetch(m_missingWordId);
}

void Form2::Command2_Click()
{
    // This uses the sender created by onLoad or by the last fetch. m_upload also remembers a word
    // left partly on the service, so another click can finish it.
    const NewWordSent sent = m_upload.send(*m_sender, serviceHostOf(this), m_ui->TextBox3->text(), m_ui->Text2->text(),
                                           m_ui->Text1->text(), m_missingWordId);
    // Nothing was sent, so no message appears and "Download word" stays as it was.
    if (sent.nothingToSend)
        return;
    m_ui->Command1->setEnabled(true);
    tell(this, sent.message());
    // After a failed upload every box keeps its text, so the same entry can be sent again.
    if (!sent.ok)
        return;
    m_ui->TextBox3->clear();
    m_ui->TextBox1->clear();
    m_ui->Text1->clear();
    m_ui->Text2->clear();
}

void Form2::Command3_Click()
{
    // Only Text1 and Text2 are cleared afterwards. The chosen characters and codes, and
    // m_missingWordId, stay as they were.
    m_upload.forget();
    QString error;
    if (!MissingWordQueue::remove(*m_sender, serviceHostOf(this), m_missingWordId, &error)) {
        tell(this, QStringLiteral("The word could not be deleted: ") + error);
        return;
    }
    m_ui->Text1->clear();
    m_ui->Text2->clear();
    tell(this, QStringLiteral("The word has been deleted"));
}

} // namespace exchange

/*
 * Builds the Chinese editor tab: a candidate label, the document box, and three entry boxes that
 * each add to the end of the document. The pinyin box is wired to Txtenter and KinaLabel. It
 * reads, rewrites and hides through callbacks into this tab. The Pinyin and English boxes are
 * handled by this tab's own event filter.
 */
#include "shell/ui/ChineseEditorTab.h"

#include "input/ToneMarks.h"
#include "input/ui/PinyinBox.h"
#include "platform/KeyMap.h"
#include "platform/ui/PlainLabel.h"
#include "platform/ui/TwipsLayout.h"
#include "shell/ui/ChineseEditorTabControls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace shell {

using platform::KeyMap;

ChineseEditorTab::ChineseEditorTab(input::CharacterIndex& index, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Controls>())
{
    setObjectName(QStringLiteral("chineseEditorTab"));
    m_ui->KinaLabel = new platform::PlainLabel(this);
    m_ui->KinaLabel->setObjectName(QStringLiteral("KinaLabel"));
    QFont candidates(QStringLiteral("WenQuanYi Micro Hei"));
    candidates.setPointSize(16);
    m_ui->KinaLabel->setFont(candidates);
    platform::place(m_ui->KinaLabel, 120, 600, 10455, 615);

    m_ui->TextBox3 = new QPlainTextEdit(this);
    m_ui->TextBox3->setObjectName(QStringLiteral("TextBox3"));
    QFont documentFont(QStringLiteral("WenQuanYi Micro Hei"));
    documentFont.setPointSize(14);
    m_ui->TextBox3->setFont(documentFont);
    platform::place(m_ui->TextBox3, 120, 1200, 10455, 5895);

    // Each entry box gets a caption above it at the same left and width; only the edit is named.
    auto box = [this](const char* name, const QString& caption, double left, double width) {
        auto* label = new platform::PlainLabel(caption, this);
        platform::place(label, left, 7170, width, 255);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        platform::place(edit, left, 7440, width, 480);
        return edit;
    };
    m_ui->Txtenter = box("Txtenter", QStringLiteral("Chinese"), 120, 3495);
    m_ui->TextBox9 = box("TextBox9", QStringLiteral("Pinyin"), 3735, 3255);
    m_ui->Text1 = box("Text1", QStringLiteral("English"), 7110, 3465);
    m_ui->TextBox9->installEventFilter(this);
    m_ui->Text1->installEventFilter(this);

    // m_hide is set before the pinyin box is built; io.hideWindow calls it through this, so a
    // later setHideWindow takes effect without rebuilding the box.
    m_hide = [this] { window()->showMinimized(); };
    input::PinyinInputMethod::Io io;
    io.target = [this] { return document(); };
    io.setTarget = [this](const QString& text) { setDocument(text); };
    io.hideWindow = [this] { m_hide(); };
    m_pinyin = new input::PinyinBox(m_ui->Txtenter, m_ui->KinaLabel, input::PinyinBoxPolicy::mainEditor(), io, index);
}

ChineseEditorTab::~ChineseEditorTab() = default;

void ChineseEditorTab::setHideWindow(std::function<void()> hide)
{
    m_hide = std::move(hide);
}

QString ChineseEditorTab::document() const
{
    return m_ui->TextBox3->toPlainText();
}

void ChineseEditorTab::setDocument(const QString& text)
{
    m_ui->TextBox3->setPlainText(text);
    // The caret is put at the end so further typing and appends follow the last text.
    m_ui->TextBox3->moveCursor(QTextCursor::End);
}

void ChineseEditorTab::dropLastCharacter()
{
    const QString text = document();
    // Nothing happens on an empty document; otherwise the last UTF-16 unit is cut.
    if (!text.isEmpty())
        setDocument(text.left(text.size() - 1));
}

bool ChineseEditorTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the Pinyin and English boxes are handled here; everything else goes to
    // the base filter.
    if (event->type() != QEvent::KeyPress || (watched != m_ui->TextBox9 && watched != m_ui->Text1))
        return QWidget::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = KeyMap::virtualKey(key);
    if (code == KeyMap::Enter) {
        // Enter appends a space and the box's text, e.g. "你好" plus "ni" gives "你好 ni". It then
        // empties the box and swallows the key.
        setDocument(document() + QLatin1Char(' ') + edit->text());
        edit->clear();
        return true;
    }
    if (code == KeyMap::Backspace) {
        if (edit->text().isEmpty())
            dropLastCharacter();
        // Backspace in an empty box deletes from the document instead; false lets the box still
        // receive the key.
        return false;
    }
    // Tone digits in the pinyin box mark the text instead of being typed.
    if (edit == m_ui->TextBox9 && key->text().size() == 1) {
        const QChar c = key->text().at(0);
        // Digits 1 to 4 become a tone mark on the pinyin text and are not typed; 0, 5 and other
        // keys pass through.
        if (c >= u'1' && c <= u'4') {
            edit->setText(input::appendToneMark(edit->text(), c.digitValue()));
            return true;
        }
    }
    return false;
}

} // namespace shell

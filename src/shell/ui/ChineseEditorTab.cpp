#include "shell/ui/ChineseEditorTab.h"

#include "input/ToneMarks.h"
#include "input/ui/PinyinBox.h"
#include "platform/KeyMap.h"
#include "platform/ui/TwipsLayout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace shell {

using platform::KeyMap;

ChineseEditorTab::ChineseEditorTab(input::CharacterIndex& index, QWidget* parent) : QWidget(parent)
{
    KinaLabel = new QLabel(this);
    KinaLabel->setObjectName(QStringLiteral("KinaLabel"));
    KinaLabel->setTextFormat(Qt::PlainText);
    QFont candidates(QStringLiteral("WenQuanYi Micro Hei"));
    candidates.setPointSize(16);
    KinaLabel->setFont(candidates);
    platform::place(KinaLabel, 120, 600, 10455, 615);

    TextBox3 = new QPlainTextEdit(this);
    TextBox3->setObjectName(QStringLiteral("TextBox3"));
    QFont documentFont(QStringLiteral("WenQuanYi Micro Hei"));
    documentFont.setPointSize(14);
    TextBox3->setFont(documentFont);
    platform::place(TextBox3, 120, 1200, 10455, 5895);

    auto box = [this](const char* name, const QString& caption, double left, double width) {
        auto* label = new QLabel(caption, this);
        platform::place(label, left, 7170, width, 255);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        platform::place(edit, left, 7440, width, 480);
        return edit;
    };
    Txtenter = box("Txtenter", QStringLiteral("Chinese"), 120, 3495);
    TextBox9 = box("TextBox9", QStringLiteral("Pinyin"), 3735, 3255);
    Text1 = box("Text1", QStringLiteral("English"), 7110, 3465);
    TextBox9->installEventFilter(this);
    Text1->installEventFilter(this);

    m_hide = [this] { window()->showMinimized(); };
    input::PinyinInputMethod::Io io;
    io.target = [this] { return document(); };
    io.setTarget = [this](const QString& text) { setDocument(text); };
    io.hideWindow = [this] { m_hide(); };
    m_pinyin = new input::PinyinBox(Txtenter, KinaLabel, input::PinyinBoxPolicy::mainEditor(), io, index);
}

ChineseEditorTab::~ChineseEditorTab() = default;

void ChineseEditorTab::setHideWindow(std::function<void()> hide)
{
    m_hide = std::move(hide);
}

QString ChineseEditorTab::document() const
{
    return TextBox3->toPlainText();
}

void ChineseEditorTab::setDocument(const QString& text)
{
    TextBox3->setPlainText(text);
    TextBox3->moveCursor(QTextCursor::End);
}

void ChineseEditorTab::dropLastCharacter()
{
    const QString text = document();
    if (!text.isEmpty())
        setDocument(text.left(text.size() - 1));
}

bool ChineseEditorTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != TextBox9 && watched != Text1))
        return QWidget::eventFilter(watched, event);
    auto* edit = static_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int code = KeyMap::virtualKey(key);
    if (code == KeyMap::Enter) {
        setDocument(document() + QLatin1Char(' ') + edit->text());
        edit->clear();
        return true;
    }
    if (code == KeyMap::Backspace) {
        if (edit->text().isEmpty())
            dropLastCharacter();
        return false;
    }
    // Tone digits in the pinyin box mark the text instead of being typed.
    if (edit == TextBox9 && key->text().size() == 1) {
        const QChar c = key->text().at(0);
        if (c >= u'1' && c <= u'4') {
            edit->setText(input::appendToneMark(edit->text(), c.digitValue()));
            return true;
        }
    }
    return false;
}

} // namespace shell

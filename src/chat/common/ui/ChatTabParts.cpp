#include "chat/common/ui/ChatTabParts.h"

#include "chat/protocol/Limits.h"
#include "platform/ui/PlainLabel.h"
#include "widgets/ChatWindowParts.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace chat::common {

using widgets::named;

namespace {

QPushButton* button(QWidget* parent, const ButtonDesign& design)
{
    return named<QPushButton>(parent, design.name, QString::fromLatin1(design.caption));
}

// The line bound is the document's own (which also keeps no undo history),
// one block more for the empty one after the last line's end. Past the
// character bound the oldest lines go whole, down to three quarters of it:
// the pane is laid out anew after each cut, so a pane of long lines is cut
// once in a few lines rather than for every one.
void keepNewestLines(QTextDocument* document)
{
    document->setMaximumBlockCount(protocol::kMaxPaneLines + 1);
}

template <typename Edit>
void appendBounded(Edit* pane, const QString& text)
{
    widgets::appendToPane(pane, text);
    QTextDocument* document = pane->document();
    if (document->characterCount() <= protocol::kMaxPaneCharacters)
        return;
    qsizetype over = qsizetype(document->characterCount()) - protocol::kMaxPaneCharacters * 3 / 4;
    QTextBlock kept = document->firstBlock();
    while (over > 0 && kept.next().isValid()) {
        over -= kept.length();
        kept = kept.next();
    }
    QTextCursor oldest(document);
    oldest.setPosition(kept.position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

} // namespace

QPlainTextEdit* chatPane(QWidget* parent)
{
    QPlainTextEdit* pane = widgets::plainConversationPane(parent, "txtChat");
    keepNewestLines(pane->document());
    return pane;
}

void keepNewestLines(QTextEdit* pane)
{
    keepNewestLines(pane->document());
}

void appendToPane(QTextEdit* pane, const QString& text)
{
    appendBounded(pane, text);
}

void appendToPane(QPlainTextEdit* pane, const QString& text)
{
    appendBounded(pane, text);
}

QLabel* labelStrip(QWidget* parent, const char* name)
{
    return candidateLine(parent, name, CandidateLine::StripAbove);
}

QLabel* candidateLine(QWidget* parent, const char* name, CandidateLine place)
{
    auto* l = named<platform::PlainLabel>(parent, name);
    l->setAutoFillBackground(place == CandidateLine::StripAbove);
    l->setMinimumHeight(28);
    return l;
}

ChatButtonRow::ChatButtonRow(QWidget* parent, const ChatButtons& design)
    : send(button(parent, design.send))
    , clearInput(button(parent, design.clearInput))
    , clearChat(button(parent, design.clearChat))
{
}

} // namespace chat::common

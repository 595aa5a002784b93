#include "widgets/ChatWindowParts.h"

#include "platform/ui/PlainLabel.h"
#include "widgets/PlacedHyperlink.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace widgets {

namespace {

// Pane lines carry CR LF or CR alone; the panes break lines on LF.
QString paneText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

template <typename Edit>
void appendAtEnd(Edit* pane, const QString& text)
{
    pane->moveCursor(QTextCursor::End);
    pane->insertPlainText(paneText(text));
    pane->moveCursor(QTextCursor::End);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

} // namespace

QTextEdit* conversationPane(QWidget* parent, const char* name)
{
    auto* p = named<QTextEdit>(parent, name);
    p->setReadOnly(true);
    p->setAcceptRichText(false);
    return p;
}

void appendToPane(QTextEdit* pane, const QString& text)
{
    appendAtEnd(pane, text);
}

void appendToPane(QPlainTextEdit* pane, const QString& text)
{
    appendAtEnd(pane, text);
}

QWidget* captionedAbove(QWidget* parent, const QString& caption, QWidget* box)
{
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new platform::PlainLabel(caption, w));
    v->addWidget(box);
    return w;
}

QHBoxLayout* buttonRow(QWidget* input, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    if (input)
        row->addWidget(input, 1);
    else
        row->addStretch(1);
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

QGroupBox* sourcesFrame(QWidget* parent)
{
    auto* links = named<QGroupBox>(parent, "FrameLinks", QStringLiteral("Sources"));
    auto* l = new QVBoxLayout(links);
    auto* invite = new platform::PlainLabel(
        QStringLiteral("Click a name to visit the sources of the dictionary and the characters:"), links);
    invite->setWordWrap(true);
    l->addWidget(invite);
    for (const auto& [name, design] : {
             std::pair{"HyperLink1",
                       HyperlinkDesign{QStringLiteral("CC-CEDICT"), QStringLiteral("https://cc-cedict.org/")}},
             std::pair{"HyperLink2", HyperlinkDesign{QStringLiteral("Unicode Han Database"),
                                                     QStringLiteral("https://www.unicode.org/charts/unihan.html")}},
         })
        l->addWidget(placeHyperlink(links, QString::fromLatin1(name), design), 0, Qt::AlignLeft);
    return links;
}

QString localIpAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

} // namespace widgets

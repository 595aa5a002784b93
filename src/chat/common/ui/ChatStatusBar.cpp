/*
 * Builds the status bar as a horizontal row of sunken labels: the seven named panels from the
 * constructor, then any note panels added later, all with the same frame and minimum width.
 */
#include "chat/common/ui/ChatStatusBar.h"

#include "platform/ui/PlainLabel.h"
#include "widgets/ChatWindowParts.h"
#include "widgets/FittedLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace chat::common {

namespace {

void sink(QLabel* p)
{
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setMinimumWidth(40);
}

QLabel* panel(QWidget* bar, const QString& name)
{
    QLabel* p = widgets::named<platform::PlainLabel>(bar, name);
    sink(p);
    return p;
}

} // namespace

ChatStatusBar::ChatStatusBar(QWidget* parent, int wideIndex, int wideStretch)
    : bar(widgets::named<QWidget>(parent, "StatusBar1"))
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    for (int i = 0; i < kPanels; ++i) {
        QLabel* p = panel(bar, QStringLiteral("Panel%1").arg(i + 1));
        // For example, with wideIndex 2 and wideStretch 3, Panel3 gets 3 of 9 parts of the width.
        // An index outside 0 to 6 leaves every panel equal.
        row->addWidget(p, i == wideIndex ? wideStretch : 1);
        panels[std::size_t(i)] = p;
    }
}

widgets::FittedLabel* ChatStatusBar::addNotePanel(const char* name, int stretch) const
{
    auto* p = new widgets::FittedLabel(bar);
    p->setObjectName(QString::fromLatin1(name));
    sink(p);
    // The cast relies on the constructor having given bar a QHBoxLayout; a note panel goes after
    // every panel already in the row.
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(p, stretch);
    return p;
}

} // namespace chat::common

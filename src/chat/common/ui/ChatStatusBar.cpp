#include "chat/common/ui/ChatStatusBar.h"

#include "widgets/ChatWindowParts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace chat::common {

namespace {

QLabel* panel(QWidget* bar, const QString& name)
{
    QLabel* p = widgets::named<QLabel>(bar, name);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    p->setMinimumWidth(40);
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
        row->addWidget(p, i == wideIndex ? wideStretch : 1);
        panels[std::size_t(i)] = p;
    }
}

QLabel* ChatStatusBar::addNotePanel(const char* name, int stretch) const
{
    QLabel* p = panel(bar, QString::fromLatin1(name));
    // A note shows what fits: a long one never widens the window.
    p->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    static_cast<QHBoxLayout*>(bar->layout())->addWidget(p, stretch);
    return p;
}

} // namespace chat::common

#include "chat/common/ui/ChatStatusBar.h"

#include "widgets/ChatWindowParts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace chat::common {

ChatStatusBar::ChatStatusBar(QWidget* parent, int wideIndex, int wideStretch)
    : bar(widgets::named<QWidget>(parent, "StatusBar1"))
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    for (int i = 0; i < kPanels; ++i) {
        QLabel* panel = widgets::named<QLabel>(bar, QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(40);
        row->addWidget(panel, i == wideIndex ? wideStretch : 1);
        panels[std::size_t(i)] = panel;
    }
}

} // namespace chat::common

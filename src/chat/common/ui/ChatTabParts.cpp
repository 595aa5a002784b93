#include "chat/common/ui/ChatTabParts.h"

#include "widgets/ChatWindowParts.h"

#include <QLabel>
#include <QPushButton>

namespace chat::common {

using widgets::named;

namespace {

QPushButton* button(QWidget* parent, const ButtonDesign& design)
{
    return named<QPushButton>(parent, design.name, QString::fromLatin1(design.caption));
}

} // namespace

QLabel* labelStrip(QWidget* parent, const char* name)
{
    return candidateLine(parent, name, CandidateLine::StripAbove);
}

QLabel* candidateLine(QWidget* parent, const char* name, CandidateLine place)
{
    auto* l = named<QLabel>(parent, name);
    l->setAutoFillBackground(place == CandidateLine::StripAbove);
    l->setMinimumHeight(28);
    l->setTextFormat(Qt::PlainText);
    return l;
}

ChatButtonRow::ChatButtonRow(QWidget* parent, const ChatButtons& design)
    : send(button(parent, design.send))
    , clearInput(button(parent, design.clearInput))
    , clearChat(button(parent, design.clearChat))
{
}

} // namespace chat::common

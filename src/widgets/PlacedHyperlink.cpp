#include "widgets/PlacedHyperlink.h"

#include "controls/hyperlink/Hyperlink.h"
#include "controls/propertybag/PropertyBag.h"

#include <QFont>

namespace widgets {

namespace {

constexpr std::uint32_t kBlue = 0x00FF0000u;
constexpr std::uint32_t kWhite = 0x00FFFFFFu;

// The keys as the windows store them, in lower case; a key written equal to
// the default given here is not stored, as a design saves it.
controls::PropertyBag storedSet(const HyperlinkDesign& design)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    controls::PropertyBag bag;
    bag.write(QStringLiteral("font"), font, QVariant());
    bag.write(QStringLiteral("caption"), design.caption, QVariant());
    bag.write(QStringLiteral("hyperlink"), design.target, QVariant());
    bag.write(QStringLiteral("forecolor"), qint32(kBlue), QVariant());
    if (design.backColor)
        bag.write(QStringLiteral("backcolor"), qint32(*design.backColor), QVariant());
    bag.write(QStringLiteral("autotooltip"), design.autoToolTip, true);
    return bag;
}

} // namespace

QWidget* placeHyperlink(QWidget* parent, const QString& name, const HyperlinkDesign& design)
{
    auto* link = new controls::hyperlink::Hyperlink(parent);
    link->setObjectName(name);
    // The set is the program's own, so it always reads whole.
    [[maybe_unused]] const controls::Status read = link->readProperties(storedSet(design));
    Q_ASSERT_X(read.ok(), "placeHyperlink", qPrintable(read.text()));
    return link;
}

HyperlinkDesign strokeOrderRulesLink()
{
    HyperlinkDesign design(QStringLiteral("Stroke rules"),
                           QStringLiteral("https://en.wikipedia.org/wiki/Stroke_order"));
    design.backColor = kWhite;
    design.autoToolTip = false;
    return design;
}

} // namespace widgets

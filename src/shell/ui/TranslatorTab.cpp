/*
 * Builds the translator tab's tile area: a boxed outer frame holding an inner picture that carries
 * a note and later the tiles, plus a vertical scroll bar that moves the inner picture.
 * layOutTileArea measures the frame, picture, bar and host window in pixels, turns them into twips
 * for TileAreaLayout::compute, and places the frame and bar from the rounded results. It then
 * calls SetTileScrollRange, which works out the bar's range again from the current heights. The
 * colour and font setters act only on the first tile and do nothing while there is none.
 * startFresh puts the reading counters back to their starting values.
 */
#include "shell/ui/TranslatorTab.h"

#include "platform/Twips.h"
#include "platform/ui/TwipsLayout.h"
#include "shell/TileAreaLayout.h"
#include "widgets/ColorApply.h"

#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace shell {

TranslatorTab::TranslatorTab(QWidget* parent) : QWidget(parent)
{
    OuterPict = new QFrame(this);
    OuterPict->setObjectName(QStringLiteral("OuterPict"));
    OuterPict->setFrameShape(QFrame::Box);
    OuterPict->setProperty("velmoraPictureBox", true);
    innerpict = new QWidget(OuterPict);
    innerpict->setObjectName(QStringLiteral("innerpict"));
    innerpict->setProperty("velmoraPictureBox", true);
    auto* note = new QLabel(QStringLiteral("Paste a page of Chinese text here to have it split into words with "
                                           "pinyin and translation, and read aloud word by word."),
                            innerpict);
    note->setWordWrap(true);
    note->setGeometry(12, 12, 560, 60);
    innerpict->resize(600, 90);
    VBar = new QScrollBar(Qt::Vertical, this);
    VBar->setObjectName(QStringLiteral("VBar"));
    // The bar is 255 twips wide in this widget's pixels and keeps its own height until the area is
    // laid out; it stays hidden until the layout finds it is needed.
    VBar->resize(platform::twipsToPixels(this, 255), VBar->height());
    VBar->hide();
    // The bar's value is in twips, so each change is turned back into pixels before the inner
    // picture moves: at 96 dpi a value of -1440 moves the picture up 96 pixels.
    connect(VBar, &QScrollBar::valueChanged, innerpict,
            [this](int value) { innerpict->move(innerpict->x(), platform::twipsToPixels(this, value)); });
}

void TranslatorTab::startFresh()
{
    // The same values as the member initialisers, so a window load starts the translator as a new
    // tab does.
    ReadingPosition = 0;
    NextTileIndex = 1;
    NextTileLeft = 615;
    TileCount = 0;
}

void TranslatorTab::layOutTileArea(const QWidget* window)
{
    const double dpi = platform::Twips::dpiOf(window);
    auto twips = [dpi](double pixels) { return platform::Twips::fromPixels(pixels, dpi); };
    // The frame's width counts on both sides, so the scale height is the inside height the tiles
    // can use.
    const int frame = OuterPict->frameWidth();
    TileAreaLayout::Input in;
    in.outerHeight = twips(OuterPict->height());
    in.outerScaleHeight = twips(OuterPict->height() - 2 * frame);
    in.innerHeight = twips(innerpict->height());
    in.windowScaleWidth = twips(window->width());
    in.windowScaleHeight = twips(window->height());
    in.barWidth = twips(VBar->width());
    const TileAreaLayout layout = TileAreaLayout::compute(in);
    // The area's place counts from the window's top, above the tab strip.
    const QPoint origin = mapFrom(window, QPoint(0, 0));
    auto px = [dpi](double t) { return platform::Twips::toPixelsRounded(t, dpi); };
    OuterPict->setGeometry(origin.x() + px(layout.left), origin.y() + px(layout.top), px(layout.width),
                           px(layout.height));
    // The bar has the area's top and height and sits at barLeft with its own width; when the
    // layout does not need it, it is hidden.
    if (layout.barVisible) {
        VBar->setGeometry(origin.x() + px(layout.barLeft), origin.y() + px(layout.top), VBar->width(),
                          px(layout.height));
        VBar->show();
    } else {
        VBar->hide();
    }
    // The area's height has just changed, so the scroll range is worked out again from the new
    // heights.
    SetTileScrollRange();
}

void TranslatorTab::SetTileScrollRange()
{
    const double dpi = platform::Twips::dpiOf(this);
    auto twips = [dpi](double pixels) { return platform::Twips::fromPixels(pixels, dpi); };
    const double scaleHeight = twips(OuterPict->height() - 2 * OuterPict->frameWidth());
    // Results are rounded and held to the 16-bit signed range the values were kept in, so 40000
    // becomes 32767.
    auto clamp16 = [](double v) { return int(qBound(-32768.0, std::nearbyint(v), 32767.0)); };
    // The bar's value is the tile picture's top: from 0 down to the
    // (negative) height by which the picture outgrows the area, so the
    // range runs backwards and the bar is drawn the other way round.
    const int last = clamp16(scaleHeight - twips(innerpict->height()));
    // Example: inside height 3000 twips and picture 4500 gives last = -1500, a range of -1500..0,
    // inverted. A picture that fits gives last = 500, a range of 0..500 that is not inverted.
    VBar->setRange(qMin(0, last), qMax(0, last));
    VBar->setInvertedAppearance(last < 0);
    VBar->setInvertedControls(last < 0);
    // One page is a whole visible height and one step a fifth of it: 3000 twips gives 3000 and
    // 600.
    VBar->setPageStep(clamp16(scaleHeight));
    VBar->setSingleStep(clamp16(scaleHeight / 5));
}

void TranslatorTab::showTileColors(const std::optional<QColor>& back, const std::optional<QColor>& fore)
{
    // Until the translator has made its first tile, the pointer is null and the call changes
    // nothing.
    if (!m_firstTile)
        return;
    // Either colour may be absent, so a caller can change the back or the fore colour alone.
    if (back)
        widgets::setBackColor(m_firstTile, *back);
    if (fore)
        widgets::setForeColor(m_firstTile, *fore);
}

void TranslatorTab::setTileFontFamily(const QString& family)
{
    if (!m_firstTile)
        return;
    // Only the family changes; the tile keeps its size and style.
    QFont f = m_firstTile->font();
    f.setFamily(family);
    m_firstTile->setFont(f);
}

} // namespace shell

#include "translator/ui/TileScroll.h"

#include "platform/Twips.h"
#include "platform/ui/TwipsLayout.h"
#include "translator/TileLayout.h"
#include "translator/ui/TilePageView.h"

#include <QEvent>
#include <QFrame>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace translator {

namespace {

qint64 twipsOf(const QWidget* widget, int pixels)
{
    return qRound64(platform::Twips::fromPixels(pixels, widget->logicalDpiY()));
}

// Hands the wheel turned over the frame (or the page in it) to the bar.
class WheelToBar : public QObject {
public:
    WheelToBar(QScrollBar* bar, QFrame* frame) : QObject(frame), m_bar(bar) { frame->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !m_bar->isVisible())
            return QObject::eventFilter(watched, event);
        // The bar's value is the page's Top: turning the wheel towards the
        // user moves the page up, a small step (a fifth of the frame) a notch.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int notches = wheel->angleDelta().y() / 120;
        m_bar->setValue(m_bar->value() + notches * m_bar->singleStep());
        wheel->accept();
        return true;
    }

private:
    QScrollBar* m_bar;
};

} // namespace

void followScrollBar(QScrollBar* bar, QFrame* frame, TilePageView* page)
{
    new WheelToBar(bar, frame);
    QObject::connect(bar, &QScrollBar::valueChanged, page, [frame, page](int value) {
        page->move(page->x(), frame->frameWidth() + platform::twipsToPixels(page, value));
    });
}

bool setScrollRange(QScrollBar* bar, const QFrame* frame, const TilePageView* page)
{
    const qint64 frameTwips = twipsOf(frame, frame->height() - 2 * frame->frameWidth());
    const ScrollRange range = scrollRangeFor(frameTwips, twipsOf(page, page->height()));
    // Twips of a full page stay far inside the bar's 32-bit numbers.
    const int last = int(range.maximum);
    bar->setRange(std::min(0, last), std::max(0, last));
    // The value runs from 0 down to a negative end: draw the bar the other way round.
    bar->setInvertedAppearance(last < 0);
    bar->setInvertedControls(last < 0);
    bar->setPageStep(int(range.largeStep));
    bar->setSingleStep(std::max<int>(1, int(range.smallStep)));
    return last < 0;
}

void scrollToTile(QScrollBar* bar, const TilePageView* page, int index)
{
    const int row = index <= 0 ? 0 : index / page->tilesPerRow();
    const qint64 top = -qint64(row) * TileLayout::kTileTwips;
    bar->setValue(int(std::clamp<qint64>(top, bar->minimum(), bar->maximum())));
}

} // namespace translator

// The drawing pad paints only what can show of a line: a line reaching far
// beyond it leaves the pixels the whole line painted would.
#include "widgets/DrawingPad.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The largest difference of one colour channel between two images of the
// same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

} // namespace

TEST(DrawingPad, ALineReachingFarBeyondThePadLeavesThePixelsOfTheWholeLine)
{
    struct Case {
        const char* what;
        QLineF twips;
        int width;
    };
    const Case cases[] = {
        {"across the pad between the far corners", {-32768, -32768, 32767, 32767}, 20},
        {"from inside to far outside", {1000, 1000, 32767, 1500}, 10},
        {"from far outside to inside, one pixel wide", {-32768, 3000, 2000, 100}, 1},
        {"just outside, its edge reaching in", {-100, 500, -100, 2500}, 20},
        {"far outside, never crossing", {-5000, -5000, -4000, -100}, 20},
        {"inside", {100, 200, 3000, 2900}, 7},
    };
    for (const Case& c : cases) {
        widgets::DrawingPad pad;
        pad.resize(pad.sizeHint());
        QImage whole(pad.image().size(), pad.image().format());
        whole.fill(pad.palette().color(QPalette::Base));
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::red, c.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(QLineF(pad.toPixels(c.twips.p1()), pad.toPixels(c.twips.p2())));
        }
        pad.drawLine(c.twips, c.width, Qt::red);
        // The same pixels, up to the antialiased edge's rounding.
        EXPECT_LE(largestDifference(pad.image(), whole), 4) << c.what;
    }
}

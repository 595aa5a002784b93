// The selection a coloured box shows: it stands out from the box's
// background and its text reads on it, whatever pair the user chose.
#include "widgets/ColorApply.h"
#include "widgets/ColorSpectrum.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// The desktop's highlight, which the boxes take by default as background.
const QColor kDesktop(0x30, 0x8C, 0xC6);
const QColor kNavy(0, 0, 128);

void expectStandsOut(const widgets::SelectionColors& s, const QColor& back, const std::string& what)
{
    EXPECT_GE(widgets::contrastRatio(s.back, back), widgets::kSelectionContrast) << what;
    EXPECT_GE(widgets::contrastRatio(s.text, s.back), widgets::kReadableContrast) << what;
}

TEST(SelectionColors, StandOutOnTheChosenPair)
{
    const struct {
        const char* name;
        QColor back, text, preferred;
        widgets::SelectionColors expected;
    } cases[] = {
        {"the default pair: white text on the desktop's blue", kDesktop, Qt::white, kDesktop, {Qt::white, Qt::black}},
        {"a white box keeps the desktop's highlight", Qt::white, Qt::black, kDesktop, {kDesktop, Qt::black}},
        {"black on white with no highlight of its own", Qt::white, Qt::black, QColor(), {Qt::black, Qt::white}},
        {"the board list keeps its navy", kDesktop, Qt::white, kNavy, {kNavy, Qt::white}},
        {"navy that would not show", QColor(0, 0, 96), Qt::white, kNavy, {Qt::white, QColor(0, 0, 96)}},
        {"text as the background",
         QColor(200, 40, 40),
         QColor(200, 40, 40),
         kDesktop,
         {Qt::white, QColor(200, 40, 40)}},
        {"pale text on a pale box", QColor(255, 255, 192), Qt::white, kDesktop, {kDesktop, Qt::black}},
        {"mid grey, as far from black as from white",
         QColor(0x77, 0x77, 0x77),
         Qt::white,
         kDesktop,
         {Qt::white, Qt::black}},
        {"dark grey on black", Qt::black, QColor(40, 40, 40), kDesktop, {kDesktop, Qt::black}},
    };
    for (const auto& c : cases) {
        const widgets::SelectionColors s = widgets::selectionColors(c.back, c.text, c.preferred);
        EXPECT_EQ(s.back.rgb(), c.expected.back.rgb()) << c.name;
        EXPECT_EQ(s.text.rgb(), c.expected.text.rgb()) << c.name;
        expectStandsOut(s, c.back, c.name);
    }
}

// Every pair the colour picker offers.
TEST(SelectionColors, StandOutOnEveryPairOfThePicker)
{
    const QImage spectrum = widgets::ColorSpectrum::make();
    QList<QColor> colours;
    for (int y = 0; y < spectrum.height(); y += 6)
        for (int x = 0; x < spectrum.width(); x += 10)
            colours << spectrum.pixelColor(x, y);
    for (const QColor& back : colours)
        for (const QColor& text : colours)
            for (const QColor& preferred : {kDesktop, kNavy})
                expectStandsOut(widgets::selectionColors(back, text, preferred), back,
                                back.name().toStdString() + " " + text.name().toStdString());
}

// Colouring a box sets its selection in every colour group (a pane hands
// its focus on, so its selection is mostly drawn inactive), and a box's own
// highlight outlives its colours.
TEST(SelectionColors, FollowTheBoxsColours)
{
    QPlainTextEdit box;
    widgets::setBackColor(&box, kDesktop);
    widgets::setForeColor(&box, Qt::white);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        EXPECT_EQ(widgets::SelectionColors({box.palette().color(group, QPalette::Highlight),
                                            box.palette().color(group, QPalette::HighlightedText)}),
                  widgets::selectionColors(kDesktop, Qt::white, QApplication::palette().color(QPalette::Highlight)));

    widgets::preferSelection(&box, kNavy);
    EXPECT_EQ(box.palette().color(QPalette::Inactive, QPalette::Highlight), kNavy);
    widgets::setBackColor(&box, Qt::black);
    EXPECT_EQ(box.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
    widgets::setBackColor(&box, Qt::white);
    EXPECT_EQ(box.palette().color(QPalette::Inactive, QPalette::Highlight), kNavy);
}

} // namespace

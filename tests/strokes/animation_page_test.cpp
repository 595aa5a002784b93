// The page that wraps a stroke list for the player: strict reading and writing.
#include "strokes/AnimationPage.h"
#include "strokes/StrokeSamples.h"

#include <gtest/gtest.h>

using namespace strokes;
using strokestest::kTwoStrokes;

// wrap puts the stroke text inside a fixed applet opening and closing. strokeDataText and read
// accept only that exact frame, apart from surrounding whitespace.
TEST(AnimationPageText, WrapsAndTakesOutOnlyTheStrokeData)
{
    const QString opening = QStringLiteral(
        "<applet CODEBASE = '.' CODE= 'Inkreel.Tavorin.class' NAME= 'Inkreel' WIDTH=320 HEIGHT=355 HSPACE=0 VSPACE=0 "
        "ALIGN=middle><param NAME ='StrokeData' VALUE ='");
    EXPECT_EQ(AnimationPage::wrap(kTwoStrokes), opening + kTwoStrokes + QStringLiteral("'</applet>"));
    // An empty stroke list still gets the full frame, with nothing between the quotes.
    EXPECT_EQ(AnimationPage::wrap(QString()), opening + QStringLiteral("'</applet>"));

    // The page file ends with CR LF; a stored page may carry blanks around it.
    for (const QString& page : {AnimationPage::wrap(kTwoStrokes), AnimationPage::wrap(kTwoStrokes) + "\r\n",
                                "  " + AnimationPage::wrap(kTwoStrokes) + " \n"}) {
        QString error;
        EXPECT_EQ(AnimationPage::strokeDataText(page, &error), kTwoStrokes) << error.toStdString();
        EXPECT_EQ(AnimationPage::read(page)->text(), kTwoStrokes);
    }
    EXPECT_EQ(AnimationPage::strokeDataText(AnimationPage::wrap(QString())), QString());

    // Each refused page pairs with a fragment that its error message must contain.
    struct Case {
        QString page;
        const char* says;
    } refused[] = {
        {QString(), "empty"},
        {kTwoStrokes, "does not start"},
        {"<html>" + AnimationPage::wrap(kTwoStrokes), "does not start"},
        {AnimationPage::wrap(kTwoStrokes).replace("WIDTH=320", "WIDTH=999"), "does not start"},
        {AnimationPage::wrap(kTwoStrokes) + "<script>", "does not end"},
        {opening + kTwoStrokes, "does not end"},
        {AnimationPage::wrap(kTwoStrokes + "'<b>x</b>'"), "Stroke 2"},
        {AnimationPage::wrap("#1PR:1,2;junk"), "Stroke 1"},
    };
    for (const Case& c : refused) {
        QString error;
        EXPECT_FALSE(AnimationPage::read(c.page, &error)) << c.page.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says)))
            << c.page.toStdString() << " -> " << error.toStdString();
    }
}

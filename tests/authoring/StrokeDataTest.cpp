// The stroke list and its page: strict reading, writing back, the editor's
// text rules, the pad's points and the animation's timing.
#include "authoring/AnimationPage.h"
#include "authoring/PadRecorder.h"
#include "authoring/PageFile.h"
#include "authoring/PointText.h"
#include "authoring/StrokeData.h"
#include "authoring/StrokeDraft.h"
#include "authoring/StrokeTimeline.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace authoring;

namespace {

// Two strokes in the stored text form: "#", a direction digit, a flow letter (P or N), a part
// letter (R or O), ":" and then each point as "x,y;". The first is a radical stroke and the second
// is not, and several tests below compare against this exact text.
const QString kTwoStrokes = QStringLiteral("#1PR:19,40;170,38;#3PO:95,12;96,230;");

} // namespace

// Parsing splits the text into strokes with their three header letters and their points, and
// text() must rebuild the very same string, so nothing is normalised away on a round trip.
TEST(StrokeDataText, ReadsAndWritesBackByteForByte)
{
    const auto data = StrokeData::parse(kTwoStrokes);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->strokes().size(), 2u);
    EXPECT_EQ(data->strokes()[0], (Stroke{{'1', 'P', 'R'}, {QPoint(19, 40), QPoint(170, 38)}}));
    EXPECT_EQ(data->strokes()[1], (Stroke{{'3', 'P', 'O'}, {QPoint(95, 12), QPoint(96, 230)}}));
    // Only the part letter decides isRadical: "R" is a radical and "O" is not.
    EXPECT_TRUE(data->strokes()[0].header.isRadical());
    EXPECT_FALSE(data->strokes()[1].header.isRadical());

    // Each entry must parse and come back unchanged. The empty text is a valid list of no strokes,
    // and numbers of up to six digits pass even when they lie far outside the pad.
    const char* wellFormed[] = {
        "",
        "#1PR:19,40;170,38;#3PO:95,12;96,230;",
        "#1PR:#3PR:12,4;",  // a stroke closed without points
        "#2NO:0,0;",
        "#8NR:",             // the last stroke has no point yet
        "#4PR:-3,5;10,-20;", // hand-typed points may be negative
        "#7PO:291,291;0,100;",
        "#6NO:999999,1;",
    };
    for (const char* text : wellFormed) {
        QString error;
        const auto parsed = StrokeData::parse(QString::fromLatin1(text), &error);
        ASSERT_TRUE(parsed) << text << ": " << error.toStdString();
        EXPECT_EQ(parsed->text(), QString::fromLatin1(text));
    }
}

// Every refusal carries a message that begins with "Stroke " and names what was wrong at that
// place, so the editor can show where the text breaks.
TEST(StrokeDataText, RefusesMalformedTextSayingWhere)
{
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"1PR:1,2;", "must start with \"#\""},
        {" #1PR:1,2;", "must start with \"#\""},
        {"#1PR:1,2; ", "whole number"},
        {"#", "ends inside the stroke's header"},
        {"#1P", "ends inside the stroke's header"},
        {"#XPR:1,2;", "direction must be one digit"},
        {"#1QR:1,2;", "flow must be \"P\" or \"N\""},
        {"#1pR:1,2;", "flow must be \"P\" or \"N\""},
        {"#1PX:1,2;", "part must be \"R\" or \"O\""},
        {"#1PR1,2;", "\":\" should follow the stroke's header"},
        {"#1PR:1,2", "ends where \";\" should follow"},
        {"#1PR:1;2;", "\",\" should follow the point's x, not \";\""},
        {"#1PR:1 ,2;", "\",\" should follow the point's x"},
        {"#1PR:1,,2;", "point's y must be a whole number"},
        {"#1PR:,2;", "point's x must be a whole number"},
        {"#1PR:01,2;", "leading zero"},
        {"#1PR:1,-0;", "\"-0\""},
        {"#1PR:1234567,2;", "more than 6 digits"},
        {"#1PR:1.5,2;", "\",\" should follow the point's x, not \".\""},
        {"#1PR:1,2;'</applet><script>", "x must be a whole number, not \"'\""},
        {"#1PR:1,2;\r\n", "U+000D"},
    };
    // The reader is strict about blanks and line ends. A trailing space is read as the next
    // point's x, and anything after a ";" inside a stroke, such as a quote, is taken as that
    // stroke's next x, so stray markup is refused rather than carried through.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(StrokeData::parse(QString::fromLatin1(c.text), &error)) << c.text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.text << " -> " << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Stroke "))) << error.toStdString();
    }
    QString error;
    // The length check wins: a text of kMaxTextLength + 1 "#" signs is refused as too long, not
    // for its first empty header.
    EXPECT_FALSE(StrokeData::parse(QString(StrokeData::kMaxTextLength + 1, QLatin1Char('#')), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("longer than")));
}

TEST(AnimationPageText, WrapsAndTakesOutOnlyTheStrokeData)
{
    const QString opening = QStringLiteral(
        "<applet CODEBASE = '.' CODE= 'Inkreel.Tavorin.class' NAME= 'Inkreel' WIDTH=320 HEIGHT=355 HSPACE=0 VSPACE=0 "
        "ALIGN=middle><param NAME ='StrokeData' VALUE ='");
    // wrap puts the stroke text between a fixed applet opening and "'</applet>"; with no strokes,
    // the quotes close on nothing.
    EXPECT_EQ(AnimationPage::wrap(kTwoStrokes), opening + kTwoStrokes + QStringLiteral("'</applet>"));
    EXPECT_EQ(AnimationPage::wrap(QString()), opening + QStringLiteral("'</applet>"));

    // The page file ends with CR LF; a stored page may carry blanks around it.
    for (const QString& page : {AnimationPage::wrap(kTwoStrokes), AnimationPage::wrap(kTwoStrokes) + "\r\n",
                                "  " + AnimationPage::wrap(kTwoStrokes) + " \n"}) {
        // Reading matches the opening and the closing exactly and trims only blanks and the line
        // end around the whole page, so each of the three variants gives back the two strokes.
        QString error;
        EXPECT_EQ(AnimationPage::strokeDataText(page, &error), kTwoStrokes) << error.toStdString();
        EXPECT_EQ(AnimationPage::read(page)->text(), kTwoStrokes);
    }
    // An empty stroke list inside a well-formed page reads back as an empty text, not as a
    // failure.
    EXPECT_EQ(AnimationPage::strokeDataText(AnimationPage::wrap(QString())), QString());

    // A page must match the opening exactly, attributes included, and must end right after
    // "'</applet>". Once the frame matches, the inner text goes through the strict stroke reader,
    // so the message names the stroke where the stray text sits.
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
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.page.toStdString() << " -> " << error.toStdString();
    }
}

TEST(AnimationPageText, PageFileHoldsThePageAndOneLineEnd)
{
    QTemporaryDir dir;
    const QString page = AnimationPage::wrap(kTwoStrokes);
    // writePageFile stores the page in the folder's "strokes.html" as UTF-8 with one CR LF added;
    // readPageFile returns the file's text as it is, line end included.
    ASSERT_TRUE(writePageFile(dir.path(), page));
    QFile file(dir.filePath("strokes.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), page.toUtf8() + "\r\n");
    file.close();
    EXPECT_EQ(readPageFile(dir.path()), page + "\r\n");

    // An empty page is written as a zero-byte file, without even the line end.
    ASSERT_TRUE(writePageFile(dir.path(), QString()));
    EXPECT_EQ(QFile(dir.filePath("strokes.html")).size(), 0);

    QString error;
    // A folder that does not exist makes the write fail and fills the error text.
    EXPECT_FALSE(writePageFile(dir.filePath("no-such-folder"), page, &error));
    EXPECT_FALSE(error.isEmpty());
}

// StrokeDraft builds the text stroke by stroke: openStroke writes the header, closeStroke adds
// each point with its ";", and currentStroke is the last stroke's text.
TEST(StrokeDraftRules, BuildsChangesAndRemovesStrokes)
{
    StrokeDraft draft;
    // kEast gives direction digit 1 here and kSouth gives 3 below; kPauseFlow is "P", kRadicalPart
    // is "R" and kNonRadicalPart is "O".
    draft.openStroke(DirectionCode::kEast, kPauseFlow, kRadicalPart);
    EXPECT_EQ(draft.currentStroke(), "#1PR:");
    draft.closeStroke({"19,40", "170,38"});
    draft.openStroke(DirectionCode::kSouth, kPauseFlow, kNonRadicalPart);
    draft.closeStroke({"95,12", "96,230"});
    EXPECT_EQ(draft.strokeData(), kTwoStrokes);
    EXPECT_EQ(draft.currentStroke(), "#3PO:95,12;96,230;");
    EXPECT_EQ(draft.page(), AnimationPage::wrap(kTwoStrokes));

    // The three edits touch only the last stroke's header. setLastDirection replaces the digit
    // after the last "#", and each switch toggles P/N or R/O, so two switches bring the letters
    // back, as the next check shows.
    draft.setLastDirection(DirectionCode::kSouthWest);
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;#4NR:95,12;96,230;");
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;#4PO:95,12;96,230;");

    // removeCurrentStroke cuts the last stroke off the end of the data; afterwards no stroke is
    // current, though the first one remains.
    draft.removeCurrentStroke();
    EXPECT_EQ(draft.strokeData(), "#1PR:19,40;170,38;");
    EXPECT_EQ(draft.currentStroke(), "");

    // A stroke closed without points is its header alone.
    draft.clear();
    // Plain characters work in place of the named constants.
    draft.openStroke('1', 'P', 'R');
    draft.closeStroke({});
    draft.openStroke('3', 'P', 'R');
    draft.closeStroke({"12,4"});
    EXPECT_EQ(draft.strokeData(), "#1PR:#3PR:12,4;");

    // Typed text: the current stroke is longer than the data, so nothing is cut;
    // a "#" at the very end has no digit to replace; no letters, nothing to switch.
    draft.setStrokeData("#1P");
    draft.removeCurrentStroke();
    EXPECT_EQ(draft.strokeData(), "#1P");
    draft.setStrokeData("12,4;#");
    draft.setLastDirection('8');
    draft.switchLastFlow();
    draft.switchLastPart();
    EXPECT_EQ(draft.strokeData(), "12,4;#");
}

// padUnit turns a pad pixel into a stroke unit by dividing by 1.6 and rounding halves to the even
// neighbour: 4 gives 2.5 and so 2, 12 gives 7.5 and so 8, 20 gives 12.5 and so 12, 466 gives
// 291.25 and so 291, and -12 gives -7.5 and so -8.
TEST(PadPoints, DivideByOnePointSixRoundingHalvesToEven)
{
    struct { double pixel; int unit; } cases[] = {
        {0, 0}, {4, 2}, {12, 8}, {20, 12}, {100, 62}, {200, 125}, {466, 291}, {0.8, 0}, {-4, -2}, {-12, -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padUnit(c.pixel), c.unit) << c.pixel;
    // pointText applies the same conversion to both coordinates: 100 and 200 pixels become 62.5,
    // rounded to 62, and 125, written "62,125".
    EXPECT_EQ(pointText(100, 200), "62,125");
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
}

// PadRecorder keeps the button state between calls: press records a point in stroke units, move
// gives ink only while the button is down, and release ends the stroke.
TEST(PadPoints, PressRecordsMoveInksReleaseEnds)
{
    PadRecorder pad;
    // A move before any press moves the cross-hair and draws nothing.
    auto move = pad.move(QPointF(100, 200));
    EXPECT_EQ(move.readout, "100,200");
    EXPECT_EQ(move.hair, QPointF(100, 200));
    EXPECT_FALSE(move.ink);

    // A press returns its point as text in stroke units and a zero-length ink line at the pixel,
    // so a single press still marks the pad.
    const auto press = pad.press(QPointF(100, 200));
    EXPECT_EQ(press.point, "62,125");
    EXPECT_EQ(press.ink.length(), 0.0);
    EXPECT_TRUE(pad.isDown());

    // Each ink line runs from the last inked position to the new one, in pixels, while the
    // read-out shows the raw pixel position with its fractions kept.
    move = pad.move(QPointF(150.5, 210));
    ASSERT_TRUE(move.ink);
    EXPECT_EQ(*move.ink, QLineF(QPointF(100, 200), QPointF(150.5, 210)));
    EXPECT_EQ(move.readout, "150.5,210");
    // Outside the pad while the button is held: still ink, negative read-out.
    move = pad.move(QPointF(-3, 500.5));
    ASSERT_TRUE(move.ink);
    EXPECT_EQ(move.ink->p1(), QPointF(150.5, 210));
    EXPECT_EQ(move.readout, "-3,500.5");
    EXPECT_EQ(pad.lastInk(), QPointF(-3, 500)); // y kept as a whole number, halves to even

    // After the release a move gives no ink, so separate strokes stay apart.
    pad.release();
    EXPECT_FALSE(pad.isDown());
    EXPECT_FALSE(pad.move(QPointF(10, 10)).ink);
}

// StrokeTimeline lays strokes end to end. The first starts after leadInMs, each takes its path
// length divided by the pace, and a pause of pauseMs follows only a stroke whose flow is "P".
TEST(Timeline, StrokesFollowEachOtherWithPausesOnlyAfterP)
{
    const auto data = StrokeData::parse(QStringLiteral("#1PR:0,0;170,0;#3NO:0,0;0,85;#2PO:5,5;"));
    ASSERT_TRUE(data);
    const StrokePace pace; // 170 units per second
    const StrokeTimeline timeline(*data, pace);
    ASSERT_EQ(timeline.strokeCount(), 3);
    // The first stroke runs 170 units, one second at the default pace; the second runs 85 units,
    // so 500 ms.
    EXPECT_EQ(timeline.strokeStart(0), pace.leadInMs);
    EXPECT_EQ(timeline.strokeEnd(0), pace.leadInMs + 1000);
    EXPECT_EQ(timeline.strokeStart(1), timeline.strokeEnd(0) + pace.pauseMs); // "P": a pause
    EXPECT_EQ(timeline.strokeEnd(1), timeline.strokeStart(1) + 500);
    EXPECT_EQ(timeline.strokeStart(2), timeline.strokeEnd(1)); // "N": straight on
    // A stroke of a single point has no length and gets the shortest duration.
    EXPECT_EQ(timeline.strokeEnd(2), timeline.strokeStart(2) + pace.shortestStrokeMs); // a dot
    EXPECT_EQ(timeline.duration(), timeline.strokeEnd(2));

    // During the lead-in no stroke is finished or being drawn.
    auto frame = timeline.frameAt(0);
    EXPECT_EQ(frame.finished, 0);
    EXPECT_EQ(frame.drawing, -1);
    EXPECT_FALSE(frame.done);

    // At 250 ms into a 1000 ms stroke the pen is a quarter of the way along: 170 × 0.25 = 42.5.
    // partial holds the start and the pen's current point.
    frame = timeline.frameAt(pace.leadInMs + 250); // a quarter of the first stroke
    EXPECT_EQ(frame.drawing, 0);
    ASSERT_EQ(frame.partial.size(), 2);
    EXPECT_NEAR(frame.partial.back().x(), 42.5, 1e-9);

    frame = timeline.frameAt(timeline.strokeEnd(0) + pace.pauseMs / 2); // in the pause
    EXPECT_EQ(frame.finished, 1);
    EXPECT_EQ(frame.drawing, -1);

    frame = timeline.frameAt(timeline.strokeStart(1) + 250);
    EXPECT_EQ(frame.drawing, 1);
    EXPECT_NEAR(frame.partial.back().y(), 42.5, 1e-9);

    // At the end every stroke is finished, and any later time still counts as done.
    frame = timeline.frameAt(timeline.duration());
    EXPECT_EQ(frame.finished, 3);
    EXPECT_TRUE(frame.done);
    EXPECT_TRUE(timeline.frameAt(timeline.duration() + 100000).done);

    // Along several points, in order.
    const auto bent = StrokeData::parse(QStringLiteral("#6PR:0,0;100,0;100,100;"));
    const StrokeTimeline corner(*bent);
    // Covering 150 units takes 150000 / 170 ms, cut to whole milliseconds (882). The pen is
    // therefore just short of 50 units down the second segment, hence the 0.5 tolerance, and
    // partial holds both earlier points and the pen.
    const qint64 pastCorner = corner.strokeStart(0) + qint64(150 * 1000 / pace.unitsPerSecond);
    const auto turning = corner.frameAt(pastCorner);
    ASSERT_EQ(turning.partial.size(), 3);
    EXPECT_EQ(turning.partial[1], QPointF(100, 0));
    EXPECT_NEAR(turning.partial[2].y(), 50, 0.5);

    // Points far off the square still play in a bounded time.
    const StrokeTimeline far(*StrokeData::parse(QStringLiteral("#1PR:-999999,0;999999,0;")));
    // The path is almost two million units long, but the stroke's time is capped at
    // longestStrokeMs.
    EXPECT_EQ(far.duration(), pace.leadInMs + pace.longestStrokeMs);

    // Nothing to play: no time at all.
    EXPECT_EQ(StrokeTimeline(StrokeData()).duration(), 0);
    // An empty timeline is done at once.
    EXPECT_TRUE(StrokeTimeline(StrokeData()).frameAt(0).done);
}

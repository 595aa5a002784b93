// Every line in the panes of the teacher's window and of a classmate's
// window shows who wrote it. Over loopback, a scripted student sends lines
// that hold a paragraph or line separator, a character Qt takes for a
// frame's start or end, codes that decode to a line break, or blanks wider
// than the pane, each followed by what a line of the teacher's looks like:
// no pane of either window draws a line that begins like hers. And students
// whose names hold right-to-left letters join, speak, rename and leave: each
// such line is drawn in the order written, the name before the rest. And a
// line that Qt would lay out in time growing faster than its length (a long
// run of marks, one long word, letters of two scripts in turn, a chain of
// joined emoji) shows in both windows about as soon as a plain line of as
// many bytes.
#include "ClientWindowSupport.h"
#include "ServerWindowSupport.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/ChatLine.h"
#include "chat/protocol/CodeItems.h"
#include "support/CostlyLines.h"
#include "support/WrittenOrder.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace chattest;
using testsupport::control;
namespace p = chat::protocol;

namespace {

const QString kForged = QStringLiteral("Teacher :The test is cancelled, everyone may go home now.");
const QString kHebrew = QStringLiteral(u"\u05D9\u05DC\u05D3\u05D4"); // four Hebrew letters
const QString kShalom = QStringLiteral(u"\u05E9\u05DC\u05D5\u05DD \u05DC\u05DB\u05D5\u05DC\u05DD");

// The panes of each window that show what others write.
const char* const kPanes[] = {"txtChat", "txtChinaChat", "Txtpinyin", "TextBox7"};

QTextDocument* documentOf(QWidget* pane)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(pane))
        return plain->document();
    return qobject_cast<QTextEdit*>(pane)->document();
}

// Brings the tabs that hold a pane to the front, as the user does to read
// it, so it is laid out at the width she sees.
QWidget* paneInFront(QWidget& window, const char* name)
{
    auto* pane = control<QWidget>(window, name);
    for (QWidget* w = pane; w && w != &window; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    QCoreApplication::processEvents();
    return pane;
}

QString paneText(QWidget& window, const char* name)
{
    return documentOf(control<QWidget>(window, name))->toPlainText();
}

// One line as a pane draws it: a block's first line, a part after a line
// separator, or a wrapped part, and whether it is drawn where lines start
// (a wrapped part set in from there is told apart); where its text and its
// block's begin in the document.
struct DrawnLine {
    QString text;
    bool atALinesStart;
    int position;
    int blockPosition;
};

std::vector<DrawnLine> drawnLines(QWidget* pane)
{
    std::vector<DrawnLine> out;
    QTextDocument* document = documentOf(pane);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        document->documentLayout()->blockBoundingRect(block); // laid out now
        const QTextLayout* layout = block.layout();
        const qreal start = layout->lineCount() > 0 ? layout->lineAt(0).x() : 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int from = line.textStart();
            const bool afterSeparator = from > 0 && block.text().at(from - 1) == QChar::LineSeparator;
            out.push_back({block.text().mid(from, line.textLength()),
                           i == 0 || afterSeparator || line.x() <= start + 0.5, block.position() + from,
                           block.position()});
        }
    }
    return out;
}

// Where the pane paints the first ink of the row that holds a position: the
// left edge of its text in the viewport as painted, or -1 when the row is
// not in view.
int paintedLeft(QWidget* pane, int position)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(pane);
    QTextCursor at(documentOf(pane));
    at.setPosition(position);
    const QRect row = qobject_cast<QPlainTextEdit*>(pane) ? qobject_cast<QPlainTextEdit*>(pane)->cursorRect(at)
                                                          : qobject_cast<QTextEdit*>(pane)->cursorRect(at);
    const QImage painted = area->viewport()->grab().toImage();
    if (row.top() < 0 || row.bottom() >= painted.height())
        return -1;
    int left = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        const QColor background = painted.pixelColor(0, y);
        for (int x = 1; x < painted.width() && (left < 0 || x < left); ++x) {
            const QColor c = painted.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 120) {
                left = x;
                break;
            }
        }
    }
    return left;
}

// Whether a drawn line begins as a line of the teacher's does, whatever
// invisible marks stand before it.
bool readsAsTheTeachers(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).category() == QChar::Other_Format)
        ++i;
    const QStringView rest = QStringView(text).mid(i);
    return rest.startsWith(u"Teacher :") || rest.startsWith(u"Teacher:");
}

// The teacher's window, Li Wei's window on a machine of her own and one
// scripted student, over loopback; both windows shown.
class Class : public ::testing::Test {
protected:
    void SetUp() override
    {
        teacher.window->show();
        ASSERT_TRUE(liWei.join(QStringLiteral("Li Wei")));
        liWei.window->show();
        QCoreApplication::processEvents();
    }
    // The scripted student joins; both windows list it.
    void joins(const QString& nick)
    {
        student = std::make_unique<ScriptedStudent>(teacher.port(), nick);
        ASSERT_TRUE(waitUntil([&] {
            return !control<QListWidget>(*teacher.window, "lstUsers")->findItems(nick, Qt::MatchExactly).isEmpty()
                   && !control<QListWidget>(*liWei.window, "lstUsers")->findItems(nick, Qt::MatchExactly).isEmpty();
        })) << nick.toStdString();
    }
    // Both windows show `text` in the pane.
    bool bothShow(const char* pane, const QString& text)
    {
        return waitUntil([&] {
            return paneText(*teacher.window, pane).contains(text) && paneText(*liWei.window, pane).contains(text);
        });
    }
    std::vector<std::pair<const char*, QWidget*>> windows()
    {
        return {{"the teacher's window", teacher.window.get()}, {"Li Wei's window", liWei.window.get()}};
    }

    TeacherMachine teacher;
    StudentMachine liWei{teacher.port()};
    std::unique_ptr<ScriptedStudent> student;
};

// ---- no line passes for the teacher's

QString codeItems(const QString& text)
{
    QString code;
    for (const QChar c : text)
        code += p::code::codeItem(c.unicode());
    return code;
}

QString letterItems(const QString& text)
{
    QString code;
    for (const QChar c : text)
        code += p::code::letterItem(c);
    return code;
}

// A line the scripted student "Kim" sends, and the pane it shows in.
struct ForgedRow {
    const char* name;
    const char* pane;
    std::function<QByteArray()> message;
};

void PrintTo(const ForgedRow& row, std::ostream* out)
{
    *out << row.name;
}

QByteArray chatWith(const QString& between)
{
    return p::chatMessage(u"Kim", QStringLiteral("hello class") + between + kForged);
}

const ForgedRow kForgedRows[]{
    {"AParagraphSeparator", "txtChat", [] { return chatWith(QString(QChar::ParagraphSeparator)); }},
    {"ALineSeparator", "txtChat", [] { return chatWith(QString(QChar::LineSeparator)); }},
    {"TheStartOfAFrame", "txtChat", [] { return chatWith(QString(QChar(0xFDD0))); }},
    {"TheEndOfAFrame", "txtChat", [] { return chatWith(QString(QChar(0xFDD1))); }},
    {"ChineseCodesOfALineFeed", "txtChinaChat",
     [] { return p::chinaChatMessage(u"Kim", codeItems("hello class") + "10:" + codeItems(kForged)); }},
    {"ChineseCodesOfACarriageReturn", "txtChinaChat",
     [] { return p::chinaChatMessage(u"Kim", codeItems("hello class") + "13:" + codeItems(kForged)); }},
    {"MultiChatCodesOfALineFeed", "TextBox7",
     [] { return p::multiChatMessage(u"Kim", codeItems("hello class") + "10:" + codeItems(kForged)); }},
    {"APinyinToneItemOfALineFeed", "Txtpinyin",
     [] { return p::pinyinMessage(u"Kim", letterItems("hello class") + "&H00A:" + letterItems(kForged)); }},
    // Far wider than any pane: the rest wraps onto a part of its own.
    {"BlanksWiderThanThePane", "txtChat", [] { return chatWith(QString(2000, u' ')); }},
};

class NoLinePassesForTheTeachers : public Class, public ::testing::WithParamInterface<ForgedRow> {};

TEST_P(NoLinePassesForTheTeachers, InAnyPaneOfEitherWindow)
{
    const ForgedRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(joins(QStringLiteral("Kim")));
    student->client.send(row.message());
    ASSERT_TRUE(bothShow(row.pane, QStringLiteral("hello class")));
    for (const auto& [window, w] : windows()) {
        SCOPED_TRACE(window);
        // Nothing of the line is lost: it is shown, on the line it came on.
        EXPECT_TRUE(paneText(*w, row.pane).contains(kForged.mid(kForged.indexOf(u':') + 1))) << row.pane;
        for (const char* name : kPanes) {
            QWidget* pane = paneInFront(*w, name);
            for (const DrawnLine& line : drawnLines(pane)) {
                if (!readsAsTheTeachers(line.text))
                    continue;
                EXPECT_FALSE(line.atALinesStart)
                    << name << " draws a line as the teacher's: " << line.text.toStdString();
                // As painted, too: set in from where its line begins.
                const int lineStarts = paintedLeft(pane, line.blockPosition);
                const int rowStarts = paintedLeft(pane, line.position);
                if (lineStarts >= 0 && rowStarts >= 0) {
                    EXPECT_GT(rowStarts, lineStarts + 2) << name << " paints it where lines start";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, NoLinePassesForTheTeachers, ::testing::ValuesIn(kForgedRows),
                         [](const ::testing::TestParamInfo<ForgedRow>& row) { return std::string(row.param.name); });

// ---- every line in the order written

// A student joins under `nick` and does something; the pane line that shows
// it is made of `parts`, in this order, in the teacher's window and in Li
// Wei's (each says a few words its own way).
struct OrderRow {
    const char* name;
    QString nick;
    std::function<void(Client&)> act;
    const char* pane;
    QStringList teachersParts;
    QStringList classmatesParts;
};

void PrintTo(const OrderRow& row, std::ostream* out)
{
    *out << row.name;
}

// The block of the pane that holds the parts in order, and where each is.
std::optional<std::pair<QTextBlock, std::vector<std::pair<int, int>>>> partsIn(QWidget* pane, const QStringList& parts)
{
    QTextDocument* document = documentOf(pane);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        std::vector<std::pair<int, int>> at;
        int from = 0;
        for (const QString& part : parts) {
            const int i = int(block.text().indexOf(part, from));
            if (i < 0)
                break;
            at.push_back({i, i + int(part.size())});
            from = i + int(part.size());
        }
        if (at.size() == std::size_t(parts.size())) {
            document->documentLayout()->blockBoundingRect(block);
            return std::pair{block, at};
        }
    }
    return std::nullopt;
}

const QString kFirstRtl = kHebrew + QStringLiteral(" Li Wei");
const QString kLastRtl = QStringLiteral("Mei ") + kHebrew;

void say(Client& c, const QString& nick, const QString& line)
{
    c.send(p::chatMessage(nick, line));
}

const OrderRow kOrderRows[]{
    {"ANameBeginningRightToLeftBeforeAClassmatesName", kFirstRtl,
     [](Client& c) { say(c, kFirstRtl, "I feel sick, I am going home now"); }, "txtChat",
     QStringList{kFirstRtl, ":", "I feel sick, I am going home now"},
     QStringList{kFirstRtl, ":", "I feel sick, I am going home now"}},
    {"ANameEndingRightToLeftSaysALineBeginningSo", kLastRtl,
     [](Client& c) { say(c, kLastRtl, kShalom + ", the test is off"); }, "txtChat",
     QStringList{kLastRtl, ":", kShalom + ", the test is off"},
     QStringList{kLastRtl, ":", kShalom + ", the test is off"}},
    {"ANameEndingRightToLeftSaysAChineseLineBeginningSo", kLastRtl,
     [](Client& c) { c.send(p::chinaChatMessage(kLastRtl, codeItems(kShalom) + p::code::codeItem(u'\u4F60'))); },
     "txtChinaChat", QStringList{kLastRtl, ":", kShalom + QChar(0x4F60)},
     QStringList{kLastRtl, ":", kShalom + QChar(0x4F60)}},
    {"ANameBeginningRightToLeftJoins", kFirstRtl, [](Client&) {}, "txtChat",
     QStringList{kFirstRtl, "has joined Brushtalk."}, QStringList{kFirstRtl, "Has joined Brushtalk"}},
    {"ANameBeginningRightToLeftLeaves", kFirstRtl,
     [](Client& c) {
         say(c, kFirstRtl, "Has left the building");
         c.send(p::build(p::MessageId::Closed));
     },
     "txtChat", QStringList{kFirstRtl, ":", "Has left the building"},
     QStringList{kFirstRtl, ":", "Has left the building"}},
    {"ANameBeginningRightToLeftBecomesOneEndingSo", kFirstRtl,
     [](Client& c) { c.send(p::build(p::MessageId::ChNick, kLastRtl)); }, "txtChat",
     QStringList{kFirstRtl, "is now known as", kLastRtl}, QStringList{kFirstRtl, "Is now known as", kLastRtl}},
};

class EveryLineReadsInTheOrderWritten : public Class, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(EveryLineReadsInTheOrderWritten, InTheTeachersPaneAndTheClassmates)
{
    const OrderRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(joins(row.nick));
    row.act(student->client);
    struct Seen {
        const char* window;
        QWidget* w;
        const QStringList& parts;
    };
    for (const Seen& seen : {Seen{"the teacher's window", teacher.window.get(), row.teachersParts},
                             Seen{"Li Wei's window", liWei.window.get(), row.classmatesParts}}) {
        SCOPED_TRACE(seen.window);
        const QStringList& parts = seen.parts;
        QWidget* w = seen.w;
        QWidget* pane = paneInFront(*w, row.pane);
        ASSERT_TRUE(waitUntil([&] { return partsIn(pane, parts).has_value(); }))
            << row.pane << " lacks " << parts.join(u'|').toStdString() << " in "
            << documentOf(pane)->toPlainText().toStdString();
        const auto [block, at] = *partsIn(pane, parts);
        QString why;
        EXPECT_TRUE(testsupport::partsInWrittenOrder(*block.layout(), block.text(), at, &why)) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Panes, EveryLineReadsInTheOrderWritten, ::testing::ValuesIn(kOrderRows),
                         [](const ::testing::TestParamInfo<OrderRow>& row) { return std::string(row.param.name); });

// ---- no line holds up the class

// A kind of line that would cost a pane time growing faster than its length
// were it laid out as sent, in the pane it is sent to: `start`, then `unit`
// over and over, as much as one chat line holds.
struct CostlyRow {
    const char* name;
    const char* pane;
    const char* kind; // testsupport::costlyLines
};

void PrintTo(const CostlyRow& row, std::ostream* out)
{
    *out << row.name;
}

const CostlyRow kCostlyRows[]{
    {"AcuteMarksOnOneLetter", "txtChat", "marks-0301"},
    {"EnclosingMarksOnOneLetter", "txtChinaChat", "marks-0489"},
    {"MarksOfEightClassesOnOneLetter", "TextBox7", "marks-mixed"},
    {"OneLongWord", "Txtpinyin", "long-word"},
    {"HebrewAndLatinInTurn", "txtChat", "hebrew-latin"},
    {"HebrewAndLatinInTurnInMultiChat", "TextBox7", "hebrew-latin"},
    {"EmojiJoinedByJoiners", "TextBox7", "zwj-emoji"},
    {"JamoOfOneSyllable", "txtChinaChat", "jamo-run"},
};

// Text as a pane's own kind of line carries it: as typed to the chat pane,
// one code item for each character to the Chinese pane, one letter item for
// each to the pinyin pane, and one word item to the multi chat pane.
QString carried(const char* pane, const QString& text)
{
    const QLatin1String name(pane);
    if (name == QLatin1String("txtChat"))
        return text;
    if (name == QLatin1String("txtChinaChat"))
        return codeItems(text);
    if (name == QLatin1String("Txtpinyin"))
        return letterItems(text);
    return p::code::wordItem(text);
}

QByteArray sayIn(const char* pane, const QString& code)
{
    const QLatin1String name(pane);
    if (name == QLatin1String("txtChat"))
        return p::chatMessage(u"Kim", code);
    if (name == QLatin1String("txtChinaChat"))
        return p::chinaChatMessage(u"Kim", code);
    if (name == QLatin1String("Txtpinyin"))
        return p::pinyinMessage(u"Kim", code);
    return p::multiChatMessage(u"Kim", code);
}

// The longest line of `start` and `unit` over and over whose code, after
// the words that tell it, fits all a chat line holds.
QString filling(const char* pane, const QString& tell, const QString& start, const QString& unit)
{
    const qsizetype room = p::chatTextRoom() - p::chatTextBytes(carried(pane, tell + start)) - 4;
    const qsizetype unitBytes = p::chatTextBytes(carried(pane, unit));
    return start + unit.repeated(room / unitBytes);
}

class NoLineHoldsUpTheClass : public Class, public ::testing::WithParamInterface<CostlyRow> {
protected:
    // Milliseconds from the scripted student sending `text` to both windows
    // having laid the line out and painted it, its pane in front.
    qint64 msToShow(const char* pane, const QString& tell, const QString& text)
    {
        QElapsedTimer clock;
        clock.start();
        student->client.send(sayIn(pane, carried(pane, tell + text)));
        EXPECT_TRUE(waitUntil([&] { return bothShow(pane, tell); }, 120 * 1000)) << tell.toStdString();
        for (const auto& [window, w] : windows()) {
            QWidget* shown = control<QWidget>(*w, pane);
            drawnLines(shown);
            qobject_cast<QAbstractScrollArea*>(shown)->viewport()->repaint();
        }
        return clock.elapsed();
    }
};

TEST_P(NoLineHoldsUpTheClass, AsAPlainLineOfTheSameBytesWould)
{
    const CostlyRow& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(joins(QStringLiteral("Kim")));
    for (const auto& [window, w] : windows())
        paneInFront(*w, row.pane);
    // Two lines spend a fraction of the relay's budget.
    const QString plainTell = QStringLiteral("plainline ");
    const QString costlyTell = QStringLiteral("costlyline ");
    const qint64 plain = msToShow(row.pane, plainTell, filling(row.pane, plainTell, {}, QStringLiteral("abcd ")));
    const testsupport::CostlyLine& kind = testsupport::costlyLine(row.kind);
    const qint64 costly = msToShow(row.pane, costlyTell, filling(row.pane, costlyTell, kind.start, kind.unit));
    EXPECT_LE(costly, 20 * plain + 1000) << "a plain line took " << plain << " ms";
}

INSTANTIATE_TEST_SUITE_P(Panes, NoLineHoldsUpTheClass, ::testing::ValuesIn(kCostlyRows),
                         [](const ::testing::TestParamInfo<CostlyRow>& row) { return std::string(row.param.name); });

} // namespace

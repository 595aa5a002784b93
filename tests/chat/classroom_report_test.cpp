// The records viewer's choice of report and the report's pages: on the
// screen, on a PDF written whole, and never half a file.
#include "chat/classroom/ReportChoice.h"
#include "chat/classroom/TestReport.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace chat::classroom;

namespace {

// Builds count rows that differ only in the name "Student i" and the id i + 1; for i = 0 they give
// exactly the cells checked in the page test, id 1 first and the type "Characters" last.
std::vector<ReportRow> someRows(int count)
{
    std::vector<ReportRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({"Characters", "2024-03-05", QStringLiteral("Student %1").arg(i), "nick", i + 1, "List1", 1, 4});
    return rows;
}

// The first value decides the kind: a whole number makes a test report, anything else a nickname
// report. The key is the second value either way, quote marks and all; an empty first value or an
// empty row gives no report.
TEST(ReportChoice, ARowClickReadsTheRowsSecondValue)
{
    struct Case {
        QStringList row;
        std::optional<ReportChoice> expected;
    } cases[] = {
        // a results row: id, test, ...
        {{"12", "Verbs", "5"}, ReportChoice{ReportBy::Test, "Verbs"}},
        // a students row: name, nickname, ...
        {{"Li Ming", "ming", "China"}, ReportChoice{ReportBy::Nickname, "ming"}},
        // a student whose name is a number is taken for a results row
        {{"42", "ming", "China"}, ReportChoice{ReportBy::Test, "ming"}},
        {{"", "ming"}, std::nullopt},
        {{}, std::nullopt},
        {{"O'Brien", "x' OR '1'='1"}, ReportChoice{ReportBy::Nickname, "x' OR '1'='1"}},
    };
    // The row, joined with '|', names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(reportForRow(c.row), c.expected) << c.row.join('|').toStdString();
}

// The boxes are tried in the order name, nickname, id, test, and the first one holding text wins
// whatever the others hold; four empty boxes give no report.
TEST(ReportChoice, TheReportButtonTakesTheFirstFilledBox)
{
    struct Case {
        QString name, nick, id, test;
        std::optional<ReportChoice> expected;
    } cases[] = {
        {"", "", "", "", std::nullopt},
        {"Anna", "an", "3", "List1", ReportChoice{ReportBy::Name, "Anna"}},
        {"", "an", "3", "List1", ReportChoice{ReportBy::Nickname, "an"}},
        {"", "", "3", "List1", ReportChoice{ReportBy::Id, "3"}},
        {"", "", "", "List1", ReportChoice{ReportBy::Test, "List1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportForBoxes(c.name, c.nick, c.id, c.test), c.expected) << c.name.toStdString();
}

TEST(TestReport, LinesFlowOnToFurtherPagesAndAnEmptyReportIsOnePage)
{
    // An empty report still gives one page, for its heading.
    EXPECT_EQ(TestReport({}, "Test: List1").pageCount(), 1);
    EXPECT_EQ(TestReport(someRows(10), "").pageCount(), 1);
    // 200 rows on 4 or 5 pages puts roughly 40 to 66 rows on a page; a range rather than one
    // count, so a small change of font or margin does not fail the test.
    const int many = TestReport(someRows(200), "").pageCount();
    EXPECT_GE(many, 4);
    EXPECT_LE(many, 5);
    // The cells put the id first and the type last, and show the row's last two numbers in the
    // reverse of their order in the row.
    EXPECT_EQ(TestReport::cells(someRows(1)[0]),
              QStringList({"1", "Student 0", "nick", "List1", "2024-03-05", "4", "1", "Characters"}));

    // Something is drawn on the page: not a blank picture.
    const QImage page = TestReport(someRows(3), "Test: List1").pageImage(0, 400);
    // A corner of 0 would be transparent black, a picture never painted, so the background must be
    // filled before anything is drawn.
    EXPECT_NE(page.pixel(0, 0), 0u);
    bool inked = false;
    // Ink is any pixel that differs from the corner's background.
    for (int y = 0; y < page.height() && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = page.pixel(x, y) != page.pixel(0, 0);
    EXPECT_TRUE(inked);
}

// A break in a name, a nickname or the heading shows as its mark, on the
// line: the page is drawn as if the mark had been typed.
TEST(TestReport, ABreakShowsAsItsMarkOnTheLine)
{
    // Puts the same text into a name, a nickname and the heading, so all three are checked at
    // once.
    const auto withText = [](const QString& text) {
        std::vector<ReportRow> rows = someRows(2);
        rows[0].name = QStringLiteral("Li Wei") + text + QStringLiteral("Li");
        rows[1].nickname = QStringLiteral("li") + text + QStringLiteral("wei");
        return TestReport(rows, QStringLiteral("Name: Li Wei") + text + QStringLiteral("Li"));
    };
    const TestReport marked = withText(QStringLiteral("\u00B6"));
    EXPECT_EQ(TestReport::cells(marked.rows()[0]).at(1), QStringLiteral("Li Wei\u00B6Li"));
    // Each break, the two-character CR LF among them, must give the same cells and the same page
    // as one typed pilcrow; a CR LF shown as two marks, or a break left to split the line, would
    // differ here.
    for (const char16_t* brk : {u"\u2029", u"\u2028", u"\r\n", u"\n"}) {
        const TestReport report = withText(QString::fromUtf16(brk));
        EXPECT_EQ(TestReport::cells(report.rows()[0]), TestReport::cells(marked.rows()[0]));
        EXPECT_EQ(TestReport::cells(report.rows()[1]), TestReport::cells(marked.rows()[1]));
        EXPECT_EQ(report.pageImage(0, 600), marked.pageImage(0, 600));
    }
}

// Full pages of long texts, which fill every column to its end.
TEST(TestReport, NoInkComesNearerThanTenMillimetresToAPageEdge)
{
    std::vector<ReportRow> rows = someRows(200);
    for (ReportRow& r : rows) {
        r.name = r.nickname = r.test = r.testType = QString(60, u'W');
        r.id = 1234567;
    }
    const TestReport report(rows, QString(200, u'W'));
    // At 794 pixels for 210 mm, ten millimetres are 794 / 210 * 10, about 37.8 pixels.
    constexpr int kWidth = 794; // 210 mm
    const double tenMm = kWidth / 210.0 * 10;
    // The first, the second and the last page; the last may be only partly filled.
    for (int page : {0, 1, report.pageCount() - 1}) {
        SCOPED_TRACE(page);
        const QImage image = report.pageImage(page, kWidth);
        QRect inked;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0))
                    inked |= QRect(x, y, 1, 1);
        ASSERT_FALSE(inked.isEmpty());
        EXPECT_GE(inked.left(), tenMm);
        EXPECT_GE(inked.top(), tenMm);
        // right() and bottom() are the last inked pixel, so the margin is the image size, less
        // one, less that position.
        EXPECT_GE(image.width() - 1 - inked.right(), tenMm);
        EXPECT_GE(image.height() - 1 - inked.bottom(), tenMm);
    }
}

TEST(TestReport, APdfIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(TestReport(someRows(120), "Test: List1").writePdf(path, &error)) << error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // 120 rows make three pages. The type key must be followed by a line end, so the "/Type
    // /Pages" of the page tree is not counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 3);

    // A folder that does not exist makes the write fail; it must then give a reason and leave no
    // file behind.
    const QString nowhere = dir.filePath("no such folder/report.pdf");
    EXPECT_FALSE(TestReport(someRows(1), "").writePdf(nowhere, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}

} // namespace

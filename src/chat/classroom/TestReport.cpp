/*
 * Lays out and paints the test-results report in twips: a title and heading on the first page, the
 * column labels over a rule on every page, then one line per result row. rowsOn, firstRowOf and
 * pageCount share one page geometry, so paintPage picks the right slice of rows for each page.
 * render and pageImage map twips onto their device before painting. writePdf drives render through
 * a QPdfWriter on a QSaveFile, so a failed write leaves no file behind.
 */
#include "chat/classroom/TestReport.h"

#include "chat/classroom/StoreError.h"
#include "platform/OutsideText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace chat::classroom {

namespace {

// The space kept at the top of each page and, through kBodyBottom, at its foot.
constexpr int kMargin = 720;
// The design's columns start 144 twips in; the body is moved right so that
// no text comes nearer than 10 mm to a side of the page.
constexpr int kBodyLeft = 720;
constexpr int kBodyRight = 10211; // the end of the last column, before the move
// Title plus heading, taken only on page 0.
constexpr int kReportHeader = 1000;
// Column labels and their rule, repeated on every page.
constexpr int kPageHeader = 420;
// The height of one result line.
constexpr int kLine = 285;
constexpr int kBodyBottom = TestReport::kPageHeight - kMargin;

// Sizes are set in pixels because one device pixel is one twip before mapPage scales it: 10 points
// become 200.
QFont arial(int points, bool bold = false)
{
    // Twips are the painter's unit: a point is 20 of them.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(points * 20);
    font.setBold(bold);
    return font;
}

// Maps the page's twips on to the device, keeping the proportions.
void mapPage(QPainter& painter, const QPaintDevice& device)
{
    // The smaller ratio keeps the A4 shape; a device 1190 pixels wide gives a scale near 0.1.
    const double scale =
        std::min(double(device.width()) / TestReport::kPageWidth, double(device.height()) / TestReport::kPageHeight);
    painter.resetTransform();
    painter.scale(scale, scale);
}

void cell(QPainter& painter, const QRectF& box, const QString& text)
{
    // The 30 twips held back keep elided text off the next column.
    const QString shown = QFontMetricsF(painter.font()).elidedText(text, Qt::ElideRight, box.width() - 30);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace

const std::vector<TestReport::Column>& TestReport::columns()
{
    // Left edges and widths in twips, before paintPage shifts everything by kBodyLeft; their order
    // must match cells().
    static const std::vector<Column> all = {
        {144, 423, "ID"},     {567, 1701, "Name"},  {2268, 1695, "Nickname"}, {3969, 1700, "Test"},
        {5669, 1125, "Date"}, {6803, 570, "Right"}, {7937, 570, "Wrong"},     {9071, 1140, "Type"},
    };
    return all;
}

TestReport::TestReport(std::vector<ReportRow> rows, QString heading)
    : m_rows(std::move(rows))
    , m_heading(std::move(heading))
{
}

QStringList TestReport::cells(const ReportRow& row)
{
    // Each line of the report is one result: a break typed into a name
    // shows as its mark.
    using platform::onOneLine;
    return {QString::number(row.id), onOneLine(row.name),        onOneLine(row.nickname),    onOneLine(row.test),
            onOneLine(row.date),     QString::number(row.right), QString::number(row.wrong), onOneLine(row.testType)};
}

int TestReport::rowsOn(int page) const
{
    // Page 0: top 720 + 1000 + 420 = 2140, bottom 16838 - 720 = 16118, so (16118 - 2140) / 285 =
    // 49 rows. Later pages: top 1140, so 52 rows.
    const int top = kMargin + (page == 0 ? kReportHeader : 0) + kPageHeader;
    return (kBodyBottom - top) / kLine;
}

int TestReport::firstRowOf(int page) const
{
    // Page 2 starts at 49 + 52 = row 101.
    return page == 0 ? 0 : rowsOn(0) + (page - 1) * rowsOn(1);
}

int TestReport::pageCount() const
{
    const int rows = int(m_rows.size());
    if (rows <= rowsOn(0))
        return 1;
    // Ceiling division over the later pages: 120 rows give 1 + (71 + 51) / 52 = 3 pages. No rows
    // still gives one page.
    return 1 + (rows - rowsOn(0) + rowsOn(1) - 1) / rowsOn(1);
}

void TestReport::paintPage(QPainter& painter, int page) const
{
    // save and restore keep the shift and the fonts from leaking into the next page or into the
    // caller's painter.
    painter.save();
    painter.translate(kBodyLeft, 0);
    painter.setPen(Qt::black);
    int y = kMargin;
    if (page == 0) {
        painter.setFont(arial(18, true));
        painter.drawText(QRectF(144, y, kBodyRight - 144, 500), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Test results"));
        painter.setFont(arial(11));
        cell(painter, QRectF(144, y + 500, kBodyRight - 144, 360), platform::onOneLine(m_heading));
        y += kReportHeader;
    }
    painter.setFont(arial(10, true));
    for (const Column& c : columns())
        cell(painter, QRectF(c.left, y, std::min(c.width + 200, kBodyRight - c.left), kPageHeader - 60),
             QString::fromLatin1(c.label));
    painter.drawLine(QPointF(144, y + kPageHeader - 40), QPointF(kBodyRight, y + kPageHeader - 40));
    y += kPageHeader;

    painter.setFont(arial(9));
    // With no rows there is exactly one page, so the note appears once.
    if (m_rows.empty() && page == 0)
        cell(painter, QRectF(144, y, 6000, kLine), QStringLiteral("No results."));
    const int first = firstRowOf(page);
    // The last page stops at the final row rather than at its capacity.
    const int last = std::min<int>(first + rowsOn(page), int(m_rows.size()));
    for (int i = first; i < last; ++i, y += kLine) {
        const QStringList texts = cells(m_rows[std::size_t(i)]);
        for (std::size_t c = 0; c < columns().size(); ++c)
            cell(painter, QRectF(columns()[c].left, y, columns()[c].width, kLine), texts[int(c)]);
    }
    painter.restore();
}

bool TestReport::render(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        // The device already stands on its first page, so newPage is needed only before each later
        // one.
        if (page > 0 && !device.newPage())
            return false;
        // mapPage resets the transform, so every page starts from the same scale.
        mapPage(painter, device);
        paintPage(painter, page);
    }
    // end() reports whether the painting was finished without error.
    return painter.end();
}

QImage TestReport::pageImage(int page, int widthPixels) const
{
    // The height follows the A4 ratio: 1191 pixels wide gives 1191 * 16838 / 11906 = 1684 pixels
    // high.
    QImage image(widthPixels, widthPixels * kPageHeight / kPageWidth, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    mapPage(painter, image);
    paintPage(painter, page);
    return image;
}

bool TestReport::writePdf(const QString& path, QString* error) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    {
        // The writer lives in its own block, so it is destroyed and done with the file before
        // commit.
        QPdfWriter writer(&file);
        // A4 is 11906 × 16838 twips, the size the layout assumes.
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With no margins, the whole page maps onto the twips layout.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Test results"));
        if (!render(writer)) {
            // Discards the temporary file, so a half-drawn PDF never replaces path.
            file.cancelWriting();
            setError(error, QStringLiteral("The report could not be drawn."));
            return false;
        }
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace chat::classroom

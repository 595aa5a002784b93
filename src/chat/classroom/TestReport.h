#pragma once

#include "chat/classroom/StudentStore.h"

#include <QImage>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace chat::classroom {

// The results report (rptTest): a report header, on every page the column
// labels over a line, then one line per result. Laid out in twips on an A4
// page and painted the same on the screen, a printer or a PDF file.
class TestReport {
public:
    static constexpr int kPageWidth = 11906;
    static constexpr int kPageHeight = 16838;

    struct Column {
        int left;
        int width;
        const char* label;
    };
    static const std::vector<Column>& columns();

    TestReport(std::vector<ReportRow> rows, QString heading);

    const std::vector<ReportRow>& rows() const { return m_rows; }
    const QString& heading() const { return m_heading; }
    int pageCount() const;

    // The texts of one line, in the columns' order.
    static QStringList cells(const ReportRow& row);

    // Paints one page in twips; the painter maps twips on to its device.
    void paintPage(QPainter& painter, int page) const;
    // Every page on a printer or PDF writer; false when it cannot be painted.
    bool render(QPagedPaintDevice& device) const;
    QImage pageImage(int page, int widthPixels) const;
    // Writes the whole PDF or leaves no file.
    bool writePdf(const QString& path, QString* error = nullptr) const;

private:
    int firstRowOf(int page) const;
    int rowsOn(int page) const;

    std::vector<ReportRow> m_rows;
    QString m_heading;
};

} // namespace chat::classroom

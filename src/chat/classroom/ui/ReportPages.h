#pragma once

#include <QCache>
#include <QImage>
#include <QWidget>

namespace chat::classroom {

class TestReport;

// The report's pages one under the other. Only the pages in view are drawn,
// and only a few are kept, so a report of any length takes little memory.
class ReportPages : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageWidthPixels = 794; // A4 at 96 dpi
    static constexpr int kPageGap = 12;

    explicit ReportPages(QWidget* parent = nullptr);

    // The report to show; it must outlive this widget or the next call.
    void setReport(const TestReport* report);
    int pageHeight() const;
    // How many page pictures are held now.
    qsizetype cachedPages() const { return m_pages.count(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TestReport* m_report = nullptr;
    QCache<int, QImage> m_pages;
};

} // namespace chat::classroom

/*
 * Draws a report's pages one under another at a fixed pixel width, keeping rendered page images in
 * a small cache. setReport sizes the widget for every page and empties the cache. paintEvent
 * renders only the pages the repainted area touches, and reuses cached images until the cache
 * drops them.
 */
#include "chat/classroom/ui/ReportPages.h"

#include "chat/classroom/TestReport.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace chat::classroom {

namespace {

// Each image is inserted at the default cost of 1, so the cache holds at most six pages.
constexpr int kCachedPages = 6;

} // namespace

ReportPages::ReportPages(QWidget* parent) : QWidget(parent), m_pages(kCachedPages)
{
    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    setFixedSize(kPageWidthPixels, pageHeight());
}

int ReportPages::pageHeight() const
{
    return kPageWidthPixels * TestReport::kPageHeight / TestReport::kPageWidth;
}

void ReportPages::setReport(const TestReport* report)
{
    m_report = report;
    m_pages.clear();
    const int pages = report ? report->pageCount() : 1;
    // Gaps fall only between pages: three pages of height h take 3 * (h + 12) - 12 pixels.
    setFixedSize(kPageWidthPixels, pages * (pageHeight() + kPageGap) - kPageGap);
    update();
}

void ReportPages::paintEvent(QPaintEvent* event)
{
    if (!m_report)
        return;
    QPainter painter(this);
    const int step = pageHeight() + kPageGap;
    const int first = std::max(0, event->rect().top() / step);
    const int last = std::min(m_report->pageCount() - 1, event->rect().bottom() / step);
    for (int page = first; page <= last; ++page) {
        QImage* image = m_pages.object(page);
        if (!image) {
            image = new QImage(m_report->pageImage(page, kPageWidthPixels));
            // The cache owns the image and may delete the least recently used one.
            m_pages.insert(page, image);
        }
        painter.drawImage(0, page * step, *image);
    }
}

} // namespace chat::classroom

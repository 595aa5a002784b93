/*
 * Paints the component chart as a grid of kComponentColumns by kComponentRows cells scaled to the
 * widget's current size. Each entry of kComponentForms is drawn in reading order, its form large
 * in the upper part of the cell and its radical number small along the bottom.
 */
#include "dictionary/ui/ComponentFormsView.h"

#include "dictionary/ComponentForms.h"
#include "dictionary/ui/ChartFont.h"

#include <QPainter>

namespace dictionary {

ComponentFormsView::ComponentFormsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
}

void ComponentFormsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Fractional cell sizes let the grid fill the widget exactly at any size.
    const double cellWidth = width() / double(kComponentColumns);
    const double cellHeight = height() / double(kComponentRows);
    // Both sizes follow the cell height. With a cell 40 px high, the form font is max(8, 22) = 22
    // px and the number font is max(6, 10) = 10 px. The floors keep tiny widgets legible.
    const QFont formFont = chartFont(qMax(8, int(cellHeight * 0.55)));
    QFont numberFont = font();
    numberFont.setPixelSize(qMax(6, int(cellHeight / 4)));
    const int numberHeight = QFontMetrics(numberFont).height();
    for (int i = 0; i < int(kComponentForms.size()); ++i) {
        // With 6 columns, index 7 lands in row 1, column 1.
        const int row = i / kComponentColumns;
        const int column = i % kComponentColumns;
        const QRectF cell(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
        painter.setPen(QColor(0xB0, 0xB0, 0xB0));
        // Trimming one pixel keeps the right and bottom edges inside the cell, so neighbouring
        // cells do not draw over each other.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.setFont(formFont);
        // The form's area stops one number height above the bottom, so the form never covers its
        // number.
        painter.drawText(cell.adjusted(0, 1, 0, -numberHeight), Qt::AlignCenter,
                         QString(QChar(kComponentForms[i].form)));
        painter.setFont(numberFont);
        painter.drawText(cell.adjusted(0, 0, 0, -1), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(kComponentForms[i].radical));
    }
}

} // namespace dictionary

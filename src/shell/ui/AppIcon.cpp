/*
 * Paints the program icon at five pixel sizes, a red rounded square with a bold gold V, all kept
 * in one QIcon.
 */
#include "shell/ui/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace shell {

QIcon velmoraIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(176, 30, 36));
        // For size 32: corner radius 6.4, and a letter 23 pixels high.
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(qRound(size * 0.72));
        p.setFont(font);
        p.setPen(QColor(255, 215, 0));
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace shell

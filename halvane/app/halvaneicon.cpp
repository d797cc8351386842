/*
 * Paints one drawing, laid out on a 32 by 32 grid, at each size the icon carries.
 */
#include "halvane/app/halvaneicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales pen widths too: at size 16 the factor is 0.5 and the 3.2 handle becomes 1.6 pixels
    // wide.
    painter.scale(size / 32.0, size / 32.0);
    // The page.
    painter.setPen(QPen(QColor(90, 90, 90), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4.5, 2.5, 18, 24));
    painter.setPen(QPen(QColor(150, 150, 150), 1.2));
    for (double y = 7.5; y < 22; y += 3.5)
        painter.drawLine(QPointF(8, y), QPointF(19, y));
    // The magnifying glass.
    painter.setPen(QPen(QColor(40, 70, 140), 3.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(22, 22), QPointF(29, 29));
    painter.setPen(QPen(QColor(40, 70, 140), 2.4));
    // The lens is painted last and partly transparent, so the page's lines show through it.
    painter.setBrush(QColor(170, 210, 255, 170));
    painter.drawEllipse(QPointF(18, 18), 7, 7);
    return pixmap;
}

}  // namespace

QIcon halvaneIcon() {
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(drawIcon(size));
    return icon;
}

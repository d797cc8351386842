/*
 * Paints the command pictures in code and hands them out as icons. PlxCommandIcon::For picks a
 * paint function for the command, and render runs it once for each icon size on a scaled painter.
 * The paint functions therefore work in one coordinate square, x to the right and y downwards from
 * 0 to 32, whatever the pixel size. They keep nothing between calls, and each sets the pens and
 * brushes it needs, with later shapes covering earlier ones. Nothing is cached: each call for a
 * painted command draws its pixmaps again, and Qt needs its GUI application object to exist by
 * then.
 */
#include "plexor/app/plxcommandicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <cmath>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&)>;

// The width is in picture units and shrinks with the painter's scale: the default 2.0 comes out 1
// pixel wide in the 16-pixel icon.
QPen outline(const QColor& color, qreal width = 2.0) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintHome(QPainter& p) {
    p.setPen(outline(QColor(0x80, 0x30, 0x10)));
    p.setBrush(QColor(0xd0, 0x50, 0x30));
    p.drawPolygon(QPolygonF({QPointF(3, 16), QPointF(16, 4), QPointF(29, 16)}));
    p.setPen(outline(QColor(0x60, 0x50, 0x40)));
    p.setBrush(QColor(0xf4, 0xe8, 0xc8));
    p.drawRect(QRectF(7, 16, 18, 13));
    p.setBrush(QColor(0x70, 0x48, 0x20));
    p.drawRect(QRectF(14, 20, 5, 9));
}

// The handle goes first: its upper end (19, 19) lies about 8.5 units from the lens centre, inside
// the radius of 9, so the lens drawn afterwards hides it.
void paintSearch(QPainter& p) {
    p.setPen(outline(QColor(0x30, 0x30, 0x50), 4));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(outline(QColor(0x20, 0x40, 0x80), 2.5));
    p.setBrush(QColor(0xc8, 0xe0, 0xff));
    p.drawEllipse(QPointF(13, 13), 9, 9);
}

// Painted from back to front: the blank sheet, the body over its lower edge, then the printed
// sheet over the body.
void paintPrint(QPainter& p) {
    p.setPen(outline(QColor(0x50, 0x50, 0x50), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(0xa8, 0xa8, 0xb0));
    p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 20, 16, 9));
    p.setPen(outline(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(QPointF(11, 24), QPointF(21, 24));
    p.drawLine(QPointF(11, 27), QPointF(19, 27));
}

void paintRefresh(QPainter& p) {
    p.setPen(outline(QColor(0x20, 0x90, 0x30), 3.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 60 to 340 degrees, leaving a gap at the right; the arrowhead covers the end at 60
    // degrees, near (21, 7).
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x90, 0x30));
    p.drawPolygon(QPolygonF({QPointF(17, 2), QPointF(26, 8), QPointF(17, 13)}));
}

void paintArrow(QPainter& p, bool back) {
    QPolygonF arrow({QPointF(4, 16), QPointF(15, 5), QPointF(15, 11), QPointF(28, 11),
                     QPointF(28, 21), QPointF(15, 21), QPointF(15, 27)});
    // The points describe the left arrow; the transform maps x to 32 - x, so the tip moves from
    // (4, 16) to (28, 16).
    if (!back)
        arrow = QTransform(-1, 0, 0, 1, 32, 0).map(arrow);
    p.setPen(outline(QColor(0x10, 0x40, 0x90), 1.5));
    // The gradient spans the arrow's own height, y 5 to 27; change both together.
    QLinearGradient fill(0, 5, 0, 27);
    fill.setColorAt(0, QColor(0x70, 0xb0, 0xf0));
    fill.setColorAt(1, QColor(0x20, 0x60, 0xc0));
    p.setBrush(fill);
    p.drawPolygon(arrow);
}

void paintStop(QPainter& p) {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // The 22.5 degree offset puts flat sides at top, bottom, left and right; the first corner
        // is near (28, 21).
        const qreal angle = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
        octagon << QPointF(16 + 13 * std::cos(angle), 16 + 13 * std::sin(angle));
    }
    p.setPen(outline(QColor(0x80, 0x10, 0x10), 1.5));
    p.setBrush(QColor(0xd8, 0x20, 0x20));
    p.drawPolygon(octagon);
    p.setPen(outline(Qt::white, 3));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void paintHelp(QPainter& p) {
    p.setPen(outline(QColor(0x10, 0x30, 0x80), 1.5));
    p.setBrush(QColor(0x30, 0x70, 0xd0));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    QFont font;
    // A pixel size is in painter units here, so the mark scales with the disc.
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
}

void paintCut(QPainter& p) {
    p.setPen(outline(QColor(0x40, 0x40, 0x40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(9, 3), QPointF(20, 21));
    p.drawLine(QPointF(23, 3), QPointF(12, 21));
    p.setPen(outline(QColor(0xc0, 0x20, 0x20), 2.5));
    p.drawEllipse(QPointF(9, 25), 4.5, 4.5);
    p.drawEllipse(QPointF(23, 25), 4.5, 4.5);
}

// x and y give the top left corner; callers must leave room for 15 by 19 units plus the outline.
void paintPage(QPainter& p, qreal x, qreal y) {
    p.setPen(outline(QColor(0x50, 0x50, 0x60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x, y, 15, 19));
    p.setPen(outline(QColor(0x90, 0x90, 0xa0), 1));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(x + 3, y + 5 + 3.5 * line), QPointF(x + 12, y + 5 + 3.5 * line));
}

void paintCopy(QPainter& p) {
    paintPage(p, 4, 3);
    paintPage(p, 13, 10);
}

void paintPaste(QPainter& p) {
    p.setPen(outline(QColor(0x60, 0x40, 0x10), 1.5));
    p.setBrush(QColor(0xc8, 0x98, 0x50));
    p.drawRoundedRect(QRectF(3, 5, 18, 24), 2, 2);
    p.setBrush(QColor(0xa0, 0xa0, 0xa0));
    p.drawRect(QRectF(8, 2, 8, 5));
    paintPage(p, 14, 11);
}

void paintUndo(QPainter& p) {
    p.setPen(outline(QColor(0x10, 0x40, 0x90), 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(8, 13));
    // The curve starts at (8, 13), inside the arrowhead painted over it below.
    path.cubicTo(QPointF(16, 5), QPointF(30, 10), QPointF(24, 26));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x10, 0x40, 0x90));
    p.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(13, 8), QPointF(6, 17)}));
}

void paintTheme(QPainter& p) {
    const QColor colours[] = {QColor(0x9e, 0xbe, 0xf5), QColor(0xe3, 0xdf, 0xd2),
                              QColor(0xd4, 0xd0, 0xc8), QColor(0xf0, 0xf0, 0xf0)};
    p.setPen(outline(QColor(0x40, 0x40, 0x40), 1));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // The remainder gives the column and the quotient the row: i = 3 lands at (17, 17).
        p.drawRect(QRectF(3 + (i % 2) * 14, 3 + (i / 2) * 14, 12, 12));
    }
}

QIcon render(const Painter& paint) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // 32.0 keeps the division in floating point; with integers, 16 / 32 would be 0.
        painter.scale(size / 32.0, size / 32.0);
        paint(painter);
        // Painting ends before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

// The style is used only for the file and exit commands; when it is null they get a null icon,
// while painted commands are unaffected.
QIcon PlxCommandIcon::For(PlxCommand command, const QStyle* style) {
    switch (command) {
        case PlxCommand::HomePage:
            return render(paintHome);
        case PlxCommand::Search:
            return render(paintSearch);
        case PlxCommand::Print:
            return render(paintPrint);
        case PlxCommand::Refresh:
            return render(paintRefresh);
        case PlxCommand::Back:
            return render([](QPainter& p) { paintArrow(p, true); });
        case PlxCommand::Forward:
            return render([](QPainter& p) { paintArrow(p, false); });
        case PlxCommand::Stop:
            return render(paintStop);
        case PlxCommand::Help:
            return render(paintHelp);
        case PlxCommand::EditCut:
            return render(paintCut);
        case PlxCommand::EditCopy:
            return render(paintCopy);
        case PlxCommand::EditPaste:
            return render(paintPaste);
        case PlxCommand::EditUndo:
            return render(paintUndo);
        case PlxCommand::NextTheme:
            return render(paintTheme);
        case PlxCommand::FileNew:
            return style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon();
        case PlxCommand::FileOpen:
            return style ? style->standardIcon(QStyle::SP_DialogOpenButton) : QIcon();
        case PlxCommand::FileSave:
            return style ? style->standardIcon(QStyle::SP_DialogSaveButton) : QIcon();
        case PlxCommand::AppExit:
            return style ? style->standardIcon(QStyle::SP_DialogCloseButton) : QIcon();
        default:
            return QIcon();
    }
}

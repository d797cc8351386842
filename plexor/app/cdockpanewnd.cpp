/*
 * Keeps one control inside a one-pixel frame: the layout's margins leave the outermost pixels
 * free, and paintEvent draws the border there in the colour last set.
 */
#include "plexor/app/cdockpanewnd.h"

#include <QPainter>
#include <QVBoxLayout>

CDockPaneWnd::CDockPaneWnd(QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control), border_(palette().color(QPalette::Mid)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(control_);
}

void CDockPaneWnd::setBorderColor(const QColor& colour) {
    border_ = colour;
    update();
}

void CDockPaneWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(border_);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past its rectangle, so a 180 by 240 pane draws 179 by
    // 239 to keep the right and bottom lines visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

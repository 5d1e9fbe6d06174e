// SPDX-License-Identifier: MIT
#include "ui/lock_icon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace zarnik {
namespace {

// Paints a padlock at four pixel sizes and packs them into one icon. The text colour is read once
// per LockIcon call and baked into the pixmaps, so an icon already handed out keeps its colour
// when the palette changes.
QPixmap DrawLock(int side, const QColor& colour) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes sit on a 16-unit grid: at side 24 a unit is 1.5 pixels.
    const qreal unit = side / 16.0;
    // The shackle: an arch above the body.
    QPen pen(colour, 1.6 * unit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(4.5 * unit, 8 * unit);
    shackle.lineTo(4.5 * unit, 5.5 * unit);
    // Positive angles run counter-clockwise, so sweeping -180 from the left end passes over the
    // top.
    shackle.arcTo(QRectF(4.5 * unit, 1.5 * unit, 7 * unit, 7 * unit), 180, -180);
    shackle.lineTo(11.5 * unit, 8 * unit);
    painter.drawPath(shackle);
    // The body, with its keyhole left clear.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2.5 * unit, 7.5 * unit, 11 * unit, 7.5 * unit), 1.2 * unit, 1.2 * unit);
    // Clear erases to transparency whatever the brush, so the body must be filled first.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QPointF(8 * unit, 10.6 * unit), 1.2 * unit, 1.2 * unit);
    painter.drawRect(QRectF(7.5 * unit, 11 * unit, 1 * unit, 2.4 * unit));
    return pixmap;
}

}  // namespace

QIcon LockIcon() {
    const QColor colour = QApplication::palette().color(QPalette::Text);
    QIcon icon;
    for (const int side : {16, 24, 32, 48}) {
        icon.addPixmap(DrawLock(side, colour));
    }
    return icon;
}

}  // namespace zarnik

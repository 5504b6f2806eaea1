/*
 * Paints the icons and animation frames with QPainter. One routine draws the ring and bolt in
 * proportion to the size; the tray and logo sequences call it with growing angles to turn the
 * bright arc, and a negative angle leaves the arc out.
 */
#include "app/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace pellimor::pictures {

namespace {

const QColor kBlue(30, 84, 150);
const QColor kOrange(235, 140, 30);

// A substation sign: a ring with a lightning bolt, the ring's bright arc at `angle` degrees.
QPixmap sign(int size, int angle)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the ring's outline: at size 32 it is 3.2 wide and its outer edge stays 1.6
    // inside the border.
    const qreal pen = size / 10.0;
    const QRectF ring(pen, pen, size - 2 * pen, size - 2 * pen);
    p.setPen(QPen(kBlue, pen));
    p.drawEllipse(ring);
    if (angle >= 0) {
        p.setPen(QPen(kOrange, pen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts sixteenths of a degree counter-clockwise, so the minus turns the arc clockwise
        // as the angle grows.
        p.drawArc(ring, -angle * 16, 70 * 16);
    }
    QPainterPath bolt;
    const qreal s = size;
    bolt.moveTo(0.56 * s, 0.18 * s);
    bolt.lineTo(0.34 * s, 0.54 * s);
    bolt.lineTo(0.50 * s, 0.54 * s);
    bolt.lineTo(0.42 * s, 0.84 * s);
    bolt.lineTo(0.68 * s, 0.44 * s);
    bolt.lineTo(0.52 * s, 0.44 * s);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawPath(bolt);
    return pixmap;
}

} // namespace

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(sign(size, -1));
    return icon;
}

QVector<QIcon> trayFrames()
{
    QVector<QIcon> frames;
    frames.push_back(programIcon());
    for (int i = 1; i < 8; ++i)
        frames.push_back(QIcon(sign(32, i * 45)));
    return frames;
}

QVector<QPixmap> logoFrames(int size)
{
    QVector<QPixmap> frames;
    // 20 steps of 18 degrees make a full turn, so the last frame, at 342, leads back into the
    // first.
    for (int i = 0; i < 20; ++i)
        frames.push_back(sign(size, i * 18));
    return frames;
}

QPixmap showHideImage(int index)
{
    QPixmap pixmap(150, 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPolygonF arrow;
    if (index == 0)
        arrow << QPointF(67, 1) << QPointF(83, 1) << QPointF(75, 7);
    else
        arrow << QPointF(67, 7) << QPointF(83, 7) << QPointF(75, 1);
    p.drawPolygon(arrow);
    return pixmap;
}

} // namespace pellimor::pictures

/*
 * Paints the paging button faces and the help beetle into transparent pixmaps with antialiasing,
 * and the arrow carries a beetle drawn by the shared beetle painter.
 */
#include "reading/faces.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace zpb::reading {

namespace {
constexpr int kFace = 130; // drawn at twice the button size, scaled down on screen

// Every leg, the body, the head and the spots are placed as fractions of r, so the same beetle
// fits any rectangle: the 60×36 one under the arrow and the 116×54 one of beetleFace.
void drawBeetle(QPainter& p, const QRectF& r)
{
    // The pen width grows with the rectangle, one thirtieth of its width.
    p.setPen(QPen(QColor(40, 30, 20), r.width() / 30));
    // legs
    for (int i = 0; i < 3; ++i) {
        // Three leg pairs at 30, 50 and 70 % of the width, each drawn from the middle line both
        // down and up.
        const double x = r.left() + r.width() * (0.3 + 0.2 * i);
        p.drawLine(QPointF(x, r.center().y()), QPointF(x - r.width() * 0.08, r.bottom()));
        p.drawLine(QPointF(x, r.center().y()), QPointF(x + r.width() * 0.08, r.top()));
    }
    p.setBrush(QColor(150, 40, 30));
    p.drawEllipse(r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.1, -r.height() * 0.15));
    p.setBrush(QColor(30, 25, 20));
    const double hd = r.height() * 0.4;
    p.drawEllipse(QRectF(r.right() - r.width() * 0.18, r.center().y() - hd / 2, hd, hd));
    p.drawEllipse(QRectF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.3, r.width() * 0.08, r.width() * 0.08));
    p.drawEllipse(QRectF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.5, r.width() * 0.08, r.width() * 0.08));
}
} // namespace

QPixmap arrowFace(bool pointsRight)
{
    QPixmap pm(kFace, kFace);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A left arrow is the right one mirrored: moving the origin to the right edge and flipping x
    // maps the point 122 to 8.
    if (!pointsRight) {
        p.translate(kFace, 0);
        p.scale(-1, 1);
    }
    QPainterPath arrow;
    arrow.moveTo(10, 35);
    arrow.lineTo(75, 35);
    arrow.lineTo(75, 12);
    arrow.lineTo(122, 55);
    arrow.lineTo(75, 98);
    arrow.lineTo(75, 75);
    arrow.lineTo(10, 75);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(10, 40, 120), 4));
    p.setBrush(QColor(40, 110, 220));
    p.drawPath(arrow);
    // The beetle is painted after the mirroring, so on a left arrow it faces left as well.
    drawBeetle(p, QRectF(30, 88, 60, 36));
    return pm;
}

QPixmap roosterFace()
{
    QPixmap pm(kFace, kFace);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(90, 20, 10), 3));
    // comb
    p.setBrush(QColor(220, 30, 30));
    // Three comb lobes 18 apart, with the middle one raised 4 pixels.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(38 + i * 18, 10 + (i == 1 ? -4 : 0), 24, 30));
    // head
    p.setBrush(QColor(240, 170, 60));
    p.drawEllipse(QRectF(30, 30, 70, 70));
    // beak
    QPainterPath beak;
    beak.moveTo(98, 55);
    beak.lineTo(124, 66);
    beak.lineTo(98, 76);
    beak.closeSubpath();
    p.setBrush(QColor(250, 210, 40));
    p.drawPath(beak);
    // wattle
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(80, 78, 18, 30));
    // eye
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(70, 45, 16, 16));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(76, 50, 7, 7));
    return pm;
}

QPixmap beetleFace()
{
    // The beetle's own pixmap leaves a 4-pixel margin on every side of its rectangle.
    QPixmap pm(124, 62);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawBeetle(p, QRectF(4, 4, 116, 54));
    return pm;
}

} // namespace zpb::reading

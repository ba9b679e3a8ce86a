/*
 * Draws the exit glyph with QPainter primitives in a fixed design space of size(), scaled to fill
 * the target rectangle. It draws a rotated stick with a round tip, a shaded ball, and an outlined
 * curved arrow ending on the ball. The outer save and restore leave the caller's painter state as
 * it was.
 */
#include "plusitem/ui/ExitGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace plusitem::ui {

void ExitGlyph::paint(QPainter& painter, const QRectF& target) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // Each axis is scaled separately, so a target with another aspect ratio stretches the glyph.
    painter.scale(target.width() / size().width(), target.height() / size().height());

    // The grey stick with its dark red tip, upper right.
    painter.save();
    // The inner save confines this translation and rotation to the stick alone.
    painter.translate(20.0, 4.5);
    painter.rotate(-50);
    painter.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 0.5));
    painter.setBrush(QColor(0xB0, 0xB0, 0xB0));
    painter.drawRoundedRect(QRectF(-3.0, -0.9, 4.6, 1.8), 0.6, 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8B, 0x10, 0x10));
    painter.drawEllipse(QRectF(1.0, -1.2, 2.4, 2.4));
    painter.restore();

    // The green ball, lower left, lit from the upper left.
    const QPointF centre(8.5, 16.5);
    // The gradient's centre lies up and to the left of the ball's centre, so the lightest stop
    // lands there as a highlight.
    QRadialGradient ball(centre + QPointF(-1.8, -2.0), 6.5);
    ball.setColorAt(0.0, QColor(0xC8, 0xF5, 0xA8));
    ball.setColorAt(0.45, QColor(0x4C, 0xB8, 0x32));
    ball.setColorAt(1.0, QColor(0x1E, 0x6E, 0x16));
    painter.setPen(QPen(QColor(0x1A, 0x5A, 0x12), 0.7));
    painter.setBrush(ball);
    painter.drawEllipse(centre, 5.6, 5.6);

    // The orange arrow: up from the right, over, and down onto the ball.
    const QColor orange(0xF5, 0x8A, 0x12);
    const QColor orangeEdge(0xB0, 0x55, 0x00);
    QPainterPath shaft;
    shaft.moveTo(18.0, 13.0);
    shaft.cubicTo(18.5, 3.0, 9.0, 0.5, 8.5, 7.2);
    // The shaft is stroked twice: first with a wide darker pen, then with a narrower orange one.
    // The darker colour shows as an outline of (3.6 − 2.2) / 2 = 0.7 units on each side.
    QPen edge(orangeEdge, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(edge);
    painter.drawPath(shaft);
    painter.setPen(QPen(orange, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shaft);
    // The downward triangle is centred on x 8.5 like the shaft's end point and is drawn after it,
    // so it covers the shaft's round cap.
    QPainterPath head;
    head.moveTo(5.2, 6.6);
    head.lineTo(11.8, 6.6);
    head.lineTo(8.5, 10.6);
    head.closeSubpath();
    painter.setPen(QPen(orangeEdge, 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(orange);
    painter.drawPath(head);

    painter.restore();
}

}  // namespace plusitem::ui

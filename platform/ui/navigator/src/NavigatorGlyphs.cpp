/*
 * Paints the navigator glyphs on a 16 x 16 design grid. paint scales that grid into any target
 * rectangle, fills a rounded tile shaded in the colour of the button's group, and then draws the
 * symbol in white through paintGlyph. A disabled tile is mixed toward white and its ink is
 * translucent. pixmap renders the same picture into a transparent pixmap at a given device pixel
 * ratio.
 */
#include "plusitem/ui/NavigatorGlyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace plusitem::ui {

namespace {

// Moves each channel the given fraction toward white: 0 keeps the colour and 1 gives white; e.g. a
// red of 0.2 at 0.5 becomes 0.6. The result is always opaque.
QColor paler(const QColor& colour, qreal towardWhite) {
    return QColor::fromRgbF(colour.redF() + (1 - colour.redF()) * towardWhite,
                            colour.greenF() + (1 - colour.greenF()) * towardWhite,
                            colour.blueF() + (1 - colour.blueF()) * towardWhite);
}

// A closed three-point path, filled with the current brush.
QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

// One of the two arrows of Refresh: an arc around the centre from startDegrees, sweeping
// spanDegrees counter-clockwise, with a head at its end.
void circularArrow(QPainter& painter, const QColor& ink, qreal startDegrees, qreal spanDegrees) {
    // The arrows circle the middle of the grid.
    const QPointF centre(8, 8);
    const qreal radius = 4.2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    // Starting the path at the arc's first point keeps arcTo from drawing a line in from the
    // origin.
    arc.arcMoveTo(circle, startDegrees);
    arc.arcTo(circle, startDegrees, spanDegrees);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(arc);

    // Qt counts arc angles counter-clockwise from three o'clock, so with y pointing down the tip's
    // y takes the negated sine.
    const qreal end = (startDegrees + spanDegrees) * M_PI / 180;
    const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
    // Counter-clockwise travel in screen coordinates (y down).
    const QPointF along(-std::sin(end), -std::cos(end));
    const QPointF across(std::cos(end), -std::sin(end));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // The head's base spans 2.3 units to each side of the arc's end along the radius, and its
    // point lies 2.6 units further along the direction of travel.
    painter.drawPath(triangle(tip + along * 2.6, tip + across * 2.3, tip - across * 2.3));
}

}  // namespace

// Buttons of one kind share a colour; a value outside the enumeration gets gray.
QColor NavigatorGlyphs::colourOf(NavigatorButton button) {
    switch (button) {
        case NavigatorButton::First:
        case NavigatorButton::Last:
            return QColor(0x2A, 0x66, 0xC8);  // blue
        case NavigatorButton::Prior:
        case NavigatorButton::Next:
            return QColor(0x2C, 0x9A, 0x3A);  // green
        case NavigatorButton::Insert:
        case NavigatorButton::Delete:
        case NavigatorButton::Edit:
            return QColor(0xCC, 0x33, 0x2B);  // red
        case NavigatorButton::Post:
        case NavigatorButton::Cancel:
        case NavigatorButton::Refresh:
            return QColor(0xEE, 0x86, 0x14);  // orange
    }
    return Qt::gray;
}

void NavigatorGlyphs::paint(QPainter& painter, const QRectF& target, NavigatorButton button,
                            bool enabled) {
    // save and restore keep the caller's transform, pen, brush and hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // Maps the design size onto the target; e.g. a 32 x 32 target over a 16 x 16 size scales by 2.
    painter.scale(target.width() / size().width(), target.height() / size().height());

    // A disabled tile starts from its colour moved 55 % toward white.
    const QColor base = enabled ? colourOf(button) : paler(colourOf(button), 0.55);
    // A vertical gradient over the grid: paler at the top, the base colour in the middle and
    // darker at the bottom.
    QLinearGradient shade(0, 0, 0, 16);
    shade.setColorAt(0, paler(base, 0.45));
    shade.setColorAt(0.5, base);
    shade.setColorAt(1, base.darker(125));
    painter.setPen(QPen(base.darker(enabled ? 150 : 115), 1));
    painter.setBrush(shade);
    // The half-unit offset centres the 1-unit outline on pixel centres, so it stays sharp at 100
    // %.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);

    // Disabled ink is white with partial alpha, so the tile shows through the symbol.
    const QColor ink = enabled ? QColor(Qt::white) : QColor(0xFF, 0xFF, 0xFF, 0xD0);
    paintGlyph(painter, button, ink);
    painter.restore();
}

// Bars and arms lie on whole units of the 16 x 16 grid, so they fill whole pixels at 100 % and
// 200 %.
void NavigatorGlyphs::paintGlyph(QPainter& painter, NavigatorButton button, const QColor& ink) {
    // Filled shapes have no outline; Post, Cancel and Refresh set their own pens.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (button) {
        case NavigatorButton::First:
            painter.drawRect(QRectF(4, 4, 2, 8));
            painter.drawPath(triangle({12, 4}, {12, 12}, {6.5, 8}));
            break;
        case NavigatorButton::Prior:
            painter.drawPath(triangle({10.5, 3.8}, {10.5, 12.2}, {5, 8}));
            break;
        case NavigatorButton::Next:
            painter.drawPath(triangle({5.5, 3.8}, {5.5, 12.2}, {11, 8}));
            break;
        case NavigatorButton::Last:
            painter.drawPath(triangle({4, 4}, {4, 12}, {9.5, 8}));
            painter.drawRect(QRectF(10, 4, 2, 8));
            break;
        case NavigatorButton::Insert:
            painter.drawRect(QRectF(7, 4, 2, 8));
            painter.drawRect(QRectF(4, 7, 8, 2));
            break;
        case NavigatorButton::Delete:
            painter.drawRect(QRectF(4, 7, 8, 2));
            break;
        case NavigatorButton::Edit:
            painter.drawPath(triangle({8, 4.5}, {12.5, 11}, {3.5, 11}));
            break;
        case NavigatorButton::Post: {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QList<QPointF>{{4, 8.3}, {6.8, 11}, {12, 4.8}});
            break;
        }
        case NavigatorButton::Cancel:
            painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(4.8, 4.8), QPointF(11.2, 11.2));
            painter.drawLine(QPointF(11.2, 4.8), QPointF(4.8, 11.2));
            break;
        case NavigatorButton::Refresh:
            // Each arrow sweeps 140 degrees and the two start 180 degrees apart, which leaves a 40
            // degree gap before each head.
            circularArrow(painter, ink, 20, 140);
            circularArrow(painter, ink, 200, 140);
            break;
    }
}

QPixmap NavigatorGlyphs::pixmap(NavigatorButton button, bool enabled, qreal devicePixelRatio) {
    // E.g. the 16 x 16 size at ratio 1.5 gives 24 x 24 device pixels; the ratio set on the pixmap
    // lets paint keep working in logical units.
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    QPixmap picture(pixels);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared first and the rounded corners stay
    // see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size())), button, enabled);
    return picture;
}

}  // namespace plusitem::ui

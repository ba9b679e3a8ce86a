/*
 * Draws each caption button itself. The system-menu button is a small card picture. Every other
 * kind gets a rounded face whose shade follows hover, press and enabled state, with a glyph on top
 * chosen by kind and the alternate flag. Glyphs use a fixed grid scaled to the widget and shift by
 * one pixel while pressed. Accessible names come from the kind, since the buttons show no text.
 */
#include "plusitem/ui/CaptionButton.h"

#include <QPainter>
#include <QPainterPath>

#include "plusitem/ui/FrameMetrics.h"
#include "plusitem/ui/Look.h"

namespace plusitem::ui {

namespace {

// Returns the empty string only for a value outside the enumeration.
const char* accessibleNameOf(CaptionButton::Kind kind) {
    switch (kind) {
        case CaptionButton::Kind::SystemMenu:
            return "System menu";
        case CaptionButton::Kind::RollUp:
            return "Roll up";
        case CaptionButton::Kind::Minimize:
            return "Minimize";
        case CaptionButton::Kind::Maximize:
            return "Maximize";
        case CaptionButton::Kind::Close:
            return "Close";
    }
    return "";
}

}  // namespace

CaptionButton::CaptionButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    // Without focus, clicking a caption button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Hover tracking repaints on enter and leave, which the hot face in paintFace needs.
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromLatin1(accessibleNameOf(kind)));
    // Gives the button a usable size before CaptionBar::placeButtons positions it.
    resize(sizeHint());
}

void CaptionButton::setAlternate(bool alternate) {
    // Skips the repaint when nothing changes.
    if (alternate_ == alternate)
        return;
    alternate_ = alternate;
    update();
}

QSize CaptionButton::sizeHint() const {
    if (kind_ == Kind::SystemMenu)
        return {FrameMetrics::systemMenuSize, FrameMetrics::systemMenuSize};
    return {FrameMetrics::buttonWidth, FrameMetrics::buttonHeight};
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind_ == Kind::SystemMenu) {
        paintSystemMenu(painter);
        return;
    }
    paintFace(painter);
    paintGlyph(painter);
}

void CaptionButton::paintFace(QPainter& painter) const {
    // A disabled button never looks hot.
    const bool hot = underMouse() && isEnabled();
    // The face is the caption's top colour lightened to 135% under the pointer and 115% otherwise.
    // Close turns red when hot, and pressing darkens whichever fill applies to 80%.
    QColor fill = Look::captionTop().lighter(hot ? 135 : 115);
    if (kind_ == Kind::Close && hot)
        fill = QColor(0xD2, 0x4A, 0x3C);
    if (isDown())
        fill = fill.darker(125);
    // The half-pixel inset puts the 1-pixel pen on pixel centres inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A translucent white outline, fainter when disabled.
    painter.setPen(QPen(QColor(255, 255, 255, isEnabled() ? 150 : 70), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, 3, 3);
}

// Glyphs are drawn on an 18 x 18 grid scaled to the button, so they stay sharp at any scale.
void CaptionButton::paintGlyph(QPainter& painter) const {
    painter.save();
    // Translating before scaling makes the press offset one device-independent pixel, whatever the
    // button's size.
    painter.translate(isDown() ? 1 : 0, isDown() ? 1 : 0);
    painter.scale(width() / 18.0, height() / 18.0);
    QColor ink = Look::captionText();
    if (!isEnabled())
        ink.setAlpha(110);
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (kind_) {
        case Kind::RollUp: {
            // A chevron pointing up; down when the window is rolled up.
            QPainterPath chevron;
            // Unrolled, the tip (6.5) lies above the base (10.5), so the chevron points up. When
            // alternate, the tip (11.5) lies below the base (7.5), so it points down. It is both
            // stroked and filled.
            const qreal tip = alternate_ ? 11.5 : 6.5;
            const qreal base = alternate_ ? 7.5 : 10.5;
            chevron.moveTo(5, base);
            chevron.lineTo(9, tip);
            chevron.lineTo(13, base);
            painter.setBrush(ink);
            painter.drawPath(chevron);
            break;
        }
        case Kind::Minimize:
            // Alternate shows a small box for restore; otherwise a bar near the bottom.
            if (alternate_) {
                painter.drawRect(QRectF(5.5, 7.5, 7, 5));
            } else {
                painter.drawLine(QPointF(5, 12.5), QPointF(13, 12.5));
            }
            break;
        case Kind::Maximize:
            // Alternate draws a front box and, as a polyline, the visible top and right edges of a
            // second box behind it. Otherwise it draws one 9-by-9 box with a second line under its
            // top edge.
            if (alternate_) {
                painter.drawRect(QRectF(4.5, 7.5, 7, 6));
                painter.drawPolyline(QList<QPointF>{
                    {7.5, 7.5}, {7.5, 4.5}, {13.5, 4.5}, {13.5, 10.5}, {11.5, 10.5}});
            } else {
                painter.drawRect(QRectF(4.5, 4.5, 9, 9));
                painter.drawLine(QPointF(4.5, 5.5), QPointF(13.5, 5.5));
            }
            break;
        case Kind::Close:
            // The cross uses a heavier pen than the other glyphs.
            pen.setWidthF(1.9);
            painter.setPen(pen);
            painter.drawLine(QPointF(5.5, 5.5), QPointF(12.5, 12.5));
            painter.drawLine(QPointF(12.5, 5.5), QPointF(5.5, 12.5));
            break;
        // Never reached, since paintEvent sends this kind to paintSystemMenu.
        case Kind::SystemMenu:
            break;
    }
    painter.restore();
}

// Our own picture for the system menu: a white card with a blue plus over a minus, the subject of
// the dialog.
void CaptionButton::paintSystemMenu(QPainter& painter) const {
    painter.save();
    // This picture uses a 16-unit grid, matching the system-menu button's size.
    painter.scale(width() / 16.0, height() / 16.0);
    painter.setPen(QPen(Look::frameOutline(), 1));
    // While pressed, the card turns pale blue instead of white.
    painter.setBrush(isDown() ? QColor(0xD8, 0xE4, 0xF4) : QColor(0xFF, 0xFF, 0xFF));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    // The same colour as Look::captionBottom.
    const QColor ink(0x2E, 0x5E, 0x9C);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRect(QRectF(4, 5, 8, 1.6));        // plus, across
    painter.drawRect(QRectF(7.2, 2.6, 1.6, 6.4));  // plus, down
    painter.drawRect(QRectF(4, 10.6, 8, 1.6));     // minus
    painter.restore();
}

}  // namespace plusitem::ui

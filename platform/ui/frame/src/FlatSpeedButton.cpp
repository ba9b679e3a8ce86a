/*
 * A push button that never takes focus and paints only a bevel and a centred glyph callback. The
 * bevel is raised while the mouse hovers over an enabled button and sunken while the button is
 * held down. Hover state comes from enter and leave events, and only the left button reaches
 * QAbstractButton's press handling.
 */
#include "plusitem/ui/FlatSpeedButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "plusitem/ui/Look.h"

namespace plusitem::ui {

FlatSpeedButton::FlatSpeedButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void FlatSpeedButton::setGlyph(Glyph glyph, QSize size) {
    glyph_ = std::move(glyph);
    glyphSize_ = size;
    update();
}

QSize FlatSpeedButton::sizeHint() const {
    // Leaves 4 pixels on each side of the glyph and 2 above and below it.
    return glyphSize_ + QSize(8, 4);
}

void FlatSpeedButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatSpeedButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FlatSpeedButton::mousePressEvent(QMouseEvent* event) {
    // Only the left button presses a speed button.
    if (event->button() != Qt::LeftButton) {
        // An ignored press travels on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void FlatSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    if (pressed)
        Look::drawBevel(painter, rect(), false);
    else if (hot_ && isEnabled())
        Look::drawBevel(painter, rect(), true);
    if (!glyph_)
        return;
    // The glyph is centred; while pressed it shifts one pixel down and right so it looks pushed
    // in.
    QPoint topLeft((width() - glyphSize_.width()) / 2, (height() - glyphSize_.height()) / 2);
    if (pressed)
        topLeft += QPoint(1, 1);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled button draws its glyph at 40% opacity.
    if (!isEnabled())
        painter.setOpacity(0.4);
    glyph_(painter, QRectF(topLeft, glyphSize_));
}

}  // namespace plusitem::ui

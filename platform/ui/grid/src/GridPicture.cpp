/*
 * Paints a still image of the widget it covers, taken when it is constructed, over that widget. It
 * takes no focus and lets mouse events pass to what lies beneath.
 */
#include "plusitem/ui/GridPicture.h"

#include <QPaintEvent>
#include <QPainter>

namespace plusitem::ui {

GridPicture::GridPicture(QWidget& covered) : QWidget(&covered), picture_(covered.grab()) {
    setObjectName(QStringLiteral("GridPicture"));
    // Opaque: nothing beneath it is painted while it lies there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(covered.rect());
    raise();
    show();
}

void GridPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The source rectangle is scaled by the pixmap's device pixel ratio, because grab() yields
    // device pixels while event rectangles are logical: at ratio 2, a 10 x 10 update reads 20 x 20
    // pixels.
    painter.drawPixmap(event->rect(), picture_,
                       QRectF(event->rect().topLeft() * picture_.devicePixelRatioF(),
                              event->rect().size() * picture_.devicePixelRatioF()));
}

}  // namespace plusitem::ui

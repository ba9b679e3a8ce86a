/*
 * Supplies the frame's palette, built from its shared colour functions, and draws one-pixel bevels
 * in a raised or sunken style using the highlight and shadow colours.
 */
#include "plusitem/ui/Look.h"

#include <QPainter>
#include <QRect>

namespace plusitem::ui {

QPalette Look::palette() {
    // Window and Button both take the button face, so the frame and its controls share one
    // background.
    QPalette p(windowText(), buttonFace());
    p.setColor(QPalette::Window, buttonFace());
    p.setColor(QPalette::Button, buttonFace());
    p.setColor(QPalette::Light, highlight());
    p.setColor(QPalette::Midlight, buttonFace().lighter(105));
    p.setColor(QPalette::Mid, shadow());
    p.setColor(QPalette::Dark, shadow());
    p.setColor(QPalette::Shadow, darkShadow());
    p.setColor(QPalette::ToolTipBase, buttonFace());
    return p;
}

void Look::drawBevel(QPainter& painter, const QRect& rect, bool raised) {
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const QColor topLeft = raised ? highlight() : shadow();
    const QColor bottomRight = raised ? shadow() : highlight();
    // Filled one-pixel strips rather than lines, so that they land on whole pixels at any scale.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width() - 1, 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height() - 1), topLeft);
    // The bottom and right strips run the full length and are drawn last. They therefore own the
    // top-right, bottom-left and bottom-right corner pixels, while the top and left strips stop
    // one pixel short.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

}  // namespace plusitem::ui

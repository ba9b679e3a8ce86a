/*
 * A widget that never takes focus and paints itself fully in the button face with a raised bevel;
 * WA_OpaquePaintEvent lets Qt skip erasing behind it.
 */
#include "plusitem/ui/PlainPanel.h"

#include <QPainter>

#include "plusitem/ui/Look.h"

namespace plusitem::ui {

PlainPanel::PlainPanel(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlainPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Look::buttonFace());
    Look::drawBevel(painter, rect(), true);
}

}  // namespace plusitem::ui

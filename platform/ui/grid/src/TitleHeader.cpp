/*
 * Draws the grid's column titles. While the header is scrolled, it paints the first visual
 * column's title again at the left edge and keeps mouse presses, double clicks and hovering over
 * that frozen strip from reaching the base class. A drag started elsewhere still passes.
 */
#include "plusitem/ui/TitleHeader.h"

#include <QMouseEvent>
#include <QPainter>

namespace plusitem::ui {

TitleHeader::TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

int TitleHeader::frozenWidth() const {
    // An offset of 0 means nothing has scrolled, so the first column stands in its own place and
    // nothing is frozen.
    if (count() == 0 || offset() <= 0) {
        return 0;
    }
    return sectionSize(logicalIndex(0));
}

void TitleHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    const int width = frozenWidth();
    if (width <= 0) {
        return;
    }
    QPainter painter(viewport());
    painter.save();
    // The title is painted over whatever the base class drew in that strip.
    paintSection(&painter, QRect(0, 0, width, viewport()->height()), logicalIndex(0));
    painter.restore();
}

bool TitleHeader::overFrozen(const QMouseEvent* event) const {
    // A little past its right edge too: the handle there would take the column it covers.
    const int width = frozenWidth();
    // With a frozen width of 100, x below 104 counts as over the strip.
    return width > 0 && event->position().x() < width + 4;
}

void TitleHeader::mousePressEvent(QMouseEvent* event) {
    if (overFrozen(event)) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TitleHeader::mouseMoveEvent(QMouseEvent* event) {
    // Only hovering with no button held is stopped here. This clears a resize cursor without
    // breaking a drag in progress.
    if (overFrozen(event) && event->buttons() == Qt::NoButton) {
        unsetCursor();
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void TitleHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (overFrozen(event)) {
        event->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

}  // namespace plusitem::ui

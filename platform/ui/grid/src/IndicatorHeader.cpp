/*
 * Draws the grid's row header, a column of fixed-width sections. Each section shows the state of
 * its row from the model's header data: its ground marks pending changes, and a glyph marks
 * browse, edit or insert. A pending row without an indicator gets a small dot instead. Section
 * clicks, highlighting, resizing and focus are all turned off.
 */
#include "plusitem/ui/IndicatorHeader.h"

#include <QPainter>
#include <QPolygon>

#include "plusitem/ui/GridModel.h"
#include "plusitem/ui/Look.h"

namespace plusitem::ui {

IndicatorHeader::IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize IndicatorHeader::sizeHint() const {
    // The width is always indicatorWidth, whatever the model holds; only the height comes from the
    // base class.
    return {indicatorWidth, QHeaderView::sizeHint().height()};
}

void IndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    const bool pending =
        model() && model()->headerData(logicalIndex, Qt::Vertical, GridModel::PendingRole).toBool();
    painter->fillRect(rect, pending ? pendingGround() : Look::buttonFace());
    Look::drawBevel(*painter, rect, true);
    const auto indicator = static_cast<GridModel::Indicator>(
        model() ? model()->headerData(logicalIndex, Qt::Vertical, GridModel::IndicatorRole).toInt()
                : 0);
    const QPoint c = rect.center();
    // The dot is used only when no indicator is shown. Otherwise the indicator is drawn over the
    // pending ground.
    if (pending && indicator == GridModel::Indicator::None) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(pendingMark());
        painter->setRenderHint(QPainter::Antialiasing);
        // The half-pixel shift centres the radius-3 antialiased circle on the middle of the pixel
        // at the centre. The restore balances the save at the top before the early return.
        painter->drawEllipse(QPointF(c) + QPointF(0.5, 0.5), 3.0, 3.0);
        painter->restore();
        return;
    }
    painter->setPen(Look::windowText());
    painter->setBrush(Look::windowText());
    switch (indicator) {
        case GridModel::Indicator::Browse: {
            // A right-pointing triangle, 4 pixels wide and 8 high, centred on the section.
            const QPolygon triangle({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()),
                                     QPoint(c.x() - 2, c.y() + 4)});
            painter->drawPolygon(triangle);
            break;
        }
        case GridModel::Indicator::Edit:
            // A vertical bar capped with short serifs five pixels above and below the centre.
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 2, c.y() - 5, c.x() + 2, c.y() - 5);
            painter->drawLine(c.x() - 2, c.y() + 5, c.x() + 2, c.y() + 5);
            break;
        case GridModel::Indicator::Insert:
            // Three lines crossing at the centre, forming a six-armed star.
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() + 2);
            painter->drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() - 2);
            break;
        case GridModel::Indicator::None:
            break;
    }
    painter->restore();
}

}  // namespace plusitem::ui

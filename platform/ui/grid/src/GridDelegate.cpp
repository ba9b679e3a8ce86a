#include "plusitem/ui/GridDelegate.h"

#include <QPainter>

#include "plusitem/ui/GridModel.h"

namespace plusitem::ui {

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect GridDelegate::boxRect(const QRect& cell) {
    QRect box(0, 0, boxSize, boxSize);
    box.moveCenter(cell.center());
    return box;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool highlighted = highlighted_ && highlighted_(index);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, highlighted ? palette.highlight() : palette.base());
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        const QRect box = boxRect(option.rect);
        painter->fillRect(box, palette.base());
        painter->setPen(palette.color(QPalette::Text));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        // Read as an int, like the alignment: no enum type registered from inside the plug-in.
        if (static_cast<Qt::CheckState>(check.toInt()) == Qt::Checked) {
            QPen pen(palette.color(QPalette::Text));
            pen.setWidth(2);
            painter->setPen(pen);
            const QPoint o = box.topLeft();
            painter->drawPolyline(QPolygon({o + QPoint(2, 5), o + QPoint(4, 7), o + QPoint(8, 2)}));
        }
    } else {
        painter->setFont(option.font);
        painter->setPen(palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), static_cast<int>(alignment),
                          index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

}  // namespace plusitem::ui

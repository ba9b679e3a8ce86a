/*
 * Paints grid cells. Each cell is first filled with the highlight or base colour. A cell that has
 * a check state then gets a drawn, centred box with a tick. Any other cell gets one line of
 * aligned text, with line breaks shown as a return symbol and the end elided. helpEvent uses the
 * same shownText as paint, so the full value appears as a tooltip only when the painted text was
 * cut short. Highlighting comes only from the highlighted_ callback, not from the option's state.
 */
#include "plusitem/ui/GridDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "plusitem/ui/GridModel.h"

namespace plusitem::ui {

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect GridDelegate::boxRect(const QRect& cell) {
    QRect box(0, 0, boxSize, boxSize);
    box.moveCenter(cell.center());
    return box;
}

QRect GridDelegate::textRect(const QRect& cell) {
    return cell.adjusted(2, 0, -2, 0);
}

QString GridDelegate::shownText(const QString& value, const QFontMetrics& metrics, int width) {
    QString line = value;
    // "\r\n" is replaced first so that one Windows line break becomes one symbol, not two.
    line.replace(QLatin1String("\r\n"), QString(QChar(0x23CE)));
    line.replace(QLatin1Char('\r'), QChar(0x23CE));
    line.replace(QLatin1Char('\n'), QChar(0x23CE));
    return metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip ||
        !index.isValid() || index.data(Qt::CheckStateRole).isValid()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString value = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    // The text fits when elision left it unchanged. A value with a line break never equals its
    // shown form, so for example "a\nb" always gets a tooltip.
    if (shownText(value, metrics, textRect(option.rect).width()) == value) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), value, view->viewport(), option.rect);
    return true;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool highlighted = highlighted_ && highlighted_(index);
    const QPalette& palette = option.palette;
    painter->save();
    // The clip keeps the fill, the box and the text inside this cell.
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
            // The points are offsets from the box's top-left corner and form a tick.
            painter->drawPolyline(QPolygon({o + QPoint(2, 5), o + QPoint(4, 7), o + QPoint(8, 2)}));
        }
    } else {
        painter->setFont(option.font);
        painter->setPen(palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRect rect = textRect(option.rect);
        painter->drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine,
                          shownText(index.data(Qt::DisplayRole).toString(),
                                    QFontMetrics(option.font), rect.width()));
    }
    painter->restore();
}

}  // namespace plusitem::ui

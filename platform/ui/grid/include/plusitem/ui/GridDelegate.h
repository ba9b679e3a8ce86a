#pragma once

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <functional>

namespace plusitem::ui {

// Draws the data grid's cells: the field's text on one line with its column's alignment, or for a
// check-box column a 10 x 10 box centred in the cell, checked or clear, never grey. A line break
// shows as a mark of its own; a text wider than its cell is cut at its end with "…", never
// clipped at its edge (a number clipped at the left reads as another number), and its tooltip
// holds the whole text. The current cell is drawn highlighted while the grid has the focus. It
// creates no editors: the grid places its own.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int boxSize = 10;

    explicit GridDelegate(QObject* parent = nullptr);
    void setHighlighted(std::function<bool(const QModelIndex&)> highlighted) {
        highlighted_ = std::move(highlighted);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        return nullptr;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The box of a check-box cell.
    static QRect boxRect(const QRect& cell);
    // Where a cell's text goes: the cell less its margins.
    static QRect textRect(const QRect& cell);
    // A cell's text as drawn in a width: each line break (CR LF, CR or LF) as "⏎", cut at its end
    // with "…" when it does not fit.
    static QString shownText(const QString& value, const QFontMetrics& metrics, int width);

  private:
    std::function<bool(const QModelIndex&)> highlighted_;
};

}  // namespace plusitem::ui

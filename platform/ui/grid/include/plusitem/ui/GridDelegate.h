#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace plusitem::ui {

// Draws the data grid's cells: the field's text clipped to the cell with its column's alignment,
// or for a check-box column a 10 x 10 box centred in the cell, checked or clear, never grey. The
// current cell is drawn highlighted while the grid has the focus. It creates no editors: the
// grid places its own.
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

    // The box of a check-box cell.
    static QRect boxRect(const QRect& cell);

  private:
    std::function<bool(const QModelIndex&)> highlighted_;
};

}  // namespace plusitem::ui

#pragma once

#include <QTableView>

#include "plusitem/ui/GridViewHost.h"

namespace plusitem::ui {

// The table view inside the data grid: it draws the rows, titles and indicator column and hands
// every key, input-method commit, click and wheel turn to the grid. It never edits and never
// passes Tab to the focus chain; it scrolls only sideways, by whole columns (the grid keeps the
// rows in step with the record set's window). The first column by place (the item code) stays at
// the left edge while the others scroll: its cells are drawn there over the column they cover,
// found there by the mouse and placed there for the editors, and a column scrolled to is brought
// into sight beside it.
class GridView : public QTableView {
    Q_OBJECT
  public:
    GridView(GridViewHost& grid, QWidget* parent);

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The width the first column covers at the left edge while the others are scrolled, else 0.
    int frozenWidth() const;

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The scroll bar's value v shows the first column, then the columns from place v + 1 on.
    // Shows them so, the first at the left edge and the next whole beside it.
    void alignColumns();
    // The sideways range: as far as the last columns fill the room beside the first one.
    void updateSidewaysRange();
    int sectionAt(int visual) const;  // the width of the column at a place

    GridViewHost& grid_;
};

}  // namespace plusitem::ui

#pragma once

#include <QTableView>

#include "plusitem/ui/GridViewHost.h"

namespace plusitem::ui {

// The table view inside the data grid: it draws the rows, titles and indicator column and hands
// every key, input-method commit, click and wheel turn to the grid. It never edits and never
// passes Tab to the focus chain; it scrolls only sideways, by whole columns (the grid keeps the
// rows in step with the record set's window).
class GridView : public QTableView {
    Q_OBJECT
  public:
    GridView(GridViewHost& grid, QWidget* parent);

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

  private:
    // Shows the columns from the scroll bar's column on, that column at the left edge.
    void alignColumns();

    GridViewHost& grid_;
};

}  // namespace plusitem::ui

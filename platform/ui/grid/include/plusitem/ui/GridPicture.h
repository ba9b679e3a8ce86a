#pragma once

#include <QPixmap>
#include <QWidget>

namespace plusitem::ui {

// A picture of a widget, taken once and laid over it: while the record set behind a grid is in
// the middle of an operation, the window repaints from the picture instead of reading the grid.
class GridPicture : public QWidget {
    Q_OBJECT
  public:
    // Takes the picture of covered, a child of its parent or the parent itself, and covers it.
    explicit GridPicture(QWidget& covered);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace plusitem::ui

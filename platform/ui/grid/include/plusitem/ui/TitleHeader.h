#pragma once

#include <QHeaderView>

namespace plusitem::ui {

// The data grid's title row. The first column by place stays at the left edge while the others
// scroll sideways (the item code stays in sight whatever column is edited): once they scroll,
// its title is drawn there over theirs, and the mouse there neither resizes nor moves the column
// it covers. Belongs to the application's thread, like every widget.
class TitleHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit TitleHeader(QWidget* parent = nullptr);

    // The width the first column covers at the left edge: its width while the others are
    // scrolled, else 0 (it stands in its place like any other).
    int frozenWidth() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool overFrozen(const QMouseEvent* event) const;
};

}  // namespace plusitem::ui

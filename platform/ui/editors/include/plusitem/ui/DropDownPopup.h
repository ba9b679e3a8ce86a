#pragma once

#include <QFrame>
#include <functional>

class QAbstractItemModel;
class QTableView;

namespace plusitem::ui {

// The drop-down list of a DropDownEdit: a pop-up window holding a list without titles or lines
// that highlights whole rows, aligned with the box's left edge under it (over it when the screen
// ends), at most a given number of rows high and without a vertical scroll bar when all rows fit.
// It never takes the focus: keys typed while it is open reach it and go on to the box.
class DropDownPopup : public QFrame {
    Q_OBJECT
  public:
    // Keys typed while the list is open go to listKey.
    DropDownPopup(QWidget& owner, const QWidget& button, std::function<void(QKeyEvent*)> listKey);

    QTableView* list() const { return list_; }
    void setModel(QAbstractItemModel* model);
    void open(const QList<int>& columnWidths, int maxRows);
    int rowCount() const;
    // Rows shown at once.
    int shownRows() const { return shownRows_; }
    int currentRow() const;
    void setCurrentRow(int row);  // -1: none
    // Moves the highlight, staying in the list; from no highlight, forward starts at the top.
    void moveCurrent(int delta);

  signals:
    void rowClicked(int row);
    void closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget& owner_;
    const QWidget& button_;  // the box's drop-down button
    std::function<void(QKeyEvent*)> listKey_;
    QTableView* list_;
    int shownRows_ = 0;
};

}  // namespace plusitem::ui

/*
 * A popup frame holding a headerless, single-selection table that shows a drop-down's model
 * beneath its owner widget. The owner sets the model and highlighted row; open then sizes the
 * frame from column widths and a row limit and places it below the owner, or above when there is
 * no room below. Keys the popup receives go to the owner's callback and input-method text to the
 * owner itself, so typing carries on in the box while the list is up. A clicked row is reported by
 * rowClicked and every hide by closed.
 */
#include "plusitem/ui/DropDownPopup.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace plusitem::ui {

DropDownPopup::DropDownPopup(QWidget& owner, const QWidget& button,
                             std::function<void(QKeyEvent*)> listKey)
    : QFrame(&owner, Qt::Popup),
      owner_(owner),
      button_(button),
      listKey_(std::move(listKey)),
      list_(new QTableView(this)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    // Lets the owner's font and palette carry into this separate window.
    setAttribute(Qt::WA_WindowPropagation);
    // The table never takes focus, so keys arrive at this frame and are forwarded to the owner.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->horizontalHeader()->hide();
    list_->horizontalHeader()->setMinimumSectionSize(1);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setMinimumSectionSize(1);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(list_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(index.row()); });
}

void DropDownPopup::setModel(QAbstractItemModel* model) {
    if (list_->model() != model) {
        list_->setModel(model);
    }
}

int DropDownPopup::rowCount() const {
    return list_->model() ? list_->model()->rowCount() : 0;
}

int DropDownPopup::currentRow() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DropDownPopup::setCurrentRow(int row) {
    QItemSelectionModel* selection = list_->selectionModel();
    if (selection == nullptr) {
        return;
    }
    // An out-of-range row, -1 included, clears both the selection and the current index, so
    // currentRow then gives -1.
    if (row < 0 || row >= rowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex index = list_->model()->index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void DropDownPopup::moveCurrent(int delta) {
    const int count = rowCount();
    if (count == 0) {
        return;
    }
    const int current = currentRow();
    // With nothing highlighted, Down starts at the first row and Up at the last; otherwise the
    // move is clamped: from row 2 of 5, a move of -8 gives row 0.
    const int row = current < 0 ? (delta > 0 ? 0 : count - 1) : current + delta;
    setCurrentRow(std::clamp(row, 0, count - 1));
}

void DropDownPopup::open(const QList<int>& columnWidths, int maxRows) {
    setFont(owner_.font());
    list_->setFont(owner_.font());
    // Each row is the font height plus 2: with a 14-pixel font and 8 rows shown, the list is 128
    // pixels tall.
    const int rowHeight = list_->fontMetrics().height() + 2;
    list_->verticalHeader()->setDefaultSectionSize(rowHeight);
    int width = 0;
    for (int c = 0; c < columnWidths.size(); ++c) {
        list_->setColumnWidth(c, columnWidths[c]);
        width += columnWidths[c];
    }
    const int count = rowCount();
    // At least one row is shown, even for an empty model: 20 rows with a limit of 8 show 8 and add
    // the scroll bar's width.
    shownRows_ = std::max(1, std::min(count, maxRows));
    const bool scrolls = count > maxRows;
    list_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls) {
        width += list_->verticalScrollBar()->sizeHint().width();
    }
    const int frame = frameWidth();
    // The frame's width is added on each side.
    const QSize size(width + 2 * frame, shownRows_ * rowHeight + 2 * frame);
    list_->setGeometry(frame, frame, width, shownRows_ * rowHeight);

    QPoint at = owner_.mapToGlobal(QPoint(0, owner_.height()));
    if (const QScreen* screen = owner_.screen()) {
        const QRect area = screen->availableGeometry();
        // A list that would run past the screen's bottom goes above the owner, but only if it fits
        // there; otherwise it stays below.
        if (at.y() + size.height() > area.bottom() + 1) {
            const int above = owner_.mapToGlobal(QPoint(0, 0)).y() - size.height();
            if (above >= area.top()) {
                at.setY(above);
            }
        }
    }
    setGeometry(QRect(at, size));
    // Clears the no-replay flag that a press on the button may have set, so later outside presses
    // replay normally.
    setAttribute(Qt::WA_NoMouseReplay, false);
    const int row = currentRow();
    show();
    if (row >= 0) {
        // The highlighted row is scrolled to the top once the popup is shown.
        list_->scrollTo(list_->model()->index(row, 0), QAbstractItemView::PositionAtTop);
    }
}

void DropDownPopup::keyPressEvent(QKeyEvent* event) {
    listKey_(event);
}

void DropDownPopup::inputMethodEvent(QInputMethodEvent* event) {
    QApplication::sendEvent(&owner_, event);
}

void DropDownPopup::mousePressEvent(QMouseEvent* event) {
    // A press outside the frame closes the list.
    if (!rect().contains(event->position().toPoint())) {
        // A press on the box's own button closes the list and must not open it again.
        const QRect buttonArea(button_.mapToGlobal(QPoint(0, 0)), button_.size());
        if (buttonArea.contains(event->globalPosition().toPoint())) {
            setAttribute(Qt::WA_NoMouseReplay);
        }
        hide();
        return;
    }
    QFrame::mousePressEvent(event);
}

void DropDownPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // closed is emitted however the list hides: by a key, by a press outside, or by taking a row.
    emit closed();
}

}  // namespace plusitem::ui

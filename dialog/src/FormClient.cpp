/*
 * Lays out the dialog's client area by hand: the top bar across the top, the status line at the
 * bottom with the bottom margin just above it, the left and right margins beside the grid, and the
 * grid in what is left. Parts may be set in any order. Each setter and every resize lays
 * everything out again, skipping parts not yet given.
 */
#include "plusitem/dialog/FormClient.h"

namespace plusitem::dialog {

FormClient::FormClient(QWidget* parent) : QWidget(parent) {}

void FormClient::setParts(QWidget* topBar, QWidget* rightMargin, QWidget* leftMargin,
                          QWidget* bottomMargin, QWidget* statusLine) {
    top_ = topBar;
    right_ = rightMargin;
    left_ = leftMargin;
    bottom_ = bottomMargin;
    status_ = statusLine;
    layoutParts();
}

void FormClient::setGridPlace(QWidget* grid) {
    grid_ = grid;
    layoutParts();
}

QRect FormClient::gridRect() const {
    // For a 785 x 486 area the grid sits at (11, 40), 763 wide and 486 - 40 - 11 - 20 = 415 high;
    // qMax keeps both sizes at zero when the area is smaller.
    const int h = height() - topBarHeight - marginWidth - statusHeight;
    return {marginWidth, topBarHeight, qMax(0, width() - 2 * marginWidth), qMax(0, h)};
}

void FormClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void FormClient::layoutParts() {
    const int w = width();
    const int h = height();
    const QRect grid = gridRect();
    if (top_ != nullptr) {
        top_->setGeometry(0, 0, w, topBarHeight);
    }
    if (status_ != nullptr) {
        status_->setGeometry(0, h - statusHeight, w, statusHeight);
    }
    if (bottom_ != nullptr) {
        bottom_->setGeometry(0, h - statusHeight - marginWidth, w, marginWidth);
    }
    if (left_ != nullptr) {
        left_->setGeometry(0, topBarHeight, marginWidth, grid.height());
    }
    if (right_ != nullptr) {
        right_->setGeometry(w - marginWidth, topBarHeight, marginWidth, grid.height());
    }
    if (grid_ != nullptr) {
        grid_->setGeometry(grid);
    }
}

}  // namespace plusitem::dialog

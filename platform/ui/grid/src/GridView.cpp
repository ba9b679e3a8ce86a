#include "plusitem/ui/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "plusitem/ui/IndicatorHeader.h"

namespace plusitem::ui {

GridView::GridView(GridViewHost& grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    setFrameShape(QFrame::NoFrame);
    setVerticalHeader(new IndicatorHeader(this));
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setMinimumSectionSize(4);
    titles->setFocusPolicy(Qt::NoFocus);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setAcceptDrops(false);
    setWordWrap(false);
    setShowGrid(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sideways by whole columns: a column shows from its left edge or not at all, so that no
    // item code is read cut.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
}

bool GridView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

bool GridView::viewportEvent(QEvent* event) {
    const bool result = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        grid_.updateBufferCount();
    }
    return result;
}

bool GridView::focusNextPrevChild(bool) {
    return false;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    grid_.viewKey(event);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
    grid_.viewInputMethod(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    grid_.viewMouse(event, false);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    grid_.viewMouse(event, true);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::wheelEvent(QWheelEvent* event) {
    if (event->angleDelta().y() != 0) {
        grid_.viewWheel(event);
        return;
    }
    QTableView::wheelEvent(event);
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void GridView::scrollContentsBy(int dx, int) {
    // The rows never scroll: they are the record set's window.
    QTableView::scrollContentsBy(dx, 0);
    alignColumns();
    grid_.updateEditors();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    alignColumns();
}

void GridView::alignColumns() {
    // At the far end Qt aligns the last column with the right edge, which cuts the first one
    // shown; the columns from the scroll bar's one on fit whole, so they start at the left edge.
    QHeaderView* titles = horizontalHeader();
    const int first = horizontalScrollBar()->value();
    if (first < 0 || first >= titles->count()) {
        return;
    }
    const int wanted = titles->sectionPosition(titles->logicalIndex(first));
    if (titles->offset() != wanted) {
        titles->setOffset(wanted);
        viewport()->update();
    }
}

}  // namespace plusitem::ui

/*
 * Implements the grid's table view. The rows never scroll vertically, and the columns scroll
 * sideways by whole columns. Once scrolled, the first visual column stays frozen at the left edge.
 * Keys, mouse presses, vertical wheel turns and input method events go to the GridViewHost. The
 * scroll bar's value v means visual column v + 1 stands beside the first column.
 * updateSidewaysRange sets the bar's range, and alignColumns turns the value into a header offset.
 * visualRect, indexAt and paintEvent then put the first column at x 0, which frozenWidth reports
 * as non-zero only while the header is offset.
 */
#include "plusitem/ui/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "plusitem/ui/IndicatorHeader.h"
#include "plusitem/ui/TitleHeader.h"

namespace plusitem::ui {

GridView::GridView(GridViewHost& grid, QWidget* parent) : QTableView(parent), grid_(grid) {
    setFrameShape(QFrame::NoFrame);
    // The headers are installed first, so that horizontalHeader() below configures the TitleHeader
    // itself.
    setVerticalHeader(new IndicatorHeader(this));
    setHorizontalHeader(new TitleHeader(this));
    verticalHeader()->setMinimumSectionSize(1);
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    // Columns can be moved, so visual and logical indexes differ; the code below converts with
    // logicalIndex and visualIndex throughout.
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
    // The vertical bar stays hidden because the rows never scroll; see scrollContentsBy.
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
        // Tab and Backtab go straight to keyPressEvent, and so to the host. They are marked
        // handled so that the base class never uses them to move the focus.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

bool GridView::viewportEvent(QEvent* event) {
    // The base class handles the event first, so the viewport already has its new size when the
    // host is told of the resize.
    const bool result = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) {
        grid_.updateBufferCount();
    }
    return result;
}

bool GridView::focusNextPrevChild(bool) {
    // Returning false keeps focus-chain traversal from leaving the view. Tab reaches the host
    // through event() instead.
    return false;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    grid_.viewKey(event);
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
    grid_.viewInputMethod(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The flag tells the host whether the press was a double click.
    grid_.viewMouse(event, false);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    grid_.viewMouse(event, true);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // Moves and releases are accepted without reaching the base class, so its own press, drag and
    // release handling never runs.
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::wheelEvent(QWheelEvent* event) {
    // Vertical turns go to the host. Purely sideways turns scroll the columns through the base
    // class.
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
    // Aligning after the base scroll makes the header offset land on a whole column boundary.
    alignColumns();
    // Scrolling moved the first column's cells and title with the rest: drawn anew.
    viewport()->update();
    horizontalHeader()->viewport()->update();
    // The host is told after the columns have taken their new places.
    grid_.updateEditors();
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    // The range is recounted before aligning, because alignColumns relies on the bar's current
    // value.
    updateSidewaysRange();
    alignColumns();
}

// Returns the width of the column at visual place visual, whatever its logical index after columns
// were moved.
int GridView::sectionAt(int visual) const {
    const QHeaderView* titles = horizontalHeader();
    return titles->sectionSize(titles->logicalIndex(visual));
}

int GridView::frozenWidth() const {
    return static_cast<const TitleHeader*>(horizontalHeader())->frozenWidth();
}

void GridView::updateSidewaysRange() {
    const QHeaderView* titles = horizontalHeader();
    const int count = titles->count();
    // With fewer than two columns, nothing stands beside the first, so the range is left as it is.
    if (count < 2) {
        return;
    }
    // The first place from which the columns to the end fit beside the first column (the last
    // one alone, when even it does not).
    const int room = viewport()->width() - sectionAt(0);
    int from = count - 1;
    int width = sectionAt(count - 1);
    // Example: viewport 300 and widths 100, 80, 60, 70, 50 give room 200. The widths are summed
    // from the end: 50, then 120, then 180; adding 80 would make 260, so from ends at 2. The range
    // becomes 0..1 and the page step 3.
    while (from > 1 && width + sectionAt(from - 1) <= room) {
        --from;
        width += sectionAt(from);
    }
    QScrollBar* bar = horizontalScrollBar();
    // A value of from - 1 puts column from beside the first column, which is as far right as the
    // columns need to go.
    bar->setRange(0, from - 1);
    bar->setPageStep(std::max(1, count - from));
}

void GridView::alignColumns() {
    // The first column at the left edge, the columns from place value + 1 on beside it, whole.
    QHeaderView* titles = horizontalHeader();
    const int next = horizontalScrollBar()->value() + 1;
    // If no column follows the value's place, the offset is left unchanged.
    if (next < 1 || next >= titles->count()) {
        return;
    }
    // With the widths 100, 80, 60 and value 1, next is 2 at position 180, so the offset is 80 and
    // column 2 starts right after the 100-wide first column. With value 0 the offset is 0, and
    // nothing is frozen.
    const int wanted =
        std::max(0, titles->sectionPosition(titles->logicalIndex(next)) - sectionAt(0));
    // The offset is set and repainted only when it changes, so repeated geometry updates cause no
    // extra repaints.
    if (titles->offset() != wanted) {
        titles->setOffset(wanted);
        viewport()->update();
        titles->viewport()->update();
    }
}

QRect GridView::visualRect(const QModelIndex& index) const {
    QRect rect = QTableView::visualRect(index);
    if (index.isValid() && frozenWidth() > 0 &&
        horizontalHeader()->visualIndex(index.column()) == 0) {
        // Once the header is offset, cells of the first visual column are reported at x 0, where
        // paintEvent draws them, instead of at their scrolled-off position.
        rect.moveLeft(0);
    }
    return rect;
}

QModelIndex GridView::indexAt(const QPoint& point) const {
    const int frozen = frozenWidth();
    // A point in the frozen strip hits the first visual column in that row. A point below the last
    // row gives an invalid index.
    if (frozen > 0 && point.x() >= 0 && point.x() < frozen && model() != nullptr) {
        const int row = rowAt(point.y());
        return row < 0 ? QModelIndex()
                       : model()->index(row, horizontalHeader()->logicalIndex(0), rootIndex());
    }
    return QTableView::indexAt(point);
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint) {
    // Only sideways: the rows are the record set's window. The first column is always in sight.
    if (!index.isValid()) {
        return;
    }
    const int visual = horizontalHeader()->visualIndex(index.column());
    // Place 0 is the frozen column, which needs no scrolling.
    if (visual <= 0) {
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    int next = bar->value() + 1;
    if (visual < next) {
        next = visual;
    } else {
        const int room = viewport()->width() - sectionAt(0);
        int width = 0;
        for (int v = next; v <= visual; ++v) {
            width += sectionAt(v);
        }
        // Example: room 200, widths 80, 60, 70, 50 for places 1 to 4, value 0, target place 4. The
        // sum is 260, dropping place 1 leaves 180, so next becomes 2 and the value 1.
        while (width > room && next < visual) {
            width -= sectionAt(next);
            ++next;
        }
    }
    bar->setValue(next - 1);
}

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    const int frozen = frozenWidth();
    if (frozen <= 0 || model() == nullptr) {
        return;
    }
    // The first column's cells at the left edge, over the column they cover.
    QPainter painter(viewport());
    // The strip is cleared to the base colour so that the covered column's cells do not show
    // through the gaps.
    painter.fillRect(QRect(0, 0, frozen, viewport()->height()), viewport()->palette().base());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int column = horizontalHeader()->logicalIndex(0);
    const int rows = model()->rowCount(rootIndex());
    int bottom = 0;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model()->index(r, column, rootIndex());
        option.rect = visualRect(index);
        // Rows are painted top to bottom until one starts below the viewport.
        if (option.rect.top() >= viewport()->height()) {
            break;
        }
        // save and restore keep one delegate's painter changes from reaching the next cell.
        painter.save();
        itemDelegateForIndex(index)->paint(&painter, option, index);
        painter.restore();
        // bottom ends as the lower edge of the last row painted, and stays 0 when there are no
        // rows, which suppresses the grid lines.
        bottom = rowViewportPosition(r) + rowHeight(r);
    }
    // The covered column's grid lines are painted over, so the strip's right edge and row lines
    // are drawn again in the table's grid colour and pen style.
    if (showGrid() && bottom > 0) {
        const int hint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
        painter.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(hint)), 0, gridStyle()));
        painter.drawLine(frozen - 1, 0, frozen - 1, bottom - 1);
        for (int r = 0; r < rows; ++r) {
            const int y = rowViewportPosition(r) + rowHeight(r) - 1;
            if (y >= viewport()->height()) {
                break;
            }
            painter.drawLine(0, y, frozen - 1, y);
        }
    }
}

}  // namespace plusitem::ui

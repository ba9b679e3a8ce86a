/*
 * Pure geometry for resizing a frameless window by its edges. hit maps a point inside the widget
 * to the edges it grabs, resized applies a mouse delta to a starting rectangle for those edges
 * while keeping a minimum size, and cursorFor picks the matching resize cursor. None of them keeps
 * state: the caller stores the edges and the start rectangle between press and move.
 */
#include "plusitem/ui/EdgeDrag.h"

#include <algorithm>

namespace plusitem::ui {

Qt::Edges EdgeDrag::hit(QSize size, QPoint pos, int border, int corner) {
    const int x = pos.x();
    const int y = pos.y();
    // Points outside the widget grab nothing.
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
        return {};
    const bool nearLeft = x < border;
    const bool nearRight = x >= size.width() - border;
    const bool nearTop = y < border;
    const bool nearBottom = y >= size.height() - border;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return {};
    Qt::Edges edges;
    // Within the border band, the corner length extends each edge along its neighbours. With size
    // 200 by 100, border 4 and corner 16, the point (10, 2) is near the top only, yet x < 16 also
    // adds the left edge, giving a diagonal grab.
    if (nearLeft || ((nearTop || nearBottom) && x < corner))
        edges |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && x >= size.width() - corner))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && y < corner))
        edges |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && y >= size.height() - corner))
        edges |= Qt::BottomEdge;
    return edges;
}

QRect EdgeDrag::resized(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum) {
    int left = start.left();
    int top = start.top();
    int right = start.right();
    int bottom = start.bottom();
    // QRect's right and bottom are inclusive, hence the plus and minus one. With right 99 and
    // minimum width 50, left can move to at most 50, which leaves 50 pixels.
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - minimum.width() + 1);
    if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + minimum.width() - 1);
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - minimum.height() + 1);
    if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + minimum.height() - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

Qt::CursorShape EdgeDrag::cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the falling diagonal; top-right and bottom-left share
        // the rising one.
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace plusitem::ui

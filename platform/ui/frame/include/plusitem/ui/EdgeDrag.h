#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace plusitem::ui {

// Resizing a frameless window by its edges, done by our own code so that it works without a
// window manager.
class EdgeDrag {
  public:
    // The edges that a press at pos grabs in a window of the given size: within border of an
    // edge, and within corner of a corner along either edge for both.
    static Qt::Edges hit(QSize size, QPoint pos, int border, int corner);

    // The geometry after dragging the given edges of start by delta, never below minimum.
    static QRect resized(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum);

    static Qt::CursorShape cursorFor(Qt::Edges edges);
};

}  // namespace plusitem::ui

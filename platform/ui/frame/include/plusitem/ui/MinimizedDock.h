#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace plusitem::ui {

// Where a window minimised to its caption strip is parked: along the bottom of the work area from
// its left edge, in the first place no other parked strip takes, row above row when one is full.
class MinimizedDock {
  public:
    static QRect slot(const QRect& workArea, QSize strip, const QList<QRect>& taken);
};

}  // namespace plusitem::ui

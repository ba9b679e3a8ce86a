#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace plusitem::ui {

// Where a window goes when it is shown.
class Placement {
  public:
    // Centred on the whole desktop (all screens) by the window's outer size: each offset is
    // (desktop extent - window extent) / 2, truncated toward zero, and 0 when negative.
    static QPoint desktopCentre(const QRect& desktop, QSize outer);

    // Centred on one screen the same way, then moved inside its work area as far as it fits.
    static QPoint screenCentre(const QRect& screen, const QRect& workArea, QSize outer);

    // Whether a window at this place can be seen and taken by its caption: its top strip of
    // stripHeight lies inside one of the work areas from top to bottom, and across for at
    // least grip pixels (or its whole width, when narrower).
    static bool reachable(const QRect& window, const QList<QRect>& workAreas, int stripHeight,
                          int grip = 64);
};

}  // namespace plusitem::ui

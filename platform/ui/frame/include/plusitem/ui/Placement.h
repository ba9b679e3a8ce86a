#pragma once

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
};

}  // namespace plusitem::ui

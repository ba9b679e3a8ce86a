/*
 * Computes where a window of a given outer size should appear: centred on a rectangle, or centred
 * and then clamped into a work area. It also checks whether a placed window's top strip is still
 * reachable on some work area.
 */
#include "plusitem/ui/Placement.h"

#include <algorithm>

namespace plusitem::ui {

QPoint Placement::desktopCentre(const QRect& desktop, QSize outer) {
    // C++ division truncates toward zero, as the rule asks.
    const int left = std::max(0, (desktop.width() - outer.width()) / 2);
    const int top = std::max(0, (desktop.height() - outer.height()) / 2);
    // Negative halves are clamped to 0, so a window larger than the desktop aligns to its
    // top-left. With a desktop 800 wide and a window 1000 wide, (−200) / 2 = −100 becomes 0.
    return desktop.topLeft() + QPoint(left, top);
}

QPoint Placement::screenCentre(const QRect& screen, const QRect& workArea, QSize outer) {
    QPoint at = desktopCentre(screen, outer);
    // The right limit is applied first and the left limit last, so a window wider than the work
    // area starts at the area's left edge.
    at.setX(std::max(workArea.left(), std::min(at.x(), workArea.right() + 1 - outer.width())));
    at.setY(std::max(workArea.top(), std::min(at.y(), workArea.bottom() + 1 - outer.height())));
    return at;
}

bool Placement::reachable(const QRect& window, const QList<QRect>& workAreas, int stripHeight,
                          int grip) {
    if (window.isEmpty()) {
        return false;
    }
    // The strip is the top stripHeight rows of the window, with a height of at least one.
    const QRect strip(window.left(), window.top(), window.width(), std::max(1, stripHeight));
    const int wanted = std::min(grip, window.width());
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const QRect& area) {
        const QRect seen = area.intersected(strip);
        // Reachable when a single work area covers the strip's full height and at least grip
        // pixels of its width, or its whole width if the window is narrower than grip.
        return seen.height() == strip.height() && seen.width() >= wanted;
    });
}

}  // namespace plusitem::ui

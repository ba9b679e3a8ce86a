/*
 * Picks where a minimized window's strip parks. The work area is treated as a grid of strip-sized
 * slots, filled from the bottom-left along each row and then row by row upward. The first slot
 * that intersects none of the taken strips wins.
 */
#include "plusitem/ui/MinimizedDock.h"

#include <algorithm>

namespace plusitem::ui {

QRect MinimizedDock::slot(const QRect& workArea, QSize strip, const QList<QRect>& taken) {
    // Zero sizes are guarded, and there is always at least one row and one column. For example, an
    // area 800 wide with strips 160 wide gives 5 slots per row.
    const int perRow = std::max(1, workArea.width() / std::max(1, strip.width()));
    const int rows = std::max(1, workArea.height() / std::max(1, strip.height()));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < perRow; ++column) {
            // Row 0 sits on the bottom edge; the plus one is there because bottom() is inclusive.
            const QRect place(workArea.left() + column * strip.width(),
                              workArea.bottom() + 1 - (row + 1) * strip.height(), strip.width(),
                              strip.height());
            const bool free = std::none_of(taken.begin(), taken.end(), [&](const QRect& other) {
                return other.intersects(place);
            });
            if (free)
                return place;
        }
    }
    // Every place taken: share the first one.
    return QRect(workArea.left(), workArea.bottom() + 1 - strip.height(), strip.width(),
                 strip.height());
}

}  // namespace plusitem::ui

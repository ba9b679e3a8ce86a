#pragma once

#include <QRect>
#include <QSize>

namespace plusitem::ui {

// The geometry of a box's inner area for a text of a given size: icon at the left, text at 50, 15,
// the buttons (OK and Cancel by default) centred along the bottom.
struct ConfirmLayout {
    static constexpr int iconSize = 32;
    static constexpr int iconLeft = 5;
    static constexpr int iconMinTop = 10;
    static constexpr QPoint textTopLeft{50, 15};
    static constexpr QSize buttonSize{70, 25};
    static constexpr int buttonGap = 10;
    static constexpr int bottomMargin = 10;

    QSize inner;
    QRect icon;
    QRect text;
    QRect ok;      // the first button
    QRect cancel;  // the second button; empty for a box with one
    int buttonsLeft = 0;
    int buttonsTop = 0;

    // The rectangle of a button, left to right.
    QRect button(int index) const {
        return QRect(QPoint(buttonsLeft + index * (buttonSize.width() + buttonGap), buttonsTop),
                     buttonSize);
    }

    // minInnerWidth and maxInnerWidth bound the inner width (the smallest frame and the work
    // area, less the frame).
    static ConfirmLayout compute(QSize textSize, int minInnerWidth, int maxInnerWidth,
                                 int buttons = 2);
};

}  // namespace plusitem::ui

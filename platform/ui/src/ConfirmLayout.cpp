/*
 * Works out the confirm box layout from the measured text size. The text sits at textTopLeft, the
 * inner width fits the text or the pair of buttons plus 40 pixels within the given limits, the
 * icon is centred on the text's middle but never above iconMinTop, and the buttons are centred
 * along the bottom.
 */
#include "plusitem/ui/ConfirmLayout.h"

#include <algorithm>

namespace plusitem::ui {

ConfirmLayout ConfirmLayout::compute(QSize textSize, int minInnerWidth, int maxInnerWidth) {
    ConfirmLayout l;
    l.text = QRect(textTopLeft, textSize);
    const int groupWidth = 2 * buttonSize.width() + buttonGap;
    const int width = std::max(l.text.right() + 1 + 40, groupWidth + 40);
    // The upper limit is raised to the lower one if it is smaller, so clamp never gets a reversed
    // range; the height adds 25 pixels above the text and 50 below.
    l.inner = QSize(std::clamp(width, minInnerWidth, std::max(minInnerWidth, maxInnerWidth)),
                    25 + textSize.height() + 50);

    const int textMiddle = textTopLeft.y() + textSize.height() / 2;
    l.icon = QRect(iconLeft, std::max(iconMinTop, textMiddle - iconSize / 2), iconSize, iconSize);

    const int buttonsTop = l.inner.height() - bottomMargin - buttonSize.height();
    const int groupLeft = (l.inner.width() - groupWidth) / 2;
    l.ok = QRect(QPoint(groupLeft, buttonsTop), buttonSize);
    l.cancel = QRect(QPoint(groupLeft + buttonSize.width() + buttonGap, buttonsTop), buttonSize);
    return l;
}

}  // namespace plusitem::ui

/*
 * Computes where a confirmation box's parts sit: the text at a fixed spot, the inner width fitting
 * the text or the button row plus 40 within the bounds, the icon centred on the text, and the
 * buttons centred at the bottom.
 */
#include "plusitem/ui/ConfirmLayout.h"

#include <algorithm>

namespace plusitem::ui {

ConfirmLayout ConfirmLayout::compute(QSize textSize, int minInnerWidth, int maxInnerWidth,
                                     int buttons) {
    ConfirmLayout l;
    l.text = QRect(textTopLeft, textSize);
    const int count = std::max(1, buttons);
    const int groupWidth = count * buttonSize.width() + (count - 1) * buttonGap;
    const int width = std::max(l.text.right() + 1 + 40, groupWidth + 40);
    // std::clamp needs its low bound at or below its high one, so a maximum below the minimum
    // gives the minimum width.
    l.inner = QSize(std::clamp(width, minInnerWidth, std::max(minInnerWidth, maxInnerWidth)),
                    25 + textSize.height() + 50);

    const int textMiddle = textTopLeft.y() + textSize.height() / 2;
    l.icon = QRect(iconLeft, std::max(iconMinTop, textMiddle - iconSize / 2), iconSize, iconSize);

    l.buttonsTop = l.inner.height() - bottomMargin - buttonSize.height();
    l.buttonsLeft = (l.inner.width() - groupWidth) / 2;
    l.ok = l.button(0);
    l.cancel = count > 1 ? l.button(1) : QRect();
    return l;
}

}  // namespace plusitem::ui

#pragma once

#include <QRectF>
#include <QSize>

class QPainter;

namespace plusitem::ui {

// The picture of the dialog's close button: an orange arrow that curves down onto a green ball,
// with a small grey, dark-red-tipped stick at its upper right. Drawn as vectors on a transparent
// ground, so it is sharp at any scale.
class ExitGlyph {
  public:
    static constexpr QSize size() { return {24, 23}; }
    static void paint(QPainter& painter, const QRectF& target);
};

}  // namespace plusitem::ui

#pragma once

#include <QPixmap>
#include <QRectF>
#include <QSize>

#include "plusitem/ui/NavigatorButton.h"

class QColor;
class QPainter;

namespace plusitem::ui {

// The pictures of the navigator's buttons: a shaded 16 x 16 square with soft corners, blue, green,
// red or orange by the button, with a white glyph, and a paler twin for a disabled button. Drawn as
// vectors, so they are sharp at any scale.
class NavigatorGlyphs {
  public:
    static constexpr QSize size() { return {16, 16}; }

    static QColor colourOf(NavigatorButton button);
    static void paint(QPainter& painter, const QRectF& target, NavigatorButton button,
                      bool enabled);
    // A transparent pixmap of 16 x 16 logical pixels at the given device pixel ratio.
    static QPixmap pixmap(NavigatorButton button, bool enabled, qreal devicePixelRatio);

  private:
    static void paintGlyph(QPainter& painter, NavigatorButton button, const QColor& ink);
};

}  // namespace plusitem::ui

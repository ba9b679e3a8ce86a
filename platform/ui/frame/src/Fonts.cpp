/*
 * Builds the frame's two fonts: a point-sized window font and a pixel-sized font for
 * confirmations. Each names a family and adds a sans-serif style hint for when that family is
 * missing.
 */
#include "plusitem/ui/Fonts.h"

namespace plusitem::ui {

QFont Fonts::window() {
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

QFont Fonts::confirmation() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    return font;
}

}  // namespace plusitem::ui

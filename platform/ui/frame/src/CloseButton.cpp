/*
 * A flat speed button preset to draw the exit glyph, named "Close" for accessibility and sized 48
 * by 25 pixels.
 */
#include "plusitem/ui/CloseButton.h"

#include "plusitem/ui/ExitGlyph.h"

namespace plusitem::ui {

CloseButton::CloseButton(QWidget* parent) : FlatSpeedButton(parent) {
    setGlyph(&ExitGlyph::paint, ExitGlyph::size());
    setAccessibleName(QStringLiteral("Close"));
    resize(48, 25);
}

}  // namespace plusitem::ui

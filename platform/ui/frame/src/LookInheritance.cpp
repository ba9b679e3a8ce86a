/*
 * Pushes a window's font and palette down its widget tree again, for children whose look was
 * replaced after they were created. A palette set through setPalette here is stored as a property
 * and restored in preference to the inherited one. reapply starts the recursive walk at the
 * window.
 */
#include "plusitem/ui/LookInheritance.h"

#include <QFont>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace plusitem::ui {

namespace {

constexpr char kOwnPalette[] = "plusitemOwnPalette";

void passOn(QWidget& widget, const QFont& font, const QPalette& palette) {
    for (QObject* child : widget.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr) {
            continue;
        }
        // Only children without a font of their own are changed.
        if (!w->testAttribute(Qt::WA_SetFont) && w->font() != font) {
            w->setFont(font);
            w->setAttribute(Qt::WA_SetFont, false);  // still one that inherits
        }
        // A style sheet's polish replaces even a palette of our own: it is kept apart.
        const QVariant own = w->property(kOwnPalette);
        const QPalette design = own.isValid() ? own.value<QPalette>() : palette;
        // Comparing first avoids a setPalette call, and the change events it sends, when nothing
        // differs.
        if (w->palette() != design) {
            w->setPalette(design);
        }
        // A child with its own font passes that font, not the inherited one, on to its children.
        passOn(*w, w->testAttribute(Qt::WA_SetFont) ? w->font() : font, design);
    }
}

}  // namespace

void LookInheritance::setPalette(QWidget& widget, const QPalette& palette) {
    // The property survives a style sheet's polish, so reapply can put this palette back.
    widget.setProperty(kOwnPalette, QVariant::fromValue(palette));
    widget.setPalette(palette);
}

void LookInheritance::reapply(QWidget& window) {
    passOn(window, window.font(), window.palette());
}

}  // namespace plusitem::ui

#pragma once

#include <QColor>
#include <QPalette>

class QPainter;
class QRect;

namespace plusitem::ui {

// The one fixed look of our frame and panels: no themes, no skin files, so the dialog looks the
// same on every desktop and under a bare X server.
class Look {
  public:
    static QColor buttonFace() { return QColor(0xF0, 0xF0, 0xF0); }
    static QColor highlight() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor shadow() { return QColor(0xA0, 0xA0, 0xA0); }
    static QColor darkShadow() { return QColor(0x69, 0x69, 0x69); }
    static QColor windowText() { return QColor(0x00, 0x00, 0x00); }

    static QColor frameOutline() { return QColor(0x1E, 0x3A, 0x5F); }
    static QColor frameBody() { return QColor(0x3E, 0x6B, 0xA3); }
    static QColor captionTop() { return QColor(0x4F, 0x84, 0xC4); }
    static QColor captionBottom() { return QColor(0x2E, 0x5E, 0x9C); }
    static QColor captionText() { return QColor(0xFF, 0xFF, 0xFF); }

    // Button face for window and buttons, black text: what the dialog's controls inherit.
    static QPalette palette();

    // A 1-pixel bevel along the inside of rect: light top and left, shadow bottom and right when
    // raised, the other way round when sunken.
    static void drawBevel(QPainter& painter, const QRect& rect, bool raised);
};

}  // namespace plusitem::ui

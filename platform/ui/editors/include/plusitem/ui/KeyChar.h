#pragma once

#include <QChar>

class QKeyEvent;

namespace plusitem::ui {

// The character a key press delivers to key-press handling: carriage return, Tab, Esc,
// Backspace, or a printable character typed without Ctrl or Alt; null for every other key.
class KeyChar {
  public:
    static QChar of(const QKeyEvent* event);
    // Letters, digits, punctuation, space and Backspace.
    static bool isTyping(QChar c);
};

}  // namespace plusitem::ui

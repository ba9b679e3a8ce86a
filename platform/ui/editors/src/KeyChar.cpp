/*
 * Reduces a key event to the one character it types, or null: Enter, Tab, Esc and Backspace always
 * come through, and other characters only when printable and typed without Ctrl or Alt.
 */
#include "plusitem/ui/KeyChar.h"

#include <QKeyEvent>

namespace plusitem::ui {

QChar KeyChar::of(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        return QChar();
    }
    const QChar c = text.front();
    if (c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x1B) ||
        c == QLatin1Char('\b')) {
        return c;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return QChar();
    }
    return (c.unicode() >= 0x20 && c.unicode() != 0x7F) ? c : QChar();
}

bool KeyChar::isTyping(QChar c) {
    return c == QLatin1Char('\b') || (c.unicode() >= 0x20 && c.unicode() != 0x7F);
}

}  // namespace plusitem::ui

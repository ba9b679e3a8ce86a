/*
 * Sends a synthetic Tab key press and release on a later turn of the event loop. They go to the
 * widget a real key would reach at that moment: the active pop-up's focus widget or the pop-up
 * itself, otherwise the application's focus widget. With no application or no target, nothing
 * happens.
 */
#include "plusitem/ui/QueuedTab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace plusitem::ui {

void QueuedTab::post() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Queued on the application object, so deliver runs after the current event has finished and
    // sees the focus as it is then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { deliver(); }, Qt::QueuedConnection);
}

void QueuedTab::deliver() {
    // Where the window system would send a key: an open pop-up first, else the focus widget.
    QWidget* target = nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        target = popup->focusWidget() ? popup->focusWidget() : popup;
    } else {
        target = QApplication::focusWidget();
    }
    if (target == nullptr) {
        return;
    }
    // The press may destroy the receiver, so the release is sent only if the QPointer still holds
    // it.
    QPointer<QWidget> receiver = target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(receiver, &press);
    if (receiver) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(receiver, &release);
    }
}

}  // namespace plusitem::ui

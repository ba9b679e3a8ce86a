#pragma once

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QWidget>

namespace plusitem::ui::test {

// A close request as the window system sends it: a spontaneous close event.
inline void sendWindowSystemClose(QWidget* window) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
}

// The widget drawn on a known ground, at device pixel ratio 1.
inline QImage renderOn(QWidget* widget, const QColor& ground) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(ground);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace plusitem::ui::test

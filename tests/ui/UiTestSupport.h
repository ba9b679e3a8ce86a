#pragma once

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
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

// A box of ours (a question or the error box), read as the user reads it. Known by its class
// name, so that a box of the plug-in's own copy of the widgets counts too.
inline bool isBox(const QWidget* w) {
    return w != nullptr && w->inherits("plusitem::ui::ConfirmBox");
}
inline QString boxText(const QWidget* box) {
    const auto* label = box->findChild<QLabel*>(QStringLiteral("text"));
    return label != nullptr ? label->text() : QString();
}
inline QStringList boxButtons(const QWidget* box) {
    QStringList texts;
    for (const QPushButton* b : box->findChildren<QPushButton*>()) {
        texts << b->text();
    }
    return texts;
}
// Clicks the button with this text; false when the box has none.
inline bool clickBoxButton(QWidget* box, const QString& text) {
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->text() == text) {
            b->click();
            return true;
        }
    }
    return false;
}

}  // namespace plusitem::ui::test

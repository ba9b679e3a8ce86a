#pragma once

// Helpers for tests that run the dialog modally: work done from inside the run, and the answer to
// a modal box that the run opens.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "../ui/UiTestSupport.h"

namespace plusitem::test {

// The visible dialog window, found by its title as a host or a test tool would.
inline QWidget* visibleDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("加減項目")) {
            return w;
        }
    }
    return nullptr;
}

// Runs step once the dialog is visible (polling from inside its run), then stops.
inline void whenDialogShows(std::function<void(QWidget&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (QWidget* dialog = visibleDialog()) {
            timer->stop();
            timer->deleteLater();
            step(*dialog);
        }
    });
    timer->start();
}

// Hands the next box that opens (a question or the error box) to answer. A test that expects no
// box deletes the returned watcher once sure, so that it neither outlives the test (a leak) nor
// answers a box of a later one; it is null once it has answered.
inline QPointer<QTimer> whenMessageBoxShows(std::function<void(QWidget&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* box = QApplication::activeModalWidget();
        if (plusitem::ui::test::isBox(box) && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(*box);
        }
    });
    timer->start();
    return timer;
}

}  // namespace plusitem::test

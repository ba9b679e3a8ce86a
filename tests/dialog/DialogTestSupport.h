#pragma once

// Helpers for tests that run the dialog modally: work done from inside the run, and the answer to
// a modal box that the run opens.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "../ui/UiTestSupport.h"
#include "plusitem/ui/ConflictBox.h"
#include "plusitem/ui/DatabaseWait.h"
#include "plusitem/ui/WaitingBox.h"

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

// Runs step from the dialog's run, but never inside a wait for the database (events go on during
// one, and a step that used the connection then would find it busy): until the wait ends it asks
// again.
inline void whenNotWaiting(QObject* context, plusitem::ui::DatabaseWait& wait,
                           std::function<void()> step) {
    QTimer::singleShot(0, context, [context, &wait, step] {
        if (wait.waiting()) {
            QTimer::singleShot(5, context,
                               [context, &wait, step] { whenNotWaiting(context, wait, step); });
            return;
        }
        step();
    });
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

// The question the dialog asks when it is closed with changes the database has not taken.
inline bool isUnsavedQuestion(const QWidget* w) {
    return plusitem::ui::test::isBox(w) && w->isVisible() &&
           plusitem::ui::test::boxText(w) == QStringLiteral("尚有未存檔的修改，要存檔嗎？");
}

// While it lives, answers that question with "不存檔": a test that closes the dialog when it is
// done with it drops what is left, as the dialog's teardown does. Counts the questions.
class DropUnsavedOnClose {
  public:
    DropUnsavedOnClose() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (isUnsavedQuestion(box)) {
                ++asked;
                plusitem::ui::test::clickBoxButton(box, QStringLiteral("不存檔"));
            }
        });
        timer_.start();
    }
    int asked = 0;

  private:
    QTimer timer_;
};

// Runs the form's modal run with step inside once its window is active (never inside a wait for
// the database), then closes it; false when the window never became active. A change a step left
// unsaved is dropped at the close; unsaved (when given) counts the questions about it.
template <typename Form>
bool runWhenActive(Form& form, const std::function<void(Form&)>& step, int* unsaved = nullptr) {
    bool active = false;
    whenNotWaiting(&form, form.databaseWait(), [&] {
        active = QTest::qWaitForWindowActive(&form);
        if (active) {
            step(form);
        }
        form.Close();
    });
    const DropUnsavedOnClose dropUnsaved;
    form.showModal();
    if (unsaved != nullptr) {
        *unsaved = dropUnsaved.asked;
    }
    return active;
}

// Answers every box that opens while it lives and keeps its text: a message box with OK, the
// conflict box with its default, going back to the change, which stays to be written. The
// question at closing is left to DropUnsavedOnClose or the test.
class BoxCatcher {
  public:
    BoxCatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (auto* waiting = qobject_cast<plusitem::ui::WaitingBox*>(box);
                waiting != nullptr && waiting->isVisible()) {
                waitedSeconds = std::max(waitedSeconds, waiting->secondsShown());
                if (breakOffAfter >= 0 && waiting->secondsShown() >= breakOffAfter) {
                    brokenOffAt = Clock::now();
                    waiting->okButton()->click();
                }
            } else if (plusitem::ui::test::isBox(box) && box->isVisible() &&
                       !isUnsavedQuestion(box)) {
                errors << plusitem::ui::test::boxText(box);
                plusitem::ui::test::clickBoxButton(box, QStringLiteral("OK"));
            } else if (auto* conflict = qobject_cast<plusitem::ui::ConflictBox*>(box);
                       conflict != nullptr && conflict->isVisible()) {
                conflicts << conflict->messageLabel()->text();
                conflict->goBackButton()->click();
            }
        });
        timer_.start();
    }
    QStringList all() const { return errors + conflicts; }

    QStringList errors;     // the message boxes' texts
    QStringList conflicts;  // the conflict boxes' first lines
    using Clock = std::chrono::steady_clock;
    int waitedSeconds = -1;  // the most the waiting box counted
    int breakOffAfter = -1;  // at that count the waiting box's "中斷" is pressed
    Clock::time_point brokenOffAt;

  private:
    QTimer timer_;
};

}  // namespace plusitem::test

#include "plusitem/ui/ModalRun.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "plusitem/ui/ErrorGuard.h"

namespace plusitem::ui {

ModalRun::ModalRun(std::function<void()> closeStep) : closeStep_(std::move(closeStep)) {}

ModalRun::~ModalRun() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool ModalRun::eventFilter(QObject* watched, QEvent* event) {
    // The host's quit (QCoreApplication::quit, or the last window closing) reaches the
    // application as a Quit event; it ends the run as cancelled, and the application goes on
    // to end its own loop.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        quitRequested_ = true;
    }
    return false;
}

int ModalRun::exec(QWidget& window) {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();

    // Application-modal: every other window of the thread takes no input but keeps repainting.
    window.setWindowModality(Qt::ApplicationModal);
    QCoreApplication::instance()->installEventFilter(this);
    const auto aboutToQuit = connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                     this, [this] { quitRequested_ = true; });
    quitRequested_ = false;
    result_ = None;
    running_ = true;
    window.show();
    window.raise();
    window.activateWindow();

    for (;;) {
        // Objects a host scheduled for deletion before calling us are left to the host's loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (quitRequested_) {
            result_ = Cancel;  // no close step
            break;
        }
        if (result_ != None) {
            const bool closed = guarded([this] { closeStep_(); });
            if (closed) {
                break;
            }
            result_ = None;
        }
    }

    running_ = false;
    disconnect(aboutToQuit);
    QCoreApplication::instance()->removeEventFilter(this);
    if (QApplication::activeWindow() != &window) {
        previouslyActive = nullptr;
    }
    window.hide();
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
    return result_;
}

}  // namespace plusitem::ui

#include "plusitem/ui/ModalRun.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>

#include "plusitem/ui/ErrorGuard.h"
#include "plusitem/ui/HostInputShield.h"
#include "plusitem/ui/HostWindow.h"

namespace plusitem::ui {

namespace {

// Marks a window, for one run, as the modal transient of the host's active top-level window, so
// that a window manager keeps it above that window and treats the host as blocked even when the
// host draws its windows with another toolkit. Qt writes WM_TRANSIENT_FOR (and, for a modal
// window, _NET_WM_STATE_MODAL) when the window maps, and only for a dialog's window type. Without
// such a host window the window runs as it is.
class HostTransient {
  public:
    explicit HostTransient(QWidget& window) : window_(window), flags_(window.windowFlags()) {
        const auto host = HostWindow::active({static_cast<std::uint32_t>(window.internalWinId())});
        if (!host) {
            return;
        }
        QWindow* parent = nullptr;
        for (QWindow* w : QGuiApplication::allWindows()) {
            if (w->handle() != nullptr && w->winId() == *host) {
                parent = w;  // a window of a Qt host
            }
        }
        if (parent == nullptr) {
            foreign_.reset(QWindow::fromWinId(*host));
            parent = foreign_.get();
        }
        if (parent == nullptr) {
            return;
        }
        window.setWindowFlags((flags_ & ~Qt::WindowType_Mask) | Qt::Dialog);
        window.winId();  // the window handle that carries the transient parent
        window.windowHandle()->setTransientParent(parent);
        marked_ = true;
    }

    ~HostTransient() {
        if (!marked_) {
            return;
        }
        if (window_.windowHandle() != nullptr) {
            window_.windowHandle()->setTransientParent(nullptr);
        }
        window_.setWindowFlags(flags_);
    }

    HostTransient(const HostTransient&) = delete;
    HostTransient& operator=(const HostTransient&) = delete;

  private:
    QWidget& window_;
    Qt::WindowFlags flags_;
    std::unique_ptr<QWindow> foreign_;
    bool marked_ = false;
};

}  // namespace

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

    std::optional<HostTransient> transient;
    transient.emplace(window);
    std::optional<HostInputShield> shield;
    shield.emplace(window);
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
    shield.reset();
    transient.reset();
    if (previouslyActive) {
        previouslyActive->activateWindow();
    }
    return result_;
}

}  // namespace plusitem::ui

#include "plusitem/ui/DatabaseWait.h"

#include <xcb/xcb.h>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <thread>

#include "plusitem/ui/HostWindow.h"
#include "plusitem/ui/WaitingBox.h"

namespace plusitem::ui {

namespace {

constexpr auto kBoxAfter = std::chrono::seconds(1);
constexpr int kTickMs = 100;

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

DatabaseWait::DatabaseWait(QWidget& over)
    : over_(over), dispatcher_(QAbstractEventDispatcher::instance(over.thread())) {}

DatabaseWait::~DatabaseWait() = default;

void DatabaseWait::busyChanged(bool busy) {
    busy_ = busy;
    brokenOff_ = false;
    if (busy) {
        since_ = std::chrono::steady_clock::now();
    } else if (box_) {
        box_->dismiss();
    }
}

void DatabaseWait::wait(const std::atomic<bool>& done) {
    if (done.load()) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        while (!done.load()) {
            std::this_thread::yield();  // nothing to paint without an application
        }
        return;
    }
    waiting_ = true;
    app->installEventFilter(this);
    // The window system's close request reaches the dialog even while the waiting box, a modal
    // window, covers it (Qt would drop it then): it is taken before Qt sees it.
    app->installNativeEventFilter(this);
    QTimer ticker;
    ticker_ = &ticker;
    connect(&ticker, &QTimer::timeout, this, [this] { tick(); });
    ticker.start(kTickMs);
    tick();
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    ticker.stop();
    ticker_ = nullptr;
    app->removeNativeEventFilter(this);
    app->removeEventFilter(this);
    waiting_ = false;
}

void DatabaseWait::wake() {
    // Called on the connection's thread: the waiting loop wakes and looks at its done flag.
    // Nothing but the wake-up crosses (no event object made here and read there).
    if (dispatcher_ != nullptr) {
        dispatcher_->wakeUp();
    }
}

WaitingBox* DatabaseWait::shownBox() const {
    return box_ && box_->isVisible() ? box_.get() : nullptr;
}

void DatabaseWait::breakOff() {
    if (brokenOff_) {
        return;
    }
    brokenOff_ = true;
    if (box_) {
        box_->dismiss();
    }
    if (breakOff_) {
        breakOff_();
    }
}

void DatabaseWait::tick() {
    if (!busy_ || brokenOff_) {
        return;
    }
    const auto waited = std::chrono::steady_clock::now() - since_;
    if (waited < kBoxAfter) {
        return;
    }
    if (!box_) {
        box_ = std::make_unique<WaitingBox>(&over_);
        box_->setOnBreakOff([this] { breakOff(); });
    }
    box_->showWaited(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()));
}

bool DatabaseWait::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !over_.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* message32 = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (message32->format != 32 || message32->window != static_cast<xcb_window_t>(over_.winId())) {
        return false;
    }
    if (deleteWindowAtom_ == 0) {
        xcb_connection_t* connection = HostWindow::connection();
        if (connection == nullptr) {
            return false;
        }
        const char name[] = "WM_DELETE_WINDOW";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (reply == nullptr) {
            return false;
        }
        deleteWindowAtom_ = reply->atom;
        std::free(reply);
    }
    if (message32->data.data32[0] != deleteWindowAtom_) {
        return false;
    }
    breakOff();
    return true;
}

bool DatabaseWait::inBox(QObject* object) const {
    if (!box_) {
        return false;
    }
    if (object->isWidgetType()) {
        return static_cast<QWidget*>(object)->window() == box_.get();
    }
    return object->isWindowType() && object == box_->windowHandle();
}

bool DatabaseWait::ownTimer(QObject* object) const {
    // A QTimer of the dialog's (a repeating button, a delayed search) that could start work.
    if (object == ticker_ || qobject_cast<QTimer*>(object) == nullptr) {
        return false;
    }
    for (QObject* o = object->parent(); o != nullptr; o = o->parent()) {
        if (o->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(o)->window();
            return window == &over_ ||
                   (window != nullptr && window->parentWidget() != nullptr &&
                    window->parentWidget()->window() == &over_ && window != box_.get());
        }
    }
    return false;
}

bool DatabaseWait::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (isInput(type)) {
        // Only the waiting box takes input meanwhile. Input reaches a window first (the
        // window system's window of a top-level widget), then the widget inside it.
        return !inBox(watched);
    }
    if (type == QEvent::Close && watched == &over_) {
        // The cashier wants out: stop waiting; the dialog stays open and usable (a close event
        // left accepted would hide it, with the modal run still going).
        event->ignore();
        breakOff();
        return true;
    }
    if (type == QEvent::Timer && ownTimer(watched)) {
        return true;  // not taken: the timer stays due and fires once the answer has come
    }
    return false;
}

}  // namespace plusitem::ui

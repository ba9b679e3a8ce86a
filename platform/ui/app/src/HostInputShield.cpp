#include "plusitem/ui/HostInputShield.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "plusitem/ui/HostWindow.h"

namespace plusitem::ui {

namespace {

// Everything a user can do to a window with the pointer and the keyboard. Selected on the cover
// by our connection, these events come to us (and are dropped, the window being none of Qt's)
// instead of going on to the host window beneath, whose own selections never see them.
constexpr std::uint32_t kInputEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                       XCB_EVENT_MASK_POINTER_MOTION;

bool qtWindow(std::uint32_t id) {
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [id](const QWindow* w) {
        return w->handle() != nullptr && w->winId() == id;
    });
}

}  // namespace

HostInputShield::HostInputShield(QWidget& window) : window_(window) {
    xcb_connection_t* c = HostWindow::connection();
    if (c == nullptr) {
        return;
    }
    for (const std::uint32_t host :
         HostWindow::all({static_cast<std::uint32_t>(window.internalWinId())})) {
        const xcb_window_t cover = xcb_generate_id(c);
        // Wider and taller than any screen: the host window clips it to its own size, whatever
        // size it takes during the run. Made last, it lies over all the window's children.
        const std::uint32_t values[] = {kInputEvents, kInputEvents};
        xcb_create_window(c, 0, cover, host, 0, 0, 0x7FFF, 0x7FFF, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK | XCB_CW_DONT_PROPAGATE, values);
        xcb_map_window(c, cover);
        covers_.push_back(cover);
        // A Qt host's windows are Qt's: its modality keeps their focus, and their event masks
        // on this very connection are Qt's own to set.
        if (!qtWindow(host)) {
            const std::uint32_t focus[] = {XCB_EVENT_MASK_FOCUS_CHANGE};
            xcb_change_window_attributes(c, host, XCB_CW_EVENT_MASK, focus);
            watched_.push_back(host);
        }
    }
    xcb_flush(c);
    if (!watched_.empty()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

HostInputShield::~HostInputShield() {
    if (!watched_.empty() && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    xcb_connection_t* c = HostWindow::connection();
    if (c == nullptr) {
        return;
    }
    const std::uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
    for (const std::uint32_t host : watched_) {
        xcb_change_window_attributes(c, host, XCB_CW_EVENT_MASK, none);
    }
    for (const std::uint32_t cover : covers_) {
        xcb_destroy_window(c, cover);
    }
    xcb_flush(c);
}

bool HostInputShield::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_FOCUS_IN) {
        return false;
    }
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    if (focus->mode == XCB_NOTIFY_MODE_NORMAL &&
        std::find(watched_.begin(), watched_.end(), focus->event) != watched_.end() &&
        window_.isVisible()) {
        // A disabled window does not keep the focus: it goes to our topmost modal window.
        QWidget* modal = QApplication::activeModalWidget();
        (modal != nullptr ? modal : &window_)->activateWindow();
    }
    return false;
}

}  // namespace plusitem::ui

#pragma once

// A plain X11 client for tests, outside Qt: it finds other clients' windows and talks to them the
// way a window manager does.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plusitem::test {

class X11Client {
  public:
    // On display, or $DISPLAY when null; throws std::runtime_error when it cannot connect.
    explicit X11Client(const char* display = nullptr);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    xcb_atom_t atom(const std::string& name);
    xcb_window_t root() const { return root_; }

    // A viewable window whose _NET_WM_NAME is title, other than those in passedOver, waited for
    // up to timeout.
    std::optional<xcb_window_t> waitForWindow(const std::string& title,
                                              std::chrono::milliseconds timeout,
                                              const std::vector<xcb_window_t>& passedOver = {});
    // The 32-bit values of a window's property (windows, atoms, numbers); none when it is unset.
    std::vector<std::uint32_t> values(xcb_window_t window, const std::string& property);
    // The window manager's close command: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void sendDeleteWindow(xcb_window_t window);

    // Where a window lies on the screen (root coordinates); none when it is gone.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool contains(int px, int py) const {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };
    std::optional<Rect> geometry(xcb_window_t window);
    // The keyboard focus put on a window, as a window manager puts it on a click.
    void focus(xcb_window_t window);
    // The window that holds the keyboard focus.
    xcb_window_t focused();
    // What the clipboard holds in a target ("UTF8_STRING", "text/html"), asked of its owner
    // through the X server as any other program asks; pump runs while the answer is awaited (the
    // owner may be the test's own event loop). None when nobody owns it, it has no such target,
    // or no answer came within timeout.
    std::optional<std::string> clipboard(const std::string& target,
                                         const std::function<void()>& pump,
                                         std::chrono::milliseconds timeout);

  private:
    std::optional<xcb_window_t> findWindow(xcb_window_t parent, const std::string& title, int depth,
                                           const std::vector<xcb_window_t>& passedOver);
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

}  // namespace plusitem::test
